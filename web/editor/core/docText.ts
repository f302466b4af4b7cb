// The string form of a document version, computed once per version and
// shared by everything that needs the whole text (the change report, the
// preview pass, link following), so large documents are joined only once
// per edit.
import type { Text } from '@codemirror/state';

const cache = new WeakMap<Text, string>();

/** The document's text joined with "\n", cached against the (immutable) document version. */
export function docText(doc: Text): string {
  let text = cache.get(doc);
  if (text === undefined) {
    text = doc.toString();
    cache.set(doc, text);
  }
  return text;
}
