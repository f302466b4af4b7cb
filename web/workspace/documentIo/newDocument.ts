// New documents: their initial text (optionally a front-matter block) and
// the "new file" command.
import { getMetadataAuthor, getMetadataTitle, getNewDocumentMetadata } from '../../base/settings';
import { useDocumentStore } from '..';
import { documentAppHost } from './appHost';
import { clearLastFile } from './lastFile';
import { raiseNavigationSeq } from './navigationSeq';
import { notify } from './notify';

/**
 * A front-matter block: "---", one "key: value" line per entry in the given
 * order, "---", each line ending in a line break.
 */
export function createFrontMatter(entries: ReadonlyArray<readonly [string, string]>): string {
  const lines = entries.map(([key, value]) => `${key}: ${value}`);
  return `---\n${lines.join('\n')}\n---\n`;
}

/** The local date as "YYYY-MM-DD". */
export function localDateText(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${String(date.getFullYear()).padStart(4, '0')}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/**
 * The initial text of a new document: empty, or with `newDocumentMetadata`
 * on a front matter with title, author (from their preferences) and today's
 * local date.
 */
export function newDocumentText(now: Date = new Date()): string {
  if (!getNewDocumentMetadata()) return '';
  return createFrontMatter([
    ['title', getMetadataTitle()],
    ['author', getMetadataAuthor()],
    ['date', localDateText(now)],
  ]);
}

/** Opens a new untitled tab (dirty when it starts with front matter). */
export function handleNewFile(): void {
  raiseNavigationSeq();
  clearLastFile();
  useDocumentStore.getState().newTab(newDocumentText());
  documentAppHost().setWindowTitle(null);
  notify('toast.newDocument');
}
