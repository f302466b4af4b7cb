// KaTeX's fonts inside the exported page: the page may load fonts only from
// data URLs, so each face is cut to its WOFF2 source and that file embedded.
// Fetched and encoded once per page life.
import { fetchAsDataUrl } from '../base';

/**
 * A `src` descriptor whose first source is a ".woff2" URL with the format
 * hint "woff2": group 1 is that first source; the rest, up to ";" or "}",
 * is dropped.
 */
const woff2First =
  /(src\s*:\s*url\(\s*(["']?)(?!data:)[^"')]*\.woff2\2\s*\)\s*format\(\s*(["'])woff2\3\s*\))[^;}]*/gi;

/** A URL reference, quoted or not; group 2 is the URL. */
const urlReference = /url\(\s*(["']?)([^"')]*)\1\s*\)/gi;

let inlined: Promise<string> | null = null;

/** The stylesheet with each face's `src` cut to its WOFF2 source where it starts with one. */
export function keepWoff2Sources(css: string): string {
  return css.replace(woff2First, '$1');
}

async function inline(css: string): Promise<string> {
  const cut = keepWoff2Sources(css);
  const urls = new Set<string>();
  for (const reference of cut.matchAll(urlReference)) {
    const url = reference[2].trim();
    if (url !== '' && !url.toLowerCase().startsWith('data:')) urls.add(url);
  }
  const list = Array.from(urls);
  const fetched = await Promise.all(list.map((url) => fetchAsDataUrl(url)));
  const dataUrls = new Map<string, string>();
  list.forEach((url, index) => {
    const dataUrl = fetched[index];
    if (dataUrl !== null) dataUrls.set(url, dataUrl);
  });
  return cut.replace(urlReference, (reference: string, quote: string, url: string) => {
    const dataUrl = dataUrls.get(url.trim());
    return dataUrl === undefined ? reference : `url(${quote}${dataUrl}${quote})`;
  });
}

/**
 * KaTeX's stylesheet with its fonts as data URLs: every face keeps only
 * its WOFF2 source (a first source that is a data URL already is left),
 * the distinct font URLs are fetched at once, and each is replaced by its
 * data URL; one that cannot be fetched keeps its URL, which the page's
 * policy then blocks, so formulas fall back to other fonts. The first
 * call's result is kept for the page's life: later calls get it whatever
 * they pass.
 */
export function inlineKatexFonts(css: string): Promise<string> {
  inlined ??= inline(css);
  return inlined;
}

/** Forgets the kept result (tests only). */
export function forgetInlinedKatexFonts(): void {
  inlined = null;
}
