// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  addPendingImage,
  discardPendingImages,
  pendingImagesAsDataUrls,
  pendingImagesOf,
  pendingImageUrl,
  registerPendingImages,
} from './pendingImages';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';

let fs: FakeBackend;

beforeEach(() => {
  fs = installFakeBackend();
});

afterEach(() => {
  discardPendingImages();
  fs.uninstall();
});

describe('the pending-image table', () => {
  it('replaces an entry of the same key and revokes the old URL', () => {
    const first = addPendingImage('.vorlane-assets/a.png', new Uint8Array([1]), 'image/png', 't1');
    const second = addPendingImage('.vorlane-assets/a.png', new Uint8Array([2]), 'image/png', 't1');
    expect(URL.revokeObjectURL).toHaveBeenCalledWith(first);
    expect(pendingImageUrl('.vorlane-assets/a.png')).toBe(second);
    expect(pendingImagesOf('t1').map((i) => Array.from(i.bytes))).toEqual([[2]]);
  });

  it('discards only the given owner, or everything without one', () => {
    addPendingImage('.vorlane-assets/a.png', new Uint8Array([1]), 'image/png', 't1');
    const kept = addPendingImage('.vorlane-assets/b.png', new Uint8Array([2]), 'image/png', 't2');
    discardPendingImages('t1');
    expect(pendingImageUrl('.vorlane-assets/a.png')).toBeNull();
    expect(pendingImageUrl('.vorlane-assets/b.png')).toBe(kept);
    discardPendingImages();
    expect(pendingImagesOf()).toEqual([]);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith(kept);
  });

  it('hands out copies of the bytes, so callers cannot change the table', () => {
    const bytes = new Uint8Array([1, 2]);
    addPendingImage('.vorlane-assets/a.png', bytes, 'image/png');
    bytes[0] = 9;
    const [image] = pendingImagesOf();
    image.bytes[1] = 9;
    expect(Array.from(pendingImagesOf()[0].bytes)).toEqual([1, 2]);
  });

  it('registers a list for an owner in place of its previous entries', () => {
    addPendingImage('.vorlane-assets/old.png', new Uint8Array([1]), 'image/png', 't1');
    registerPendingImages(
      [{ relPath: '.vorlane-assets/new.png', bytes: [7, 8], mime: 'image/gif' }],
      't1',
    );
    expect(pendingImageUrl('.vorlane-assets/old.png')).toBeNull();
    expect(pendingImagesOf('t1')).toEqual([
      { relPath: '.vorlane-assets/new.png', bytes: new Uint8Array([7, 8]), mime: 'image/gif' },
    ]);
  });

  it('encodes every pending image as a data URL of its type', async () => {
    addPendingImage('.vorlane-assets/a.png', new Uint8Array([104, 105]), 'image/png');
    expect(await pendingImagesAsDataUrls()).toEqual({
      '.vorlane-assets/a.png': 'data:image/png;base64,aGk=',
    });
  });
});
