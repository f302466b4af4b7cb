// Stub: filled in below.
import type { AssetReference } from './types';
export function findAssetReferences(text: string): AssetReference[] {
  void text;
  return [];
}
export function replaceLinks(text: string, replacements: ReadonlyMap<string, string>): string {
  void replacements;
  return text;
}
