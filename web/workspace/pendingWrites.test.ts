// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  isPendingWrite,
  trackPendingWrite,
  writeFileTracked,
  writeTextFileTracked,
} from './pendingWrites';
import { installFakeBackend, type FakeBackend } from '../platform/testing';
import { resetDocumentPage } from './documentIo/testPage';

let disk: FakeBackend;

beforeEach(async () => {
  await resetDocumentPage();
  disk = installFakeBackend();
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
    const save = writeTextFileTracked('/d/a.md', 'text');
    await gate.reached;
    expect(isPendingWrite('/d/a.md', 'text')).toBe(true);
    gate.release();
    await save;
    expect(isPendingWrite('/d/a.md', 'text')).toBe(false);
    const fileGate = disk.gate('write_file');
    const plain = writeFileTracked('/d/b.html', '<p>');
    await fileGate.reached;
    expect(isPendingWrite('/d/b.html', '<p>')).toBe(true);
    fileGate.release();
    await plain;
  });
});
