// Stub: filled in below.
import type { WrittenImage } from './types';
export async function writePendingImages(
  documentPath: string,
  text: string,
  owner = '',
): Promise<WrittenImage[]> {
  void documentPath;
  void text;
  void owner;
  return [];
}
export async function removeWrittenImages(records: readonly WrittenImage[]): Promise<void> {
  void records;
}
export function releaseWrittenImages(records: readonly WrittenImage[]): void {
  void records;
}
