// Stub: filled in below.
import type { PendingImageInput, PendingImageRecord } from './types';
export function addPendingImage(
  relPath: string,
  bytes: Uint8Array,
  mime: string,
  owner = '',
): string {
  void relPath;
  void bytes;
  void mime;
  void owner;
  return '';
}
export function pendingImageUrl(relPath: string): string | null {
  void relPath;
  return null;
}
export function discardPendingImages(owner?: string): void {
  void owner;
}
export function pendingImagesOf(owner?: string): PendingImageRecord[] {
  void owner;
  return [];
}
export function registerPendingImages(list: readonly PendingImageInput[], owner: string): void {
  void list;
  void owner;
}
export async function pendingImagesAsDataUrls(): Promise<Record<string, string>> {
  return {};
}
