// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setLocale } from '../../base/messages';
import { resetSettingsForTests } from '../../base/settings';
import { useDocumentStore, createDefaultTab } from '..';
import { copyAssetsForNewPath } from './copyAssets';
import { removeOrphanedAssets } from './orphanedAssets';
import { addPendingImage, discardPendingImages, pendingImageUrl } from './pendingImages';
import { resetRemovedAssetsForTests } from './removedAssets';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { deleteDocument, transferDocument } from './transferDocument';
import { releaseWrittenImages, removeWrittenImages, writePendingImages } from './writeImages';

let fs: FakeBackend;
const store = () => useDocumentStore.getState();

beforeEach(() => {
  resetSettingsForTests();
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
  fs = installFakeBackend();
  setLocale('en');
});

afterEach(() => {
  discardPendingImages();
  resetRemovedAssetsForTests();
  fs.uninstall();
});

const png = (n: number) => new Uint8Array([137, 80, n]);

describe('writing pending images on save', () => {
  it('writes a pasted image of an untitled document beside the path it is saved to', async () => {
    addPendingImage('.vorlane-assets/image-1.png', png(1), 'image/png', 'tab');
    const text = 'x ![](.vorlane-assets/image-1.png)';
    const written = await writePendingImages('/notes/a.md', text, 'tab');
    expect(written).toEqual([
      {
        relPath: '.vorlane-assets/image-1.png',
        url: pendingImageUrl('.vorlane-assets/image-1.png'),
        absPath: '/notes/.vorlane-assets/image-1.png',
      },
    ]);
    expect(fs.bytes('/notes/.vorlane-assets/image-1.png')).toEqual([137, 80, 1]);
    releaseWrittenImages(written);
    expect(pendingImageUrl('.vorlane-assets/image-1.png')).toBeNull();
  });

  it('drops an image whose link was deleted before saving, writing nothing', async () => {
    addPendingImage('.vorlane-assets/image-1.png', png(1), 'image/png', 'tab');
    expect(await writePendingImages('/notes/a.md', 'no images', 'tab')).toEqual([]);
    expect(fs.exists('/notes/.vorlane-assets')).toBe(false);
    expect(pendingImageUrl('.vorlane-assets/image-1.png')).toBeNull();
  });

  it("leaves other tabs' images alone", async () => {
    addPendingImage('.vorlane-assets/other.png', png(1), 'image/png', 'other');
    expect(await writePendingImages('/notes/a.md', '', 'tab')).toEqual([]);
    expect(pendingImageUrl('.vorlane-assets/other.png')).not.toBeNull();
  });

  it('removes the images already written when one write fails, and keeps them pending', async () => {
    addPendingImage('.vorlane-assets/a.png', png(1), 'image/png', 'tab');
    addPendingImage('.vorlane-assets/b.png', png(2), 'image/png', 'tab');
    fs.binary('/notes/.vorlane-assets/b.png', [0]);
    const text = '![](.vorlane-assets/a.png) ![](.vorlane-assets/b.png)';
    await expect(writePendingImages('/notes/a.md', text, 'tab')).rejects.toMatchObject({
      code: 'file_exists',
    });
    expect(fs.exists('/notes/.vorlane-assets/a.png')).toBe(false);
    expect(fs.bytes('/notes/.vorlane-assets/b.png')).toEqual([0]);
    expect(pendingImageUrl('.vorlane-assets/a.png')).not.toBeNull();
  });

  it('release keeps an entry that was replaced while the save ran; removal takes the files back', async () => {
    addPendingImage('.vorlane-assets/a.png', png(1), 'image/png', 'tab');
    const written = await writePendingImages('/n/a.md', '![](.vorlane-assets/a.png)', 'tab');
    const newer = addPendingImage('.vorlane-assets/a.png', png(2), 'image/png', 'tab');
    releaseWrittenImages(written);
    expect(pendingImageUrl('.vorlane-assets/a.png')).toBe(newer);
    await removeWrittenImages(written);
    expect(fs.exists('/n/.vorlane-assets/a.png')).toBe(false);
  });
});

describe('copying assets for a new path', () => {
  it('copies under a free numbered name and encodes blanks and parentheses in the link', async () => {
    fs.binary('/old/.vorlane-assets/a.png', [1]);
    fs.binary('/new/.vorlane-assets/a.png', [9]);
    const result = await copyAssetsForNewPath(
      '/old/doc.md',
      '/new/doc.md',
      '![x](.vorlane-assets/a.png)',
    );
    expect(result.content).toBe('![x](.vorlane-assets/a%20%281%29.png)');
    expect([...result.replacements]).toEqual([
      ['.vorlane-assets/a.png', '.vorlane-assets/a%20%281%29.png'],
    ]);
    expect(fs.bytes('/new/.vorlane-assets/a (1).png')).toEqual([1]);
    expect(fs.bytes('/new/.vorlane-assets/a.png')).toEqual([9]);
  });

  it('copies a file linked twice once and rewrites a reference definition', async () => {
    fs.binary('/old/.vorlane-assets/a.png', [1]);
    fs.dir('/new');
    const text = '![one][r] ![two](./.vorlane-assets/A.png)\n\n[r]: .vorlane-assets/a.png';
    const result = await copyAssetsForNewPath('/old/doc.md', '/new/doc.md', text);
    expect(fs.below('/new')).toEqual(['/new/.vorlane-assets', '/new/.vorlane-assets/a.png']);
    expect(result.content).toBe(
      '![one][r] ![two](.vorlane-assets/a.png)\n\n[r]: .vorlane-assets/a.png',
    );
  });

  it('prefers the file of the exact name over one differing only in case', async () => {
    fs.binary('/old/.vorlane-assets/A.png', [1]);
    fs.binary('/old/.vorlane-assets/a.png', [2]);
    fs.dir('/new');
    await copyAssetsForNewPath('/old/doc.md', '/new/doc.md', '![](.vorlane-assets/a.png)');
    expect(fs.bytes('/new/.vorlane-assets/a.png')).toEqual([2]);
  });

  it.each([
    ['an untitled document', null, '/new/doc.md'],
    ['the same folder', '/same/a.md', '/same/b.md'],
  ])('copies and rewrites nothing for %s', async (_name, oldPath, newPath) => {
    fs.binary('/same/.vorlane-assets/a.png', [1]);
    const text = '![](.vorlane-assets/a.png)';
    const result = await copyAssetsForNewPath(oldPath, newPath, text);
    expect(result.content).toBe(text);
    expect(result.replacements.size).toBe(0);
    expect(fs.log().filter((c) => c.startsWith('copy_file'))).toEqual([]);
  });

  it('copies between folders whose names differ only in case', async () => {
    fs.binary('/notes/.vorlane-assets/a.png', [1]);
    fs.dir('/Notes');
    await copyAssetsForNewPath('/notes/a.md', '/Notes/a.md', '![](.vorlane-assets/a.png)');
    expect(fs.bytes('/Notes/.vorlane-assets/a.png')).toEqual([1]);
  });

  it('leaves a link whose file is missing as it is', async () => {
    fs.binary('/old/.vorlane-assets/a.png', [1]);
    fs.dir('/new');
    const text = '![](.vorlane-assets/gone.png)';
    const result = await copyAssetsForNewPath('/old/doc.md', '/new/doc.md', text);
    expect(result.content).toBe(text);
  });

  it('rolls back the copied files and the folder it created', async () => {
    fs.binary('/old/.vorlane-assets/a.png', [1]);
    fs.binary('/old/.vorlane-assets/b.png', [2]);
    fs.dir('/new');
    const text = '![](.vorlane-assets/a.png) ![](.vorlane-assets/b.png)';
    const result = await copyAssetsForNewPath('/old/doc.md', '/new/doc.md', text);
    expect(fs.below('/new')).toHaveLength(3);
    await result.rollback();
    expect(fs.below('/new')).toEqual([]);
  });

  it('keeps an asset folder it did not create when rolling back', async () => {
    fs.binary('/old/.vorlane-assets/a.png', [1]);
    fs.dir('/new/.vorlane-assets');
    const result = await copyAssetsForNewPath(
      '/old/d.md',
      '/new/d.md',
      '![](.vorlane-assets/a.png)',
    );
    await result.rollback();
    expect(fs.below('/new')).toEqual(['/new/.vorlane-assets']);
  });

  it('cleans up and fails when a copy fails', async () => {
    fs.binary('/old/.vorlane-assets/a.png', [1]);
    fs.binary('/old/.vorlane-assets/b.png', [2]);
    fs.dir('/new');
    fs.failNext('copy_file_to_dir', 'disk full', 'b.png');
    const text = '![](.vorlane-assets/a.png) ![](.vorlane-assets/b.png)';
    await expect(copyAssetsForNewPath('/old/doc.md', '/new/doc.md', text)).rejects.toMatchObject({
      error: 'disk full',
    });
    expect(fs.below('/new')).toEqual([]);
  });
});

describe('removing orphaned assets', () => {
  const linked = (name: string) => `![](.vorlane-assets/${name})`;

  it('removes the file the new text no longer links, and the folder it emptied', async () => {
    fs.put('/d/a.md', '');
    fs.binary('/d/.vorlane-assets/x.png', [1]);
    await removeOrphanedAssets('/d/a.md', linked('x.png'), 'gone');
    expect(fs.exists('/d/.vorlane-assets')).toBe(false);
  });

  it('keeps a file another document of the folder links, and removes only the orphan', async () => {
    fs.put('/d/a.md', '');
    fs.put('/d/B.MARKDOWN', linked('X.png'));
    fs.binary('/d/.vorlane-assets/x.png', [1]);
    fs.binary('/d/.vorlane-assets/y.png', [2]);
    await removeOrphanedAssets('/d/a.md', linked('x.png') + linked('y.png'), '');
    expect(fs.below('/d/.vorlane-assets')).toEqual(['/d/.vorlane-assets/x.png']);
  });

  it('counts a document whose name differs only in case as another document', async () => {
    fs.put('/d/a.md', '');
    fs.put('/d/A.md', linked('x.png'));
    fs.binary('/d/.vorlane-assets/x.png', [1]);
    await removeOrphanedAssets('/d/a.md', linked('x.png'), '');
    expect(fs.exists('/d/.vorlane-assets/x.png')).toBe(true);
  });

  it('removes nothing when a neighbouring document cannot be read', async () => {
    fs.put('/d/a.md', '');
    fs.put('/d/b.txt', 'text');
    fs.binary('/d/.vorlane-assets/x.png', [1]);
    fs.failNext('read_text_file', 'text_encoding_invalid', 'b.txt');
    await removeOrphanedAssets('/d/a.md', linked('x.png'), '');
    expect(fs.exists('/d/.vorlane-assets/x.png')).toBe(true);
  });

  it('keeps a file that an open tab links in its unsaved text', async () => {
    fs.put('/d/a.md', '');
    fs.binary('/d/.vorlane-assets/x.png', [1]);
    const id = store().openTab('/d/c.md', 'saved');
    store().updateContent(id, 'draft ' + linked('x.png'));
    await removeOrphanedAssets('/d/a.md', linked('x.png'), '');
    expect(fs.exists('/d/.vorlane-assets/x.png')).toBe(true);
  });

  it("keeps a file the saved document's own tab links again (undo while saving)", async () => {
    fs.put('/d/a.md', '');
    fs.binary('/d/.vorlane-assets/x.png', [1]);
    store().openTab('/d/a.md', linked('x.png'));
    await removeOrphanedAssets('/d/a.md', linked('x.png'), '');
    expect(fs.exists('/d/.vorlane-assets/x.png')).toBe(true);
  });

  it('writes a removed image back when a later save links it again', async () => {
    fs.put('/d/a.md', '');
    fs.binary('/d/.vorlane-assets/x.png', [1, 2, 3]);
    await removeOrphanedAssets('/d/a.md', linked('x.png'), 'deleted');
    expect(fs.exists('/d/.vorlane-assets/x.png')).toBe(false);

    const written = await writePendingImages('/d/a.md', 'undone ' + linked('x.png'), 'tab');
    expect(fs.bytes('/d/.vorlane-assets/x.png')).toEqual([1, 2, 3]);
    releaseWrittenImages(written);

    // Once back on disk it is an ordinary file again: the next removal works as before.
    await removeOrphanedAssets('/d/a.md', linked('x.png'), '');
    expect(fs.exists('/d/.vorlane-assets/x.png')).toBe(false);
  });

  it('keeps a file whose bytes cannot be kept for a later undo', async () => {
    fs.put('/d/a.md', '');
    fs.put('/d/.vorlane-assets/notes.txt', 'text, not served as an image');
    await removeOrphanedAssets('/d/a.md', linked('notes.txt'), '');
    expect(fs.exists('/d/.vorlane-assets/notes.txt')).toBe(true);
  });
});

describe('transferring and deleting documents', () => {
  it('moves a document with its images and empties the old asset folder', async () => {
    fs.put('/a/doc.md', '# D\n![](.vorlane-assets/p.png)');
    fs.binary('/a/.vorlane-assets/p.png', [1]);
    fs.dir('/b');
    expect(await transferDocument('/a/doc.md', '/b', 'move')).toBe('/b/doc.md');
    expect(fs.text('/b/doc.md')).toBe('# D\n![](.vorlane-assets/p.png)');
    expect(fs.bytes('/b/.vorlane-assets/p.png')).toEqual([1]);
    expect(fs.below('/a')).toEqual([]);
  });

  it('moves into a folder whose name differs only in case', async () => {
    fs.put('/a/doc.md', 'text');
    fs.dir('/A');
    expect(await transferDocument('/a/doc.md', '/A/', 'move')).toBe('/A/doc.md');
    expect(fs.exists('/a/doc.md')).toBe(false);
  });

  it.each([
    ['moving', 'move' as const, undefined],
    ['copying over itself', 'copy' as const, 'overwrite' as const],
  ])(
    'answers the source and does nothing when %s into its own folder',
    async (_n, mode, conflict) => {
      fs.put('/a/doc.md', 'text');
      expect(await transferDocument('/a/doc.md', '/a', mode, conflict)).toBe('/a/doc.md');
      expect(fs.log()).toEqual([]);
    },
  );

  it('copies with rewritten links when the target asset folder has a file of that name', async () => {
    fs.put('/a/doc.md', '![](.vorlane-assets/p.png)');
    fs.binary('/a/.vorlane-assets/p.png', [1]);
    fs.binary('/b/.vorlane-assets/p.png', [2]);
    expect(await transferDocument('/a/doc.md', '/b', 'copy')).toBe('/b/doc.md');
    expect(fs.text('/b/doc.md')).toBe('![](.vorlane-assets/p%20%281%29.png)');
    expect(fs.text('/a/doc.md')).toBe('![](.vorlane-assets/p.png)');
  });

  it('refuses a taken name without a conflict choice and leaves the existing file', async () => {
    fs.put('/a/doc.md', 'new');
    fs.put('/b/doc.md', 'existing');
    await expect(transferDocument('/a/doc.md', '/b', 'copy')).rejects.toMatchObject({
      code: 'file_exists',
    });
    expect(fs.text('/b/doc.md')).toBe('existing');
  });

  it('restores the overwritten file and removes copied images when the transfer fails', async () => {
    fs.put('/a/doc.md', '![](.vorlane-assets/q.png)');
    fs.binary('/a/.vorlane-assets/q.png', [1]);
    fs.binary('/c/.vorlane-assets/q.png', [5]);
    fs.put('/c/doc.md', 'existing');
    fs.failNext('write_text_file', 'disk full', '/c/doc.md');
    await expect(transferDocument('/a/doc.md', '/c', 'move', 'overwrite')).rejects.toMatchObject({
      error: 'disk full',
    });
    expect(fs.text('/c/doc.md')).toBe('existing');
    expect(fs.below('/c/.vorlane-assets')).toEqual(['/c/.vorlane-assets/q.png']);
    expect(fs.text('/a/doc.md')).toBe('![](.vorlane-assets/q.png)');
    expect(fs.exists('/a/.vorlane-assets/q.png')).toBe(true);
  });

  it('removes the new file when nothing was overwritten and removing the source fails', async () => {
    fs.put('/a/doc.md', 'text');
    fs.dir('/b');
    fs.failNext('remove_path', 'busy', '/a/doc.md');
    await expect(transferDocument('/a/doc.md', '/b', 'move')).rejects.toMatchObject({
      error: 'busy',
    });
    expect(fs.exists('/b/doc.md')).toBe(false);
    expect(fs.text('/a/doc.md')).toBe('text');
  });

  it('deletes a document and the images only it used', async () => {
    fs.put('/a/doc.md', '![](.vorlane-assets/p.png)');
    fs.put('/a/other.md', '![](.vorlane-assets/shared.png)');
    fs.binary('/a/.vorlane-assets/p.png', [1]);
    fs.binary('/a/.vorlane-assets/shared.png', [2]);
    store().openTab('/a/doc.md', '![](.vorlane-assets/p.png)');
    await deleteDocument('/a/doc.md');
    expect(fs.below('/a')).toEqual([
      '/a/.vorlane-assets',
      '/a/.vorlane-assets/shared.png',
      '/a/other.md',
    ]);
  });
});
