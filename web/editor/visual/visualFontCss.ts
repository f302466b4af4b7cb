// The web fonts an image copy of a drawing embeds, built once per page.
//
// The image is drawn from an SVG that can load nothing, so every font face
// goes in as a data URL. html-to-image can build that text itself, but its
// WOFF2 filter (1.11.13) keeps a global regular expression's position
// between rules and so drops the `src` of every other face: KaTeX's regular
// faces vanish and formulas come out in a bold fallback. Here each face
// keeps its WOFF2 source, fetched once; a face without one is left out.
import { fetchAsDataUrl } from '../../base';

/** One `@font-face` rule as the page holds it, and the URL its sources are relative to. */
export interface FontFaceSource {
  cssText: string;
  baseUrl: string;
}

/** The first `url(...)` of a `src` descriptor that names a .woff2 file; group 2 is the URL. */
const woff2Url = /url\(\s*(["']?)([^"')]*?\.woff2(?:[?#][^"')]*)?)\1\s*\)/i;
/** The `src` descriptor of a rule, up to its end. */
const srcDescriptor = /(^|[{;\s])src\s*:[^;}]*/i;

/**
 * The font CSS for `faces`: each rule with a WOFF2 source keeps its other
 * descriptors and gets `src: url(DATA) format("woff2")`, that file fetched
 * by `toDataUrl` (each distinct URL once); a rule without a WOFF2 source or
 * whose file cannot be fetched is left out.
 */
export async function buildWoff2FontCss(
  faces: readonly FontFaceSource[],
  toDataUrl: (url: string) => Promise<string | null>,
): Promise<string> {
  const fetched = new Map<string, Promise<string | null>>();
  const rules = await Promise.all(
    faces.map(async ({ cssText, baseUrl }) => {
      const src = srcDescriptor.exec(cssText);
      const found = src ? woff2Url.exec(src[0]) : null;
      if (!src || !found) return null;
      let url: string;
      try {
        url = new URL(found[2], baseUrl).href;
      } catch {
        return null;
      }
      if (!fetched.has(url)) fetched.set(url, toDataUrl(url));
      const dataUrl = await fetched.get(url);
      if (!dataUrl) return null;
      return cssText.replace(
        srcDescriptor,
        (_whole, before: string) => `${before}src: url("${dataUrl}") format("woff2")`,
      );
    }),
  );
  return rules.filter((rule): rule is string => rule !== null).join('\n');
}

/** The `@font-face` rules of the page's style sheets (sheets it may not read are skipped). */
export function pageFontFaces(doc: Document = document): FontFaceSource[] {
  const faces: FontFaceSource[] = [];
  for (const sheet of Array.from(doc.styleSheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    const baseUrl = sheet.href ?? doc.baseURI;
    collectFaces(rules, baseUrl, faces);
  }
  return faces;
}

function collectFaces(rules: CSSRuleList, baseUrl: string, faces: FontFaceSource[]): void {
  for (const rule of Array.from(rules)) {
    if (rule.cssText.startsWith('@font-face')) {
      faces.push({ cssText: rule.cssText, baseUrl });
    } else if ('cssRules' in rule && (rule as CSSGroupingRule).cssRules) {
      collectFaces((rule as CSSGroupingRule).cssRules, baseUrl, faces);
    }
  }
}

let built: Promise<string> | null = null;

/**
 * The page's font CSS for image copies, built on the first call from the
 * faces the page has then and kept for the page's life: later copies reuse
 * it instead of fetching and encoding the fonts again.
 */
export function visualFontEmbedCss(): Promise<string> {
  built ??= buildWoff2FontCss(pageFontFaces(), fetchAsDataUrl);
  return built;
}

/** Forgets the built CSS (tests only). */
export function forgetVisualFontCss(): void {
  built = null;
}
