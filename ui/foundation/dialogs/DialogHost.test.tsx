import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { createDialogService, type DialogService } from './dialogService';
import { dialogBox, DialogHost } from './DialogHost';

let service: DialogService;

// The box's code is here before the first request, as after the main screen's first frame.
beforeAll(() => dialogBox.get());

beforeEach(() => {
  service = createDialogService();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mountHost() {
  const view = render(
    <>
      <button>Open</button>
      <DialogHost service={service} />
    </>,
  );
  const box = () => view.container.querySelector<HTMLElement>('.dlg-box');
  const backdrop = () => view.container.querySelector<HTMLElement>('.dlg-backdrop')!;
  return { view, box, backdrop };
}

// Shows a request and hands back its answer, wrapped so that awaiting the showing does not await the answer.
async function open<T>(ask: () => Promise<T>): Promise<{ answer: Promise<T> }> {
  let answer!: Promise<T>;
  await act(() => {
    answer = ask();
  });
  return { answer };
}

const accepting = () => screen.getAllByRole('button').at(-1)!;

describe('keys', () => {
  it.each([
    ['Escape', false],
    ['Enter', true],
  ])('%s inside a confirm box answers %s and reaches neither the default nor the window', async (key, answer) => {
    const { box } = mountHost();
    const windowKeys = vi.fn();
    window.addEventListener('keydown', windowKeys);
    const { answer: pending } = await open(() => service.confirm('Stop the mission?'));
    const cancelButton = screen.getByRole('button', { name: 'Cancel' });
    cancelButton.focus();
    const notPrevented = fireEvent.keyDown(cancelButton, { key });
    window.removeEventListener('keydown', windowKeys);
    expect(notPrevented).toBe(false);
    expect(windowKeys).not.toHaveBeenCalled();
    await expect(pending).resolves.toBe(answer);
    expect(box()).toBeNull();
  });

  it('leaves a confirm opened by a click alone until the focus is inside its box', async () => {
    const { box } = mountHost();
    const opener = screen.getByRole('button', { name: 'Open' });
    opener.focus();
    const { answer: pending } = await open(() => service.confirm('Remove?'));
    expect(document.activeElement).toBe(opener);
    fireEvent.keyDown(opener, { key: 'Enter' });
    fireEvent.keyDown(opener, { key: 'Escape' });
    expect(box()).not.toBeNull();

    box()!.focus();
    fireEvent.keyDown(box()!, { key: 'Enter' });
    await expect(pending).resolves.toBe(true);
  });

  it('answers the typed text on Enter and nothing on Enter in a blank prompt', async () => {
    mountHost();
    const { answer: typed } = await open(() => service.prompt('Rename', { value: 'Old' }));
    const input = screen.getByRole('textbox') as HTMLInputElement;
    expect(input.value).toBe('Old');
    fireEvent.input(input, { target: { value: '  New name ' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await expect(typed).resolves.toBe('New name');

    const { answer: blank } = await open(() => service.prompt('Rename'));
    const emptied = screen.getByRole('textbox');
    fireEvent.input(emptied, { target: { value: '   ' } });
    expect(accepting().hasAttribute('disabled')).toBe(true);
    fireEvent.keyDown(emptied, { key: 'Enter' });
    await expect(blank).resolves.toBeNull();
  });
});

describe('backdrop', () => {
  it('cancels on a press that starts on the backdrop', async () => {
    const { backdrop } = mountHost();
    const { answer: pending } = await open(() => service.prompt('Name?', { value: 'kept?' }));
    fireEvent.mouseDown(backdrop());
    await expect(pending).resolves.toBeNull();
  });

  it('ignores a press inside the box that is released on the backdrop', async () => {
    const { box, backdrop } = mountHost();
    await open(() => service.confirm('Delete?'));
    fireEvent.mouseDown(screen.getByText('Delete?'));
    fireEvent.mouseUp(backdrop());
    fireEvent.click(backdrop());
    expect(box()).not.toBeNull();
  });
});

describe('focus and look', () => {
  it('focuses a prompt input 40 ms after it is shown and not before', async () => {
    vi.useFakeTimers();
    mountHost();
    await open(() => service.prompt('Name?'));
    const input = screen.getByRole('textbox');
    vi.advanceTimersByTime(39);
    expect(document.activeElement).not.toBe(input);
    vi.advanceTimersByTime(1);
    expect(document.activeElement).toBe(input);
  });

  it('draws labels, danger, masking and text as given', async () => {
    const { box, view } = mountHost();
    await open(() => service.confirm('<i>Delete</i> all?', { body: 'Gone for <b>good</b>.', ok: 'Delete', danger: true }));
    expect(box()!.querySelector('.dlg-title')!.innerHTML).toBe('&lt;i&gt;Delete&lt;/i&gt; all?');
    expect(box()!.querySelector('.dlg-body')!.textContent).toBe('Gone for <b>good</b>.');
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['Open', 'Cancel', 'Delete']);
    expect(accepting().className).toBe('dlg-btn dlg-accept danger');

    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    await open(() => service.prompt('Token', { masked: true, placeholder: 'sk-…' }));
    const input = view.container.querySelector<HTMLInputElement>('.dlg-input')!;
    expect(input.type).toBe('password');
    expect(input.placeholder).toBe('sk-…');
    expect(box()!.querySelector('.dlg-body')).toBeNull();
    expect(accepting().textContent).toBe('OK');
  });

  it('starts a new request with its own input text', async () => {
    mountHost();
    await open(() => service.prompt('First', { value: 'one' }));
    fireEvent.input(screen.getByRole('textbox'), { target: { value: 'edited' } });
    await open(() => service.prompt('Second'));
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('');
  });

  it('refuses the open dialog when the host is unmounted', async () => {
    const { view } = mountHost();
    const { answer: pending } = await open(() => service.confirm('Quit?'));
    view.unmount();
    await expect(pending).resolves.toBe(false);
    await expect(service.confirm('Again?')).resolves.toBe(false);
  });
});
