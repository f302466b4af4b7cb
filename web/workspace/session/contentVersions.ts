// The editor's versions of the texts in backup entries. A draft's text is
// the editor's own string, assembled from pieces of an earlier one; reading
// it character by character (to find where it changed since the last
// backup) makes the script engine copy the whole text, megabytes each
// backup. The editor can tell the change from its own text trees instead,
// so each entry notes the version its text had in the tab's editor, and the
// next backup asks the editor what changed since.
import type { TextChange, TextVersion } from '../../editor';
import { tabEditor } from '..';
import { textChangeMinLength } from './textChange';
import type { SessionEntry } from './types';

const versions = new WeakMap<SessionEntry, { tabId: string; version: TextVersion }>();

/** Notes the version of `entry.content` in the editor of tab `tabId`, when it is that editor's text. */
export function noteContentVersion(entry: SessionEntry, tabId: string): void {
  const version = tabEditor(tabId)?.textVersion(entry.content);
  if (version) versions.set(entry, { tabId, version });
}

/**
 * How `entry.content` differs from `stored.content` as the tab's editor
 * sees it: an empty change when equal; null when the text is better sent
 * whole (a short text, or a change over half of it); undefined when the
 * editor cannot tell (no version noted for either, another tab, or the
 * editor no longer holds the text), leaving the texts to be compared.
 */
export function contentChangeSince(
  stored: SessionEntry,
  entry: SessionEntry,
): TextChange | null | undefined {
  const before = versions.get(stored);
  const after = versions.get(entry);
  if (!before || !after || before.tabId !== after.tabId) return undefined;
  const change = tabEditor(after.tabId)?.changeSince(before.version, entry.content);
  if (!change) return undefined;
  if (change.from === change.to && change.insert === '') return change;
  const { length } = entry.content;
  if (length < textChangeMinLength || stored.content.length < textChangeMinLength) return null;
  return change.insert.length * 2 > length ? null : change;
}
