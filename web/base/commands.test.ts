import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  errorCodeKeys,
  getStartupFile,
  invokeCommand,
  onDirChanged,
  onFileChanged,
  onOpenFile,
  resetStartupFileForTests,
} from './commands';
import { en, zh } from './messages';
import { resetSettingsForTests } from './settings/index';
import { installFakeBridge, type FakeBridge } from '../platform/testing/fakeBridge';

let bridge: FakeBridge;

function rejectWith(error: unknown) {
  bridge.invoke.mockImplementation(async () => {
    throw error;
  });
}

beforeEach(() => {
  resetSettingsForTests();
  resetStartupFileForTests();
  bridge = installFakeBridge(() => 'reply');
});

afterEach(() => bridge.uninstall());

describe('invokeCommand', () => {
  it('passes the name and arguments and returns the reply unchanged', async () => {
    bridge.invoke.mockResolvedValue({ fileIdentity: 'id' });
    await expect(invokeCommand('write_text_file', { path: '/a.md' })).resolves.toEqual({
      fileIdentity: 'id',
    });
    expect(bridge.invoke).toHaveBeenCalledWith('write_text_file', { path: '/a.md' });
  });

  it.each(Object.entries(errorCodeKeys))('maps %s to the text of %s', async (code, key) => {
    rejectWith(code);
    await expect(invokeCommand('create_dir', {})).rejects.toThrow(new Error(zh[key]));
  });

  it('uses the language current at the moment of the failure', async () => {
    rejectWith('file_changed');
    await expect(invokeCommand('write_text_file')).rejects.toThrow(zh['error.externalConflict']);
    resetSettingsForTests({ locale: 'en' });
    await expect(invokeCommand('write_text_file')).rejects.toThrow(en['error.externalConflict']);
  });

  it.each([
    ['an operating-system message', 'Permission denied (os error 13)'],
    ['a code with extra text', 'file_exists: /a.md'],
    ['a code in capitals', 'FILE_EXISTS'],
    ['a code with white space', ' file_exists'],
    ['an inherited object member', 'toString'],
  ])('passes %s through unchanged', async (_name, error) => {
    rejectWith(error);
    await expect(invokeCommand('create_dir')).rejects.toBe(error);
  });

  it('passes an error object through unchanged when its text is not a code', async () => {
    const error = new Error('boom');
    rejectWith(error);
    await expect(invokeCommand('create_dir')).rejects.toBe(error);
  });
});

describe('getStartupFile', () => {
  it('asks the back end once and shares the answer', async () => {
    bridge.invoke.mockResolvedValue('/docs/a.md');
    const first = getStartupFile();
    const second = getStartupFile();
    expect(second).toBe(first);
    await expect(first).resolves.toBe('/docs/a.md');
    await expect(getStartupFile()).resolves.toBe('/docs/a.md');
    expect(bridge.invoke).toHaveBeenCalledTimes(1);
    expect(bridge.invoke).toHaveBeenCalledWith('get_startup_file', {});
  });

  it('stays rejected after a failure', async () => {
    rejectWith('state poisoned');
    await expect(getStartupFile()).rejects.toBe('state poisoned');
    await expect(getStartupFile()).rejects.toBe('state poisoned');
    expect(bridge.invoke).toHaveBeenCalledTimes(1);
  });
});

describe('event subscriptions', () => {
  it.each([
    ['open-file', onOpenFile],
    ['file-changed', onFileChanged],
    ['dir-changed', onDirChanged],
  ] as const)('%s calls the handler with every payload until unsubscribed', async (event, on) => {
    const seen: string[] = [];
    const unsubscribe = await on((path) => seen.push(path));
    bridge.emit(event, '/a.md');
    bridge.emit(event, '/a.md');
    bridge.emit(event, '');
    bridge.emit('some-other-event', '/b.md');
    unsubscribe();
    bridge.emit(event, '/c.md');
    expect(seen).toEqual(['/a.md', '/a.md', '']);
    expect(bridge.listenerCount(event)).toBe(0);
  });
});
