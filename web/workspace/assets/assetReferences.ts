// Asset references of a document's text and the rewriting of their links.
import { assetLinkFileName } from './assetLink';
import { scanImageLinks } from './linkScanner';
import type { AssetReference } from './types';

/**
 * The asset references of a text, one per distinct source (as written), in
 * order of first appearance: inline images, reference definitions used by
 * an image, and img tags, keeping only sources that point into the asset
 * folder (see `assetLinkFileName`).
 */
export function findAssetReferences(text: string): AssetReference[] {
  const references: AssetReference[] = [];
  const seen = new Set<string>();
  for (const site of scanImageLinks(text)) {
    if (seen.has(site.source)) continue;
    seen.add(site.source);
    const fileName = assetLinkFileName(site.source);
    if (fileName !== null) references.push({ source: site.source, fileName });
  }
  return references;
}

/**
 * Rewrites image link destinations (inline, reference definitions used by
 * images, img src) whose source equals an old source to its new source, in
 * one pass over the text: a new source is never rewritten again, and the
 * same characters in prose, code or longer names stay as they are. When a
 * source is listed twice the first pair counts.
 */
export function replaceLinks(
  text: string,
  replacements: ReadonlyMap<string, string> | Iterable<readonly [string, string]>,
): string {
  const table = new Map<string, string>();
  for (const [from, to] of replacements) if (!table.has(from)) table.set(from, to);
  if (table.size === 0) return text;
  let result = '';
  let last = 0;
  let changed = false;
  for (const site of scanImageLinks(text)) {
    const replacement = table.get(site.source);
    if (replacement === undefined || site.start < last) continue;
    result += text.slice(last, site.start) + replacement;
    last = site.end;
    changed = true;
  }
  return changed ? result + text.slice(last) : text;
}
