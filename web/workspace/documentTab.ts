// The page's record of one open document and how fresh records are made.
import type { LineEnding } from '../base';
import type { EditorMode } from '../base/settings';
import type { TextEncoding } from '../platform';
import type { DocumentViewState } from '../editor';

export type { EditorMode, TextEncoding };
export type ExternalStatus = 'conflict' | 'unavailable';

export interface DocumentTab {
  /** "doc-" + page-wide counter + "-" + creation time in ms; never reused. */
  id: string;
  /** Absolute path, or null for an untitled document. */
  path: string | null;
  /** The text as edited (line feeds only when `lineEnding` is "crlf"). */
  content: string;
  /** The text last read from or written to the file, in the same form as `content`. */
  diskContent: string;
  dirty: boolean;
  mode: EditorMode;
  encoding: TextEncoding;
  /**
   * Line-ending style of the file: "crlf" when every line break on disk is
   * CRLF (the tab then holds LF text and saving writes CRLF back), else "lf".
   */
  lineEnding: LineEnding;
  /** Raised on every reload from disk; the editor is keyed by id and revision. */
  revision: number;
  externalDocument: boolean;
  documentEditable: boolean;
  sampleDocument: boolean;
  /** False only for the blank tab on which the welcome page shows. */
  welcomeDismissed: boolean;
  fileIdentity?: string | null;
  /**
   * The file's stamp (`fileStamp`) taken before `diskContent` was read from
   * it; absent when unknown. While the file's stamp stays the same it still
   * holds `diskContent`, so the external-change check need not read it.
   */
  diskStamp?: string;
  viewState?: DocumentViewState;
  externalStatus?: ExternalStatus;
}

export const defaultEncoding: Readonly<TextEncoding> = Object.freeze({ name: 'UTF-8', bom: false });

/** The store's own copy of an encoding: only `name` and `bom`. */
export function copyEncoding(encoding: TextEncoding | undefined): TextEncoding {
  const source = encoding ?? defaultEncoding;
  return { name: source.name, bom: source.bom };
}

let tabCounter = 0;

/** A fresh tab id; the counter makes ids unique even within one millisecond. */
export function nextTabId(): string {
  tabCounter += 1;
  return `doc-${tabCounter}-${Date.now()}`;
}

/** A new untitled, empty, editable tab with the given mode and a fresh id. */
export function createDefaultTab(mode: EditorMode): DocumentTab {
  return {
    id: nextTabId(),
    path: null,
    content: '',
    diskContent: '',
    dirty: false,
    mode,
    encoding: copyEncoding(undefined),
    lineEnding: 'lf',
    revision: 0,
    externalDocument: false,
    documentEditable: true,
    sampleDocument: false,
    welcomeDismissed: false,
  };
}

/** A blank tab stands for an empty window and gives way to the next opened document. */
export function isBlankTab(tab: DocumentTab): boolean {
  return tab.path === null && tab.content === '' && !tab.welcomeDismissed;
}
