// The value shapes of the page's commands: what their arguments and replies
// hold. The command map (./commandMap.generated.ts) names them per command;
// ./commands.ts exports them to the page.

/** One entry of a folder listing; folders come first, then by lower-cased name. */
export interface DirEntry {
  name: string;
  path: string;
  is_dir: boolean;
}

/** Encoding a document is read with and saved in (a WHATWG label, e.g. "UTF-16LE"). */
export interface TextEncoding {
  name: string;
  bom: boolean;
}

/** The reply of `read_text_file`. */
export interface TextFileContent {
  content: string;
  encoding: TextEncoding;
  /** The file's identity ("unix:DEV:INODE-HIGH:INODE-LOW", hexadecimal); null when unreadable. */
  fileIdentity: string | null;
}

/** An image read from the desktop clipboard: its MIME type and its bytes in base64. */
export interface ClipboardImage {
  mimeType: string;
  base64: string;
}

/** One match of `search_regex`; offsets count UTF-16 code units in `lineText`. */
export interface SearchMatch {
  line: number;
  lineText: string;
  matchStart: number;
  matchEnd: number;
}

/**
 * One batch of `search_workspace`, the JSON text of the files with matches
 * in list order: {"files": [{"path", "matches": [line, matchStart,
 * matchEnd, line, matchStart, matchEnd, ...], "lines": [lineText, ...]},
 * ...]}, three numbers a match, and the line texts of the file's first
 * matches: the search's first thousand, and a match in the name (whose
 * text is the name).
 */
export type WorkspaceSearchBatchText = string;

export interface WorkspaceSearchBatch {
  files: {
    path: string;
    matches: number[];
    lines: string[];
  }[];
}

/** What a search in files asks for; `recent` files are searched after the roots. */
export interface WorkspaceSearchRequest {
  roots: readonly string[];
  recent: readonly string[];
  query: string;
  filenameOnly: boolean;
  useRegex: boolean;
}

/** What a viewer window shows: a diagram or formula source, in a language and theme. */
export interface PreviewData {
  kind: string;
  source: string;
  locale: string;
  theme: string;
}

export interface AiModelsRequest {
  provider: string;
  protocol: string;
  baseUrl: string;
  apiKey?: string | null;
  requiresKey: boolean;
}

export interface AiGenerateRequest {
  provider: string;
  protocol: string;
  baseUrl: string;
  model: string;
  instruction: string;
  content: string;
  temperature?: number | null;
  maxTokens?: number | null;
  requiresKey: boolean;
}

/** One message of a generation's `onDelta` channel; either text may be empty. */
export interface AiDelta {
  text: string;
  reasoning: string;
}

/** The arguments of a command that takes none. */
export type NoArgs = Record<string, never>;

/** What the updater's check found: a version above the running one. */
export interface UpdateInfo {
  version: string;
  currentVersion: string;
  notes: string;
  date: string;
}

/** Progress of an update's download, in the order the shell sends it. */
export type UpdateDownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/**
 * A text of a session snapshot left out: unchanged since the backup last
 * written, the back end takes `field` of entry `tab` from entry `storedTab`
 * of the stored file (with `insert`, that text with UTF-16 units
 * [from, to) replaced by `insert`); equal to its neighbour, from field
 * `sameAs` of the same entry.
 */
export type ReusedSessionText =
  | {
      tab: number;
      field: 'content' | 'diskContent';
      storedTab: number;
      from?: number;
      to?: number;
      insert?: string;
    }
  | { tab: number; field: 'content' | 'diskContent'; sameAs: 'content' | 'diskContent' }
  /** The document's own file, read by the back end while its stamp is `fileStamp`. */
  | { tab: number; field: 'content' | 'diskContent'; fileStamp: string };

/** How far a running PDF export has come: the bytes of PDF written so far (0 while the page loads). */
export interface PdfExportProgress {
  written: number;
}

/** One diagram for `draw_diagrams`: the element id it is drawn under and its Mermaid source. */
export interface DiagramSource {
  id: string;
  source: string;
}

/** One drawing of `draw_diagrams` sent as it is made: the diagram's index, its SVG or null where Mermaid refused it. */
export interface DiagramDrawn {
  index: number;
  svg: string | null;
}

/** The Mermaid themes the program draws in. */
export type MermaidThemeName = 'default' | 'dark' | 'neutral';

/** The reply of `list_dir_head`: a folder listing's first entries and how many it holds in all. */
export interface DirListingHead {
  entries: DirEntry[];
  total: number;
}
