import { describe, expect, it, vi } from 'vitest';
import { createDialogService } from './dialogService';

function serviceWithHost() {
  const service = createDialogService();
  const detach = service.attachHost();
  return { service, detach };
}

describe('without a host', () => {
  it('refuses every dialog at once and shows nothing', async () => {
    const service = createDialogService();
    const listener = vi.fn();
    service.subscribe(listener);
    await expect(service.confirm('Delete?')).resolves.toBe(false);
    await expect(service.prompt('Name?', { value: 'x' })).resolves.toBeNull();
    expect(service.current()).toBeNull();
    expect(listener).not.toHaveBeenCalled();
  });

  it('refuses again once the host has gone', async () => {
    const { service, detach } = serviceWithHost();
    detach();
    await expect(service.confirm('Delete?')).resolves.toBe(false);
  });
});

describe('requests', () => {
  it('fills in the defaults', () => {
    const { service } = serviceWithHost();
    void service.confirm('Delete?');
    expect(service.current()).toMatchObject({ kind: 'confirm', title: 'Delete?', body: '', ok: 'Confirm', danger: false });
    void service.prompt('Name?');
    expect(service.current()).toMatchObject({
      kind: 'prompt',
      title: 'Name?',
      body: '',
      placeholder: '',
      value: '',
      ok: 'OK',
      masked: false,
    });
  });

  it.each([
    ['accepted', true, '', true],
    ['cancelled', false, '', false],
  ])('a confirm %s answers %s', async (_, accepted, text, answer) => {
    const { service } = serviceWithHost();
    const result = service.confirm('Delete?', { ok: 'Delete', danger: true });
    service.answer(accepted, text);
    await expect(result).resolves.toBe(answer);
    expect(service.current()).toBeNull();
  });

  it.each([
    ['accepted text, trimmed', true, '  my-key \n', 'my-key'],
    ['accepted blank text', true, ' \t ', null],
    ['accepted empty text', true, '', null],
    ['cancelled text', false, 'my-key', null],
  ])('a prompt with %s answers %j', async (_, accepted, text, answer) => {
    const { service } = serviceWithHost();
    const result = service.prompt('API key', { masked: true });
    service.answer(accepted, text);
    await expect(result).resolves.toBe(answer);
  });

  it('refuses a request replaced on screen by another', async () => {
    const { service } = serviceWithHost();
    const first = service.confirm('First?');
    const second = service.prompt('Second?');
    expect(service.current()).toMatchObject({ title: 'Second?' });
    await expect(first).resolves.toBe(false);
    service.answer(true, 'yes');
    await expect(second).resolves.toBe('yes');
  });

  it('refuses the request on screen when the host goes away', async () => {
    const { service, detach } = serviceWithHost();
    const listener = vi.fn();
    service.subscribe(listener);
    const pending = service.prompt('Name?');
    detach();
    await expect(pending).resolves.toBeNull();
    expect(service.current()).toBeNull();
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it('keeps a newer host when an older one unregisters late', async () => {
    const { service, detach: detachOld } = serviceWithHost();
    service.attachHost();
    detachOld();
    const pending = service.confirm('Still shown?');
    expect(service.current()).not.toBeNull();
    service.answer(true);
    await expect(pending).resolves.toBe(true);
  });
});
