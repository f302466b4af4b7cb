// Character references in serialised HTML back to text, for the few places
// the export reads values out of its own HTML text.

const reference = /&(?:(amp|lt|gt|quot);|#(?:([0-9]+)|[xX]([0-9a-fA-F]+));)/g;
const named: Readonly<Record<string, string>> = { amp: '&', lt: '<', gt: '>', quot: '"' };

function fromCodePoint(value: number, written: string): string {
  return value <= 0x10ffff ? String.fromCodePoint(value) : written;
}

/**
 * Decodes "&amp;", "&lt;", "&gt;", "&quot;" and numeric references
 * (decimal or hexadecimal, as the serialiser writes "&#x26;" and "&#x3C;")
 * in one pass, so a decoded "&" never starts another reference. Other
 * named references and numbers past U+10FFFF stay as written.
 */
export function decodeBasicEntities(text: string): string {
  if (!text.includes('&')) return text;
  return text.replace(
    reference,
    (written, name: string | undefined, decimal: string | undefined, hex: string | undefined) => {
      if (name !== undefined) return named[name];
      if (decimal !== undefined) return fromCodePoint(Number.parseInt(decimal, 10), written);
      return fromCodePoint(Number.parseInt(hex ?? '', 16), written);
    },
  );
}

/** Escapes a text for a double-quoted attribute value or element content. */
export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}
