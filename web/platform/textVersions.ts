// The long texts the page last read from or saved to each document, by the
// version name the back end keeps their hash under.
//
// A save sends the text it expects on disk, so the back end can refuse to
// overwrite another program's change. For a document of many megabytes
// that is a second copy across the bridge on every save; when the expected
// text is the one read or saved last, the save names its version instead
// and the back end compares hashes. A version the back end no longer keeps
// answers "text_version_unknown", and the save sends the text after all.

/**
 * From this many UTF-16 code units on a text is named by a version: such a
 * text has at least as many UTF-8 bytes, and the back end keeps versions of
 * texts from 1 MiB on. Shorter texts cost less to send than to hash.
 */
export const versionedTextLength = 1 << 20;

/** How many documents' texts are kept (each is the open tab's own string). */
const keptDocuments = 4;

const kept = new Map<string, { text: string; version: string }>();
const pagePart = Math.random().toString(36).slice(2);
let lastVersion = 0;

/** A version name no other text of this or another page has. */
export function newTextVersion(): string {
  lastVersion += 1;
  return `${pagePart}-${Date.now().toString(36)}-${lastVersion}`;
}

/**
 * Notes that `path` holds `text`, named `version` in the back end (none: a
 * short text, kept by no version). The oldest document goes past
 * `keptDocuments`.
 */
export function noteDiskText(path: string, text: string, version: string | undefined): void {
  kept.delete(path);
  if (version === undefined || text.length < versionedTextLength) return;
  kept.set(path, { text, version });
  for (const oldest of kept.keys()) {
    if (kept.size <= keptDocuments) break;
    kept.delete(oldest);
  }
}

/** The version of `text` when it is what `path` was last noted to hold. */
export function diskTextVersion(path: string, text: string): string | undefined {
  const entry = kept.get(path);
  // Object.is looks at identity first: the tab's text is the noted string.
  return entry && Object.is(entry.text, text) ? entry.version : undefined;
}

/** Forgets every noted text (tests). */
export function forgetDiskTexts(): void {
  kept.clear();
}
