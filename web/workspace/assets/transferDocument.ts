// Stub: filled in below.
import type { TransferConflict, TransferMode } from './types';
export async function transferDocument(
  source: string,
  targetFolder: string,
  mode: TransferMode,
  conflict?: TransferConflict,
): Promise<string> {
  void targetFolder;
  void mode;
  void conflict;
  return source;
}
export async function deleteDocument(path: string): Promise<void> {
  void path;
}
