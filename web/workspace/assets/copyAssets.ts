// Stub: filled in below.
import type { AssetCopyResult } from './types';
export async function copyAssetsForNewPath(
  oldPath: string | null,
  newPath: string,
  text: string,
): Promise<AssetCopyResult> {
  void oldPath;
  void newPath;
  return { content: text, replacements: new Map(), rollback: async () => {} };
}
