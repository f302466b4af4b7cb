// Markup text that the export keeps a while (KaTeX's per formula, the
// highlighter's per code block, until the page is written) in one piece.
// Both libraries build their markup by concatenation, and a script engine
// keeps such a result as a rope of every small string it was made of,
// several times the text's own size, until something reads the text
// through: on a 5 MB document that held 80 MB more than the texts.

/** The last character read: kept where a compiler cannot prove it unused and drop the read. */
export let lastCharacterRead = 0;

/** `text`, resolved into one piece by reading a character of it. */
export function inOnePiece(text: string): string {
  lastCharacterRead = text.charCodeAt(0);
  return text;
}
