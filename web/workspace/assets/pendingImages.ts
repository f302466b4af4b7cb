// The page-wide table of pasted or dropped images that are not written yet.
// Each is keyed by the link source the editor inserted (".vorlane-assets/"
// + file name), owned by a tab, and shown from an object URL of its bytes
// until a save writes it beside the document.
import type { PendingImageInput, PendingImageRecord } from './types';

interface PendingImage {
  bytes: Uint8Array<ArrayBuffer>;
  mime: string;
  url: string;
  owner: string;
}

const pendingImages = new Map<string, PendingImage>();

function revoke(url: string): void {
  URL.revokeObjectURL(url);
}

/**
 * Adds (or replaces) the image under its key and returns its object URL; a
 * replaced entry's URL is revoked first. The table keeps its own copy of
 * the bytes.
 */
export function addPendingImage(
  relPath: string,
  bytes: Uint8Array,
  mime: string,
  owner = '',
): string {
  const previous = pendingImages.get(relPath);
  if (previous) revoke(previous.url);
  const copy = new Uint8Array(bytes);
  const url = URL.createObjectURL(new Blob([copy], { type: mime }));
  pendingImages.set(relPath, { bytes: copy, mime, url, owner });
  return url;
}

/** The object URL of a pending image, or null when the key is not pending. */
export function pendingImageUrl(relPath: string): string | null {
  return pendingImages.get(relPath)?.url ?? null;
}

/** Whether any image is pending at all. */
export function hasPendingImages(): boolean {
  return pendingImages.size > 0;
}

/** The entry under a key (internal to the asset code). */
export function pendingImageEntry(relPath: string): Readonly<PendingImage> | undefined {
  return pendingImages.get(relPath);
}

/** Removes one entry and revokes its URL; nothing when the key is not pending. */
export function removePendingImage(relPath: string): void {
  const entry = pendingImages.get(relPath);
  if (!entry) return;
  revoke(entry.url);
  pendingImages.delete(relPath);
}

/** Revokes and removes the entries of an owner, or every entry without one. */
export function discardPendingImages(owner?: string): void {
  for (const [key, entry] of Array.from(pendingImages)) {
    if (owner === undefined || entry.owner === owner) removePendingImage(key);
  }
}

/** The pending images of an owner (all without one), with copies of their bytes. */
export function pendingImagesOf(owner?: string): PendingImageRecord[] {
  const list: PendingImageRecord[] = [];
  for (const [relPath, entry] of pendingImages) {
    if (owner !== undefined && entry.owner !== owner) continue;
    list.push({ relPath, bytes: new Uint8Array(entry.bytes), mime: entry.mime });
  }
  return list;
}

/**
 * Gives an owner exactly the listed images: its current entries are
 * discarded, then each listed image is added for it (a restored or reopened
 * tab gets its images back this way).
 */
export function registerPendingImages(list: readonly PendingImageInput[], owner: string): void {
  discardPendingImages(owner);
  for (const image of list) {
    addPendingImage(image.relPath, Uint8Array.from(image.bytes), image.mime, owner);
  }
}

function readAsDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () =>
      typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('no data URL'));
    reader.onerror = () => reject(reader.error ?? new Error('data URL reading failed'));
    reader.readAsDataURL(blob);
  });
}

/**
 * Every pending image as a "data:" URL of its MIME type and base64 bytes,
 * keyed by its link source (the export embeds images this way). Entries
 * that cannot be read are left out.
 */
export async function pendingImagesAsDataUrls(): Promise<Record<string, string>> {
  const entries = Array.from(pendingImages);
  const read = await Promise.all(
    entries.map(([, entry]) =>
      readAsDataUrl(new Blob([entry.bytes], { type: entry.mime })).catch(() => null),
    ),
  );
  const urls: Record<string, string> = {};
  entries.forEach(([key], index) => {
    const url = read[index];
    // Left out when unreadable: the export then shows the link as it stands.
    if (url !== null) urls[key] = url;
  });
  return urls;
}
