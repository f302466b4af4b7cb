// Exact comparisons of a tab's draft with the texts it is checked against
// on every edit (the disk text, for the dirty state; the previous draft),
// answered from the tab's editor where it can. A draft is the editor's
// string, assembled from slices of an earlier one; comparing it with another
// string of the same length makes the script engine copy all of it into one
// piece first (10 MB for a 5 MB document, ~5 ms and a collection), which a
// keystroke that brings the draft back to its file's length would pay. The
// editor's text versions share every unchanged part of their trees, so it
// tells whether two are equal by walking down to where they differ. Each
// text the store keeps is noted with the editor's version of it while the
// editor holds it; a string is matched to its note only by being the same
// string (the engine answers that without reading it).
import { sameString } from '../base';
import type { TextVersion } from '../editor';
import { tabEditor } from './tabEditors';

/** The texts compared on every edit: the file's text and the last draft. */
export type TabTextRole = 'disk' | 'draft';

interface NotedText {
  text: string;
  version: TextVersion;
}

const notes = new Map<string, Partial<Record<TabTextRole, NotedText>>>();

/**
 * Notes `text` as the tab's text for `role`, with the version the tab's
 * editor holds now when its current text is `editorText` (by default `text`
 * itself: pass the draft when `text` is known to equal it). Without such an
 * editor the role's note is dropped.
 */
export function noteTabText(
  tabId: string,
  role: TabTextRole,
  text: string,
  editorText: string = text,
): void {
  const version = tabEditor(tabId)?.textVersion(editorText) ?? null;
  const tabNotes = notes.get(tabId) ?? {};
  if (version) tabNotes[role] = { text, version };
  else delete tabNotes[role];
  notes.set(tabId, tabNotes);
}

/**
 * Notes `text` as the tab's text for `role` with `version`, a version of it
 * taken from the tab's editor earlier (a save's text, taken when the save
 * started: the editor has moved on with the edits typed since).
 */
export function noteTabTextVersion(
  tabId: string,
  role: TabTextRole,
  text: string,
  version: TextVersion,
): void {
  const tabNotes = notes.get(tabId) ?? {};
  tabNotes[role] = { text, version };
  notes.set(tabId, tabNotes);
}

/** Drops what is noted for the tab (closed), or for one of its roles (the text changed). */
export function forgetTabText(tabId: string, role?: TabTextRole): void {
  if (role === undefined) notes.delete(tabId);
  else delete notes.get(tabId)?.[role];
}

/**
 * Whether `text` equals `known`, the tab's text for `role`, exactly. Texts
 * of different lengths differ; otherwise the editor answers when `known` is
 * the noted text and `text` its current text, and the strings are compared
 * when it cannot.
 */
export function sameTabText(
  tabId: string,
  role: TabTextRole,
  known: string,
  text: string,
): boolean {
  if (known.length !== text.length) return false;
  const noted = notes.get(tabId)?.[role];
  if (noted && sameString(noted.text, known)) {
    const same = tabEditor(tabId)?.sameTextAs(noted.version, text);
    if (same !== undefined) return same;
  }
  return sameString(known, text);
}
