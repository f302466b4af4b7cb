import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { getLocale, translate } from '../../base/messages';
import { readTextFile, watchFile, writeBinary, writeFile, writeTextFile } from './commands';
import { ExternalConflictError, ExternalFileMissingError } from './fileErrors';
import { isPendingWrite, trackPendingWrite } from './pendingWrites';
import { installTestDisk, resetDocumentPage, type TestDisk } from './testDisk';

let disk: TestDisk;
const message = (key: string) => translate(getLocale(), key);

beforeEach(async () => {
  await resetDocumentPage();
  disk = installTestDisk();
});
afterEach(() => disk.uninstall());

describe('pending writes', () => {
  it('counts a path and text from before the write until it settles, also when it fails', async () => {
    let finish!: () => void;
    const first = trackPendingWrite('/d/a.md', 'x', () => new Promise<void>((r) => (finish = r)));
    const second = trackPendingWrite('/d/a.md', 'x', () => Promise.reject(new Error('disk full')));
    expect(isPendingWrite('/d/a.md', 'x')).toBe(true);
    await expect(second).rejects.toThrow('disk full');
    expect(isPendingWrite('/d/a.md', 'x')).toBe(true);
    finish();
    await first;
    expect(isPendingWrite('/d/a.md', 'x')).toBe(false);
  });

  it('tells texts and path spellings apart', async () => {
    let finish!: () => void;
    const write = trackPendingWrite('/d/a.md', 'new', () => new Promise<void>((r) => (finish = r)));
    expect(isPendingWrite('/d/a.md', 'old')).toBe(false);
    expect(isPendingWrite('/d/./a.md', 'new')).toBe(false);
    finish();
    await write;
  });

  it('covers both text writes while they are in flight', async () => {
    const gate = disk.gate('write_text_file');
    const save = writeTextFile('/d/a.md', 'text');
    await gate.reached;
    expect(isPendingWrite('/d/a.md', 'text')).toBe(true);
    gate.release();
    await save;
    expect(isPendingWrite('/d/a.md', 'text')).toBe(false);
    const fileGate = disk.gate('write_file');
    const plain = writeFile('/d/b.html', '<p>');
    await fileGate.reached;
    expect(isPendingWrite('/d/b.html', '<p>')).toBe(true);
    fileGate.release();
    await plain;
  });
});

describe('readTextFile', () => {
  it('returns text, encoding and identity', async () => {
    const identity = disk.put('/d/a.md', 'hello', { name: 'UTF-16LE', bom: true });
    await expect(readTextFile('/d/a.md')).resolves.toEqual({
      content: 'hello',
      encoding: { name: 'UTF-16LE', bom: true },
      fileIdentity: identity,
    });
  });

  it.each([
    ['file_not_found', ExternalFileMissingError, message('error.externalFileMissing')],
    ['text_encoding_invalid', Error, message('error.textEncodingInvalid')],
  ])('turns %s into a localized error of its class', async (code, kind, text) => {
    disk.failNext('read_text_file', code);
    const failure = await readTextFile('/d/a.md').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(kind);
    expect((failure as Error).message).toBe(text);
  });

  it('passes an operating-system failure on unchanged', async () => {
    disk.failNext('read_text_file', 'Is a directory (os error 21)');
    await expect(readTextFile('/d')).rejects.toBe('Is a directory (os error 21)');
  });
});

describe('writeTextFile', () => {
  it('sends expectedContent only when given', async () => {
    disk.put('/d/a.md', 'old');
    await writeTextFile('/d/a.md', 'new', { name: 'UTF-8', bom: true }, 'old');
    await writeTextFile('/d/b.md', 'fresh');
    expect(disk.calls('write_text_file')).toEqual([
      {
        path: '/d/a.md',
        content: 'new',
        encoding: { name: 'UTF-8', bom: true },
        expectedContent: 'old',
      },
      { path: '/d/b.md', content: 'fresh', encoding: { name: 'UTF-8', bom: false } },
    ]);
  });

  it.each([
    ['file_changed', ExternalConflictError],
    ['file_not_found', ExternalFileMissingError],
  ])('rejects %s with a typed error', async (code, kind) => {
    disk.failNext('write_text_file', code);
    await expect(writeTextFile('/d/a.md', 'x', undefined, 'y')).rejects.toBeInstanceOf(kind);
  });

  it('keeps the text of an operating-system failure, rollback report included', async () => {
    const text =
      'No space left on device (os error 28); rollback failed: x; original backup: "/tmp/b"';
    disk.failNext('write_text_file', text);
    await expect(writeTextFile('/d/a.md', 'x')).rejects.toBe(text);
  });
});

describe('other wrappers', () => {
  it('sends bytes as a list of numbers and maps known codes', async () => {
    await writeBinary('/d/.vorlane-assets/a.png', new Uint8Array([1, 255]));
    expect(disk.calls('write_binary')).toEqual([
      { path: '/d/.vorlane-assets/a.png', data: [1, 255] },
    ]);
    disk.failNext('write_binary', 'file_exists');
    await expect(writeBinary('/d/x.png', [0])).rejects.toThrow(message('error.fileExists'));
  });

  it('passes watch failures on unchanged', async () => {
    disk.failNext('watch_file', 'inotify watch limit reached');
    await expect(watchFile(['/d/a.md'])).rejects.toBe('inotify watch limit reached');
  });
});
