// The string form of a document version, computed at most once per version
// and shared by everything that needs the whole text (the change report, the
// preview pass, link following). Joining a large document's lines costs tens
// of milliseconds, so edits only note how a version came from an earlier one
// whose string is known; the string is then derived on first use from that
// string and the composed changes: a few slices and one join.
import type { ChangeSet, Text } from '@codemirror/state';

const strings = new WeakMap<Text, string>();
const derivations = new WeakMap<Text, { base: Text; changes: ChangeSet }>();

function applyChanges(base: string, changes: ChangeSet): string {
  const pieces: string[] = [];
  let position = 0;
  changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    pieces.push(base.slice(position, fromA), inserted.toString());
    position = toA;
  });
  pieces.push(base.slice(position));
  return pieces.join('');
}

/** The document's text joined with "\n", cached against the (immutable) document version. */
export function docText(doc: Text): string {
  let text = strings.get(doc);
  if (text !== undefined) return text;
  const derivation = derivations.get(doc);
  const base = derivation && strings.get(derivation.base);
  text = base !== undefined ? applyChanges(base, derivation!.changes) : doc.toString();
  strings.set(doc, text);
  derivations.delete(doc);
  return text;
}

/**
 * Notes that `after` is `before` with `changes` applied, so that its string
 * can later be derived instead of joined. Chains of unread versions compose
 * their changes onto the last version whose string is known.
 */
export function noteDocChange(before: Text, after: Text, changes: ChangeSet): void {
  if (strings.has(after) || derivations.has(after)) return;
  const earlier = derivations.get(before);
  if (earlier)
    derivations.set(after, { base: earlier.base, changes: earlier.changes.compose(changes) });
  else if (strings.has(before)) derivations.set(after, { base: before, changes });
}

/** Records a known string for a document version (when it is exactly the document's text). */
export function seedDocText(doc: Text, text: string): void {
  if (!strings.has(doc) && doc.length === text.length && text.indexOf('\r') === -1) {
    strings.set(doc, text);
  }
}
