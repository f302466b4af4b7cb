// The string form of a document version, computed at most once per version
// and shared by everything that needs the whole text (the change report, the
// preview pass, link following). Joining a large document's lines costs tens
// of milliseconds, so edits only note how a version came from an earlier one
// whose string is known, and the string is derived on first use: slices of
// that earlier string around the changed ranges, concatenated. Engines keep
// such slices and concatenations as views on the earlier string, so a typed
// character neither joins nor copies the document; a chain keeps deriving
// from the same base until its edits spread over too many places.
import type { ChangeSet, Text } from '@codemirror/state';

const strings = new WeakMap<Text, string>();
const derivations = new WeakMap<Text, { base: Text; changes: ChangeSet }>();

/** Past this many changed ranges a chain starts over from its newest string. */
const maxDerivedRanges = 32;

function changedRanges(changes: ChangeSet): number {
  let count = 0;
  changes.iterChangedRanges(() => {
    count += 1;
  });
  return count;
}

function applyChanges(base: string, changes: ChangeSet): string {
  let text = '';
  let position = 0;
  changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    text += base.slice(position, fromA) + inserted.toString();
    position = toA;
  });
  return text + base.slice(position);
}

/** The document's text joined with "\n", cached against the (immutable) document version. */
export function docText(doc: Text): string {
  let text = strings.get(doc);
  if (text !== undefined) return text;
  const derivation = derivations.get(doc);
  const base = derivation && strings.get(derivation.base);
  if (derivation && base !== undefined) {
    text = applyChanges(base, derivation.changes);
    // Keep deriving later versions from the same base while the edits stay few.
    if (changedRanges(derivation.changes) > maxDerivedRanges) derivations.delete(doc);
  } else {
    text = doc.toString();
    derivations.delete(doc);
  }
  strings.set(doc, text);
  return text;
}

/**
 * Notes that `after` is `before` with `changes` applied, so that its string
 * can later be derived instead of joined. Chains of versions compose their
 * changes onto the base of the chain.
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
