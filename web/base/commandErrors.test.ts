// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { CommandError, readTextFile, writeBinary } from '../platform';
import { installFakeBridge, type FakeBridge } from '../platform/testing';
import { commandErrorText, errorCodeKeys } from './commandErrors';
import { en, zh } from './messages';
import { resetSettingsForTests } from './settings';
import { errorMessage } from './toast';

let bridge: FakeBridge;

function rejectWith(error: unknown) {
  bridge.invoke.mockImplementation(async () => {
    throw error;
  });
}

beforeEach(() => {
  resetSettingsForTests();
  bridge = installFakeBridge(() => null);
});

afterEach(() => bridge.uninstall());

describe('commandErrorText', () => {
  it.each(Object.entries(errorCodeKeys))('shows %s as the text of %s', (code, key) => {
    const error = new CommandError('create_dir', code);
    expect(commandErrorText(error, 'zh')).toBe(zh[key]);
    expect(commandErrorText(error, 'en')).toBe(en[key]);
  });

  it.each([
    [
      'zh',
      '文档未保存，保持不变：无法在 /home/a "b"/state 写入其上一版本的安全副本（No space left on device (os error 28)）。',
    ],
    [
      'en',
      'The document was not saved and is unchanged: the safety copy of its previous version could not be written in /home/a "b"/state (No space left on device (os error 28)).',
    ],
  ] as const)(
    'names the folder and reason of a safety copy that could not be written, in %s',
    (locale, text) => {
      const error = new CommandError(
        'write_text_file',
        'save_journal_unwritable: "/home/a \\"b\\"/state": No space left on device (os error 28)',
      );
      expect(commandErrorText(error, locale)).toBe(text);
    },
  );

  it.each([
    [
      'zh',
      '文档未保存，保持不变：其上一版本的安全副本既无法写入 /home/a/state（Not a directory (os error 20)），也无法写入 /tmp "x"（No space left on device (os error 28)）。',
    ],
    [
      'en',
      'The document was not saved and is unchanged: the safety copy of its previous version could be written neither in /home/a/state (Not a directory (os error 20)) nor in /tmp "x" (No space left on device (os error 28)).',
    ],
  ] as const)('names both folders a safety copy could not be written in, in %s', (locale, text) => {
    const error = new CommandError(
      'write_text_file',
      'save_journal_unwritable: "/home/a/state": Not a directory (os error 20); "/tmp \\"x\\"": No space left on device (os error 28)',
    );
    expect(commandErrorText(error, locale)).toBe(text);
  });

  it('names the copy kept of a file another program wrote to during the save', () => {
    const error = new CommandError(
      'write_text_file',
      'file_changed: "/s/notes.changed-during-save-20261216-101500 \\"1\\".md"',
    );
    expect(error.code).toBe('file_changed');
    const kept = '/s/notes.changed-during-save-20261216-101500 "1".md';
    expect(commandErrorText(error, 'en')).toBe(
      en['error.changedDuringSave'].replace('{path}', kept),
    );
    expect(commandErrorText(error, 'zh')).toBe(
      zh['error.changedDuringSave'].replace('{path}', kept),
    );
  });

  it('uses the language current when the text is asked for', async () => {
    rejectWith('file_changed');
    const failure = await writeBinary('/a.png', []).catch((e: unknown) => e);
    expect(errorMessage(failure)).toBe(zh['error.externalConflict']);
    resetSettingsForTests({ locale: 'en' });
    expect(errorMessage(failure)).toBe(en['error.externalConflict']);
  });

  it.each([
    ['an operating-system message', 'Permission denied (os error 13)'],
    ['a code with extra text', 'file_exists: /a.md'],
    ['a code in capitals', 'FILE_EXISTS'],
    ['a code with white space', ' file_exists'],
    ['an inherited object member', 'to_string'],
    ['a code the page has no message for', 'invalid_regex'],
    [
      'a failed save with its rollback report',
      'No space left on device (os error 28); rollback failed: x; original backup: "/tmp/b"',
    ],
  ])('shows %s after the Chinese lead-in, and unchanged in English', async (_name, text) => {
    rejectWith(text);
    const failure = await readTextFile('/a.md').catch((e: unknown) => e);
    expect(errorMessage(failure)).toBe(`操作失败：${text}`);
    resetSettingsForTests({ locale: 'en' });
    expect(errorMessage(failure)).toBe(text);
  });

  it('keeps a text with braces as it came, without reading them as parameters', () => {
    const error = new CommandError('plugin:updater|check', 'bad manifest {detail} {v}');
    expect(commandErrorText(error, 'zh')).toBe('操作失败：bad manifest {detail} {v}');
    expect(commandErrorText(error, 'en')).toBe('bad manifest {detail} {v}');
  });
});
