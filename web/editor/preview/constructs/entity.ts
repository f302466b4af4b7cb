// Character references ("&amp;", "&AElig;", "&#169;", "&#x2665;"): drawn as
// the character they stand for, as CommonMark decodes them; a name HTML
// does not know ("&nope;") stays as written.
import { decodeNamedCharacterReference } from 'decode-named-character-reference';
import { TextWidget } from '../widgets';
import type { Construct } from './construct';

const replacementCharacter = '\ufffd';

/**
 * The character a numeric reference's code stands for: U+FFFD for U+0000
 * (a NUL drawn in a line is a hazard), a surrogate half, or a code past
 * Unicode's last.
 */
function numericCharacter(code: number): string {
  if (code === 0 || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
    return replacementCharacter;
  return String.fromCodePoint(code);
}

/**
 * The character (or two, for a few names) an entity stands for, or null
 * when it is no character reference: an unknown name, or a number of more
 * than seven decimal or six hexadecimal digits.
 */
export function decodeEntity(entity: string): string | null {
  const decimal = /^&#(\d{1,7});$/.exec(entity);
  if (decimal) return numericCharacter(Number(decimal[1]));
  const hexadecimal = /^&#[xX]([0-9a-fA-F]{1,6});$/.exec(entity);
  if (hexadecimal) return numericCharacter(parseInt(hexadecimal[1], 16));
  const named = /^&([A-Za-z][A-Za-z0-9]*);$/.exec(entity);
  if (!named) return null;
  return decodeNamedCharacterReference(named[1]) || null;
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
