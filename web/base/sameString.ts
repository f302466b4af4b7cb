// Equality of document-sized strings where the two are usually one and the
// same string (the text the editor reported, handed back by its owner).
//
// The script engine answers `===` between a string and itself from its
// identity in most of its tiers, but code running in its baseline tier (the
// effects and handlers that run once per keystroke typically are) compares
// a flattened string with itself character by character: about 2 ms for a
// 5 MB document, on every comparison. In the program, with a 5 MB document,
// each keystroke's comparisons copied and compared megabytes and brought
// collections while typing. `Object.is` checks identity first in every
// tier; for strings its answer is the same as `===`'s.

/** True when `a` and `b` hold the same characters; the same string is recognised without reading it. */
export function sameString(a: string, b: string): boolean {
  return a.length === b.length && Object.is(a, b);
}
