// Character references ("&amp;", "&#169;"): drawn as the character they
// stand for; one not known here stays as written.
import { TextWidget } from '../widgets';
import type { Construct } from './construct';

const entityNames: Record<string, string> = {
  amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0', copy: '©', reg: '®',
  trade: '™', hellip: '…', mdash: '—', ndash: '–', laquo: '«', raquo: '»', times: '×',
  divide: '÷', deg: '°', plusmn: '±', middot: '·', para: '¶', sect: '§', euro: '€',
}; // prettier-ignore

/** The character an entity stands for, or null when it is not known here. */
export function decodeEntity(entity: string): string | null {
  const numeric = /^&#(x[0-9a-f]+|\d+);$/i.exec(entity);
  if (numeric) {
    const code =
      numeric[1][0].toLowerCase() === 'x' ? parseInt(numeric[1].slice(1), 16) : Number(numeric[1]);
    if (!Number.isFinite(code) || code <= 0 || code > 0x10ffff) return null;
    return String.fromCodePoint(code);
  }
  const named = /^&([a-z]+);$/i.exec(entity);
  return named ? (entityNames[named[1]] ?? null) : null;
}

export const entity: Construct = {
  nodes: ['Entity'],
  decorate(node, context) {
    const text = decodeEntity(context.doc.sliceString(node.from, node.to));
    if (text !== null)
      context.inlineWidget(
        node.from,
        node.to,
        new TextWidget(node.from, node.to, text, 'md-entity'),
      );
    return false;
  },
};
