// Images of an exported page embedded as data URLs, so the page shows them
// wherever it is opened: pasted images not yet saved from the page's pending
// images, local files through the asset protocol. Remote images stay remote.
import { convertFileSrc } from '../platform';
import { resolveImageSrc } from '../workspace/assets';
import { fetchAsDataUrl } from '../base';
import { decodeBasicEntities, escapeHtml } from './entities';

/** An `img` tag and, inside it, its double-quoted `src` value. */
const imageTag = /<img\b[^>]*>/gi;
const sourceAttribute = /(\ssrc=")([^"]*)"/i;
const notEmbedded = /^(?:data:|\/\/|https?:)/i;

function percentDecoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/**
 * The data URL of a pending image a source names: looked up as written,
 * then without a leading "./", then that percent-decoded; the first hit
 * wins. Undefined when none matches.
 */
export function findPendingImage(
  source: string,
  pendingImages: Readonly<Record<string, string>>,
): string | undefined {
  const withoutDot = source.startsWith('./') ? source.slice(2) : source;
  for (const key of [source, withoutDot, percentDecoded(withoutDot)]) {
    if (Object.hasOwn(pendingImages, key)) return pendingImages[key];
  }
  return undefined;
}

/**
 * A local image of a saved document as a data URL: the source resolved
 * against the document's folder, read through the asset protocol. Null when
 * it cannot be read (missing, not an image, refused).
 */
export function readLocalImageAsDataUrl(
  documentPath: string,
  source: string,
): Promise<string | null> {
  return fetchAsDataUrl(convertFileSrc(resolveImageSrc(documentPath, source)));
}

/**
 * The HTML with the `src` of each `img` (double-quoted, any letter case)
 * replaced by a data URL where one is found: from the pending images, else,
 * with a document path, from the local file. Sources that are data URLs,
 * protocol-relative or web addresses are left alone, and so is an image
 * that cannot be read. Character references in a source are decoded before
 * it is looked up ("R&#x26;D.png" is the file "R&D.png"). Local files are
 * read one after another in document order, each distinct one once (across
 * the calls that share `localReads`: a page embedded piece by piece); only
 * the `src` values change.
 */
export async function embedImagesInHtml(
  html: string,
  documentPath: string | null | undefined,
  pendingImages: Readonly<Record<string, string>> = {},
  localReads = new Map<string, string | null>(),
): Promise<string> {
  const parts: string[] = [];
  let last = 0;
  for (const tag of html.matchAll(imageTag)) {
    const attribute = sourceAttribute.exec(tag[0]);
    if (!attribute) continue;
    const source = decodeBasicEntities(attribute[2]);
    if (notEmbedded.test(source)) continue;
    let dataUrl = findPendingImage(source, pendingImages) ?? null;
    if (dataUrl === null && documentPath) {
      if (!localReads.has(source)) {
        localReads.set(source, await readLocalImageAsDataUrl(documentPath, source));
      }
      dataUrl = localReads.get(source) ?? null;
    }
    if (dataUrl === null) continue;
    const valueStart = tag.index + attribute.index + attribute[1].length;
    parts.push(html.slice(last, valueStart), escapeHtml(dataUrl));
    last = valueStart + attribute[2].length;
  }
  if (last === 0) return html;
  parts.push(html.slice(last));
  return parts.join('');
}
