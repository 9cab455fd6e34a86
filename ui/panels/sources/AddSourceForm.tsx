import { useSyncExternalStore } from '../../foundation/viewHooks';
import { useEffect } from 'preact/hooks';
import type { SourceForm } from '../../services/panelRecords';
import type { Sources } from './sourcesState';

type TextField = Exclude<keyof SourceForm, 'type' | 'business'>;

/** The add-source dialog sheet; its fields keep their values while it is closed, but for the
 * secrets, which go however it closes. */
export function AddSourceForm({ sources, onClose }: { sources: Sources; onClose(): void }) {
  const { form, formBusy, formMessage } = useSyncExternalStore(sources.subscribe, sources.snapshot);
  useEffect(() => () => sources.forgetSecrets(), [sources]);
  const field = (key: TextField, placeholder: string, masked = false) => (
    <input
      type={masked ? 'password' : 'text'}
      autocomplete="off"
      placeholder={placeholder}
      value={form[key]}
      onInput={(event) => sources.editForm({ [key]: event.currentTarget.value })}
    />
  );
  const submit = (event: Event) => {
    event.preventDefault();
    void sources.submitForm();
  };
  return (
    <div
      class="src-form-backdrop"
      onMouseDown={(event) => event.target === event.currentTarget && onClose()}
    >
      <form class="src-form" role="dialog" aria-label="Add a source" onSubmit={submit}>
        <h3>Add a source</h3>
        <p class="src-form-lead">Databases automatically get a read-only role; admin passwords are never stored.</p>
        <div class="src-form-row">
          <label>
            Type
            <select value={form.type} onChange={(event) => sources.editForm({ type: event.currentTarget.value as SourceForm['type'] })}>
              <option value="db">Database (Postgres)</option>
              <option value="api">Website / API</option>
              <option value="google">Google account</option>
            </select>
          </label>
          <label>
            Name
            {field('name', 'Plumora')}
          </label>
          <label>
            Id
            {field('id', 'plumora')}
          </label>
        </div>
        {form.type === 'db' && (
          <label>
            Admin database URL (one-time; never stored)
            {field('admin_url', 'postgresql://user:password@host:5432/database', true)}
          </label>
        )}
        {form.type === 'api' && (
          <div class="src-form-row">
            <label>
              Base URL
              {field('base_url', 'https://api.example.com')}
            </label>
            <label>
              Header (optional)
              {field('header_name', 'Authorization')}
            </label>
            <label>
              Value
              {field('header_value', 'Bearer …', true)}
            </label>
          </div>
        )}
        {form.type === 'google' && (
          <label>
            Account alias (connect via the Google flow first)
            {field('account', 'tolv')}
          </label>
        )}
        <div class="src-form-actions">
          <span class="src-form-message">{formMessage}</span>
          <button type="button" class="dlg-btn" onClick={onClose}>
            Close
          </button>
          <button type="submit" class="dlg-btn dlg-accept" disabled={formBusy || form.id === ''}>
            {formBusy ? 'Working…' : 'Add & test'}
          </button>
        </div>
      </form>
    </div>
  );
}
