// Reading the session snapshot back and checking it before anything of it
// reaches the tabs. The session file is outside input: every field is
// checked, and only the fields of the format are taken over.
import { loadSessionBackup } from '../../platform';
import { isPendingImageKey } from '../assets';
import { isValidViewState } from '..';
import type { SessionEntry, SessionImage, SessionSnapshot } from './types';

export const invalidBackupMessage = 'Invalid session backup';
export const invalidDocumentMessage = 'Invalid session document';
export const invalidImageMessage = 'Invalid session image';

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const isBool = (value: unknown): value is boolean => typeof value === 'boolean';
const isText = (value: unknown): value is string => typeof value === 'string';

function isByteList(value: unknown): value is number[] {
  return (
    Array.isArray(value) &&
    value.every((b) => typeof b === 'number' && Number.isInteger(b) && b >= 0 && b <= 255)
  );
}

/**
 * A checked image, or null. Keys are accepted only in the form the page
 * creates (".vorlane-assets/" + a plain file name), since a save writes the
 * image at the document's folder joined with its key.
 */
function readImage(value: unknown): SessionImage | null {
  if (!isObject(value) || !isText(value.relPath) || !isText(value.mime)) return null;
  if (!isByteList(value.bytes) || !isPendingImageKey(value.relPath)) return null;
  return { relPath: value.relPath, bytes: value.bytes.slice(), mime: value.mime };
}

/** A checked entry (its bad images left out and reported), or null when the entry is invalid. */
function readEntry(value: unknown, report: (message: string) => void): SessionEntry | null {
  if (!isObject(value)) return null;
  const e = value;
  const valid =
    (e.path === null || isText(e.path)) &&
    isText(e.content) &&
    isText(e.diskContent) &&
    isBool(e.dirty) &&
    (e.mode === 'source' || e.mode === 'preview') &&
    isObject(e.encoding) &&
    isText(e.encoding.name) &&
    isBool(e.encoding.bom) &&
    isBool(e.externalDocument) &&
    isBool(e.documentEditable) &&
    isBool(e.sampleDocument) &&
    isBool(e.welcomeDismissed) &&
    Array.isArray(e.pendingImages);
  if (!valid) return null;
  const encoding = e.encoding as { name: string; bom: boolean };
  const images: SessionImage[] = [];
  for (const raw of e.pendingImages as unknown[]) {
    const image = readImage(raw);
    if (image) images.push(image);
    else report(invalidImageMessage);
  }
  const entry: SessionEntry = {
    path: e.path as string | null,
    content: e.content as string,
    diskContent: e.diskContent as string,
    dirty: e.dirty as boolean,
    mode: e.mode as SessionEntry['mode'],
    encoding: { name: encoding.name, bom: encoding.bom },
    externalDocument: e.externalDocument as boolean,
    documentEditable: e.documentEditable as boolean,
    sampleDocument: e.sampleDocument as boolean,
    welcomeDismissed: e.welcomeDismissed as boolean,
    pendingImages: images,
  };
  if (e.lineEnding === 'lf' || e.lineEnding === 'crlf') entry.lineEnding = e.lineEnding;
  if (isText(e.fileIdentity)) entry.fileIdentity = e.fileIdentity;
  if (isValidViewState(e.viewState)) {
    const v = e.viewState;
    entry.viewState = {
      anchor: v.anchor,
      head: v.head,
      scrollAnchor: v.scrollAnchor,
      scrollOffset: v.scrollOffset,
      scrollLeft: v.scrollLeft,
    };
  }
  return entry;
}

/**
 * Checks a loaded value. A snapshot whose `version` is not 1, whose `tabs`
 * is not a list or whose `activeIndex` is not an integer fails with
 * "Invalid session backup". An invalid entry is left out (reported as
 * "Invalid session document"), and so is an invalid image of a valid entry
 * ("Invalid session image"); the rest is restored. Each message is reported
 * once. `activeIndex` follows its entry; it points nowhere (-1) when that
 * entry was left out.
 */
export function validateSessionSnapshot(
  value: unknown,
  report: (message: string) => void = () => undefined,
): SessionSnapshot | null {
  if (value === null || value === undefined) return null;
  if (
    !isObject(value) ||
    value.version !== 1 ||
    !Array.isArray(value.tabs) ||
    typeof value.activeIndex !== 'number' ||
    !Number.isInteger(value.activeIndex)
  ) {
    throw new Error(invalidBackupMessage);
  }
  const reported = new Set<string>();
  const reportOnce = (message: string) => {
    if (reported.has(message)) return;
    reported.add(message);
    report(message);
  };
  const tabs: SessionEntry[] = [];
  let activeIndex = -1;
  (value.tabs as unknown[]).forEach((raw, index) => {
    const entry = readEntry(raw, reportOnce);
    if (entry === null) {
      reportOnce(invalidDocumentMessage);
      return;
    }
    if (index === value.activeIndex) activeIndex = tabs.length;
    tabs.push(entry);
  });
  const snapshot: SessionSnapshot = { version: 1, activeIndex, tabs };
  if (value.legacyUntitledCleaned === true) snapshot.legacyUntitledCleaned = true;
  return snapshot;
}

/**
 * Loads the stored snapshot (null when there is none) and checks it; see
 * `validateSessionSnapshot`. The back end's own failures (an unreadable or
 * damaged file) reject with its text.
 */
export async function loadSessionSnapshot(
  report?: (message: string) => void,
): Promise<SessionSnapshot | null> {
  return validateSessionSnapshot(await loadSessionBackup(), report);
}
