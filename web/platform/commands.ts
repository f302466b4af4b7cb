// The typed command map: every command the page may call, with its
// arguments and its reply, and one wrapper per command. The program's own
// commands (src/core/command_table.cc; a test holds `commandNames` equal to
// that table) come first, then the shell's "plugin:" commands, whose
// wrappers live beside their kind (window.ts, dialog.ts, clipboard.ts,
// opener.ts, app.ts). Every wrapper rejects with a `CommandError` only.
import type { BridgeChannel } from './bridge';
import { Channel, invoke, listen, type UnlistenFn } from './core';

export { CommandError, isCommandError } from './commandError';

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

type NoArgs = Record<string, never>;

/** The program's commands: arguments and reply of each. */
export interface ProgramCommands {
  list_dir: { args: { path: string }; reply: DirEntry[] };
  read_file: { args: { path: string }; reply: string };
  write_file: { args: { path: string; content: string }; reply: null };
  write_binary: { args: { path: string; data: number[] }; reply: null };
  read_text_file: { args: { path: string }; reply: TextFileContent };
  write_text_file: {
    args: { path: string; content: string; encoding: TextEncoding; expectedContent?: string };
    reply: string | null;
  };
  find_renamed_file: { args: { path: string; identity: string }; reply: string | null };
  file_stamp: { args: { path: string }; reply: string | null };
  is_directory: { args: { path: string }; reply: boolean };
  create_dir: { args: { parentDir: string; name: string }; reply: null };
  create_file: { args: { parentDir: string; name: string; content: string }; reply: null };
  rename_path: { args: { oldPath: string; newName: string }; reply: null };
  remove_path: { args: { path: string }; reply: null };
  copy_file_to_dir: { args: { src: string; destDir: string }; reply: string };
  move_file_to_dir: { args: { src: string; destDir: string }; reply: string };
  copy_file_to_dir_strict: { args: { src: string; destDir: string }; reply: string };
  copy_file_to_dir_overwrite: { args: { src: string; destDir: string }; reply: string };
  search_regex: {
    args: { name: string; text: string; query: string; filenameOnly: boolean };
    reply: SearchMatch[];
  };
  search_workspace: {
    args: WorkspaceSearchRequest & {
      searchId: string;
      onMatches: BridgeChannel<WorkspaceSearchBatchText>;
    };
    reply: { fileCount: number };
  };
  cancel_workspace_search: { args: { searchId: string }; reply: null };
  watch_file: { args: { paths: string[] }; reply: null };
  unwatch_file: { args: NoArgs; reply: null };
  watch_dirs: { args: { paths: string[] }; reply: null };
  unwatch_dir: { args: NoArgs; reply: null };
  /** The stored snapshot as written (the page validates it), or null when there is none. */
  load_session_backup: { args: NoArgs; reply: unknown };
  save_session_backup: { args: { snapshot: unknown; reuse?: ReusedSessionText[] }; reply: null };
  get_startup_file: { args: NoArgs; reply: string | null };
  /** The settings object as stored (an empty object when there is none). */
  load_app_settings: { args: NoArgs; reply: unknown };
  save_app_settings: { args: { settings: Record<string, unknown> }; reply: null };
  supports_in_app_update: { args: NoArgs; reply: boolean };
  configure_markdown_default_app: { args: NoArgs; reply: string };
  open_visual_preview: { args: { data: PreviewData }; reply: null };
  get_visual_preview: { args: NoArgs; reply: PreviewData };
  set_ai_api_key: { args: { provider: string; apiKey: string }; reply: null };
  has_ai_api_key: { args: { provider: string }; reply: boolean };
  list_ai_models: { args: { request: AiModelsRequest }; reply: string[] };
  generate_ai_text: {
    args: { request: AiGenerateRequest; requestId: string; onDelta: BridgeChannel<AiDelta> };
    reply: string;
  };
  cancel_ai_request: { args: { requestId: string }; reply: null };
  export_pdf: {
    args: { path: string; html: string; onProgress?: BridgeChannel<PdfExportProgress> };
    reply: null;
  };
}

export type CommandName = keyof ProgramCommands;

// A record, so that a name missing from the map or not in it fails to compile.
const inTable: Record<CommandName, true> = {
  list_dir: true,
  read_file: true,
  write_file: true,
  write_binary: true,
  read_text_file: true,
  write_text_file: true,
  find_renamed_file: true,
  file_stamp: true,
  is_directory: true,
  create_dir: true,
  create_file: true,
  rename_path: true,
  remove_path: true,
  copy_file_to_dir: true,
  move_file_to_dir: true,
  copy_file_to_dir_strict: true,
  copy_file_to_dir_overwrite: true,
  search_regex: true,
  search_workspace: true,
  cancel_workspace_search: true,
  watch_file: true,
  unwatch_file: true,
  watch_dirs: true,
  unwatch_dir: true,
  load_session_backup: true,
  save_session_backup: true,
  get_startup_file: true,
  load_app_settings: true,
  save_app_settings: true,
  supports_in_app_update: true,
  configure_markdown_default_app: true,
  open_visual_preview: true,
  get_visual_preview: true,
  set_ai_api_key: true,
  has_ai_api_key: true,
  list_ai_models: true,
  generate_ai_text: true,
  cancel_ai_request: true,
  export_pdf: true,
};

/** The program's command names, in the back end's table order. */
export const commandNames = Object.keys(inTable) as readonly CommandName[];

/** The shell's "plugin:" commands the page uses: arguments and reply of each. */
export interface PluginCommands {
  'plugin:window|minimize': { args: NoArgs; reply: null };
  'plugin:window|toggle_maximize': { args: NoArgs; reply: null };
  'plugin:window|close': { args: NoArgs; reply: null };
  'plugin:window|destroy': { args: NoArgs; reply: null };
  'plugin:window|start_dragging': { args: NoArgs; reply: null };
  'plugin:window|is_maximized': { args: NoArgs; reply: boolean };
  'plugin:window|is_fullscreen': { args: NoArgs; reply: boolean };
  'plugin:window|set_fullscreen': { args: { value: boolean }; reply: null };
  'plugin:window|set_title': { args: { value: string }; reply: null };
  'plugin:window|scale_factor': { args: NoArgs; reply: number };
  'plugin:app|version': { args: NoArgs; reply: string };
  'plugin:os|locale': { args: NoArgs; reply: string | null };
  'plugin:opener|open_url': { args: { url: string; with?: string }; reply: null };
  'plugin:opener|reveal_item_in_dir': { args: { paths: string[] }; reply: null };
  'plugin:dialog|open': { args: { options: object }; reply: string | string[] | null };
  'plugin:dialog|save': { args: { options: object }; reply: string | null };
  'plugin:dialog|message': {
    args: { message: string; title?: string; kind?: string; okLabel?: string };
    reply: null;
  };
  'plugin:clipboard-manager|read_text': { args: NoArgs; reply: string };
  'plugin:clipboard-manager|write_text': { args: { text: string }; reply: null };
  'plugin:clipboard-manager|read_image': { args: NoArgs; reply: ClipboardImage | null };
  'plugin:updater|check': { args: { timeout?: number }; reply: UpdateInfo | null };
  'plugin:updater|schedule_checks': {
    args: { firstDelay: number | null; interval: number | null; timeout: number };
    reply: null;
  };
  'plugin:updater|download_and_install': {
    args: { onEvent: BridgeChannel<UpdateDownloadEvent> };
    reply: null;
  };
  'plugin:process|restart': { args: NoArgs; reply: null };
  'plugin:autostart|enable': { args: NoArgs; reply: null };
  'plugin:autostart|disable': { args: NoArgs; reply: null };
  'plugin:autostart|is_enabled': { args: NoArgs; reply: boolean };
}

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

/** An update the check found, kept by the shell until it is installed. */
export interface PendingUpdate extends UpdateInfo {
  /**
   * Downloads, verifies and puts the new program in place, reporting
   * progress to `onEvent`; resolves once it is in place.
   */
  downloadAndInstall(onEvent: (event: UpdateDownloadEvent) => void): Promise<void>;
}

type AllCommands = ProgramCommands & PluginCommands;
type ArgsOf<K extends keyof AllCommands> = AllCommands[K]['args'];
type ReplyOf<K extends keyof AllCommands> = AllCommands[K]['reply'];

/**
 * Calls a command of the map with its arguments (optional when it takes
 * none); resolves with its reply, rejects with a `CommandError`.
 */
export function callCommand<K extends keyof AllCommands>(
  command: K,
  ...args: NoArgs extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>]
): Promise<ReplyOf<K>> {
  return invoke<ReplyOf<K>>(command, (args[0] ?? {}) as Record<string, unknown>);
}

/** Calls a command whose reply is null; resolves with nothing. */
async function callVoid<K extends keyof AllCommands>(
  command: K,
  ...args: NoArgs extends ArgsOf<K> ? [args?: ArgsOf<K>] : [args: ArgsOf<K>]
): Promise<void> {
  await callCommand(command, ...args);
}

// Files and folders.

export function listDir(path: string): Promise<DirEntry[]> {
  return callCommand('list_dir', { path });
}

/** The text of any file (decoded like a document), without encoding or identity. */
export function readFile(path: string): Promise<string> {
  return callCommand('read_file', { path });
}

/** Writes UTF-8 text through a temporary file (exports, new text files). */
export function writeFile(path: string, content: string): Promise<void> {
  return callVoid('write_file', { path, content });
}

/** Creates a new binary file; fails with "file_exists" when one is there. */
export function writeBinary(path: string, data: Uint8Array | readonly number[]): Promise<void> {
  return callVoid('write_binary', { path, data: Array.from(data) });
}

/** Reads a document with its encoding and identity; "file_not_found" when it is gone. */
export function readTextFile(path: string): Promise<TextFileContent> {
  return callCommand('read_text_file', { path });
}

/**
 * Saves a document in its encoding, in place. With `expectedContent` the
 * back end refuses when the file is gone ("file_not_found") or holds other
 * text ("file_changed"). Resolves with the file identity or null.
 */
export function writeTextFile(
  path: string,
  content: string,
  encoding: TextEncoding,
  expectedContent?: string,
): Promise<string | null> {
  const args: ProgramCommands['write_text_file']['args'] = {
    path,
    content,
    encoding: { name: encoding.name, bom: encoding.bom },
  };
  if (expectedContent !== undefined) args.expectedContent = expectedContent;
  return callCommand('write_text_file', args);
}

/** The current path of a renamed file with this identity in the old path's folder, or null. */
export function findRenamedFile(path: string, identity: string): Promise<string | null> {
  return callCommand('find_renamed_file', { path, identity });
}

/**
 * The file's stamp (identity, size and times): equal stamps mean the file
 * was not touched in between. Null when the file changed too recently for
 * its times to vouch for its content; rejects like `read_text_file` for a
 * missing or special file.
 */
export function fileStamp(path: string): Promise<string | null> {
  return callCommand('file_stamp', { path });
}

export function isDirectory(path: string): Promise<boolean> {
  return callCommand('is_directory', { path });
}

export function createDir(parentDir: string, name: string): Promise<void> {
  return callVoid('create_dir', { parentDir, name });
}

export function createFile(parentDir: string, name: string, content = ''): Promise<void> {
  return callVoid('create_file', { parentDir, name, content });
}

export function renamePath(oldPath: string, newName: string): Promise<void> {
  return callVoid('rename_path', { oldPath, newName });
}

/** Removes a file, or a folder with everything in it. */
export function removePath(path: string): Promise<void> {
  return callVoid('remove_path', { path });
}

/** Copies a file into a folder under a free name; resolves with the new path. */
export function copyFileToDir(src: string, destDir: string): Promise<string> {
  return callCommand('copy_file_to_dir', { src, destDir });
}

/** Moves a file into a folder under a free name; resolves with the new path. */
export function moveFileToDir(src: string, destDir: string): Promise<string> {
  return callCommand('move_file_to_dir', { src, destDir });
}

/** Copies a file into a folder under its own name; fails when that name is taken. */
export function copyFileToDirStrict(src: string, destDir: string): Promise<string> {
  return callCommand('copy_file_to_dir_strict', { src, destDir });
}

/** Copies a file into a folder, replacing a file of the same name. */
export function copyFileToDirOverwrite(src: string, destDir: string): Promise<string> {
  return callCommand('copy_file_to_dir_overwrite', { src, destDir });
}

/** The matches of a regular expression in a text (or in its name alone). */
export function searchRegex(
  name: string,
  text: string,
  query: string,
  filenameOnly: boolean,
): Promise<SearchMatch[]> {
  return callCommand('search_regex', { name, text, query, filenameOnly });
}

/**
 * Searches the workspace's Markdown files in the back end; the matches
 * arrive on `onMatches` in batches, in list order, before the reply (the
 * number of files listed). Rejects with "search_cancelled" once
 * `cancelWorkspaceSearch(searchId)` stopped it.
 */
export function searchWorkspaceFiles(
  request: WorkspaceSearchRequest,
  searchId: string,
  onMatches: BridgeChannel<WorkspaceSearchBatchText>,
): Promise<{ fileCount: number }> {
  return callCommand('search_workspace', { ...request, searchId, onMatches });
}

/** Stops the search in files with this id (also one whose call has not started yet). */
export function cancelWorkspaceSearch(searchId: string): Promise<void> {
  return callVoid('cancel_workspace_search', { searchId });
}

// Watching.

/** Replaces the set of watched document files. */
export function watchFile(paths: readonly string[]): Promise<void> {
  return callVoid('watch_file', { paths: [...paths] });
}

export function unwatchFile(): Promise<void> {
  return callVoid('unwatch_file');
}

/** Replaces the set of watched workspace folders. */
export function watchDirs(paths: readonly string[]): Promise<void> {
  return callVoid('watch_dirs', { paths: [...paths] });
}

export function unwatchDir(): Promise<void> {
  return callVoid('unwatch_dir');
}

// Session, start-up file and settings.

export function loadSessionBackup(): Promise<unknown> {
  return callCommand('load_session_backup');
}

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

/**
 * The back end's answer when the stored file cannot serve a reused text
 * (gone, replaced or damaged); the snapshot must then be sent in full.
 */
export const reusedSessionTextMissing = 'the stored session backup does not hold the text to reuse';

/**
 * Writes the snapshot (on the back end's worker pool); the texts `reuse`
 * names are completed from the stored file.
 */
export function saveSessionBackup(
  snapshot: unknown,
  reuse: readonly ReusedSessionText[] = [],
): Promise<void> {
  return callVoid(
    'save_session_backup',
    reuse.length === 0 ? { snapshot } : { snapshot, reuse: [...reuse] },
  );
}

/** The file the program was started with; the back end answers it once, then null. */
export function getStartupFile(): Promise<string | null> {
  return callCommand('get_startup_file');
}

export function loadAppSettings(): Promise<unknown> {
  return callCommand('load_app_settings');
}

export function saveAppSettings(settings: Record<string, unknown>): Promise<void> {
  return callVoid('save_app_settings', { settings });
}

export function supportsInAppUpdate(): Promise<boolean> {
  return callCommand('supports_in_app_update');
}

/**
 * Asks the update endpoint for a newer version, waiting at most
 * `timeoutMs`; null when the program is up to date.
 */
export async function checkUpdate(timeoutMs: number): Promise<PendingUpdate | null> {
  const info = await callCommand('plugin:updater|check', { timeout: timeoutMs });
  return info === null ? null : pendingUpdate(info);
}

/** The update `info` describes, installed through the shell's pending offer. */
function pendingUpdate(info: UpdateInfo): PendingUpdate {
  return {
    ...info,
    downloadAndInstall: async (onEvent) => {
      const channel = Channel<UpdateDownloadEvent>();
      channel.onmessage = onEvent;
      await callCommand('plugin:updater|download_and_install', { onEvent: channel });
    },
  };
}

/**
 * Has the shell run the automatic checks: the first `firstDelayMs` from
 * now (none when null), then one every `intervalMs` (none when null), each
 * waiting at most `timeoutMs`. Replaces the schedule set before. A check
 * tells the page only what it found (`onUpdateFound`); its failures go to
 * the program's error output.
 */
export function scheduleUpdateChecks(
  firstDelayMs: number | null,
  intervalMs: number | null,
  timeoutMs: number,
): Promise<void> {
  return callVoid('plugin:updater|schedule_checks', {
    firstDelay: firstDelayMs,
    interval: intervalMs,
    timeout: timeoutMs,
  });
}

/**
 * An automatic check found an update (or met the one still pending from an
 * earlier check). Payloads of another shape are dropped.
 */
export function onUpdateFound(handler: (update: PendingUpdate) => void): Promise<UnlistenFn> {
  return listen<unknown>('update-available', (payload) => {
    if (isUpdateInfo(payload)) handler(pendingUpdate(payload));
  });
}

function isUpdateInfo(value: unknown): value is UpdateInfo {
  if (typeof value !== 'object' || value === null) return false;
  const info = value as Record<string, unknown>;
  return ['version', 'currentVersion', 'notes', 'date'].every(
    (key) => typeof info[key] === 'string',
  );
}

/** Starts the program again with its original arguments (after an update). */
export function restartApp(): Promise<void> {
  return callVoid('plugin:process|restart');
}

/** Turns start at login on or off. */
export function setAutostart(enable: boolean): Promise<void> {
  return callVoid(enable ? 'plugin:autostart|enable' : 'plugin:autostart|disable');
}

export function isAutostartEnabled(): Promise<boolean> {
  return callCommand('plugin:autostart|is_enabled');
}

/** Makes the program the desktop's application for Markdown files; answers what it did. */
export function configureMarkdownDefaultApp(): Promise<string> {
  return callCommand('configure_markdown_default_app');
}

// Viewer windows.

export function openVisualPreview(data: PreviewData): Promise<void> {
  return callVoid('open_visual_preview', { data });
}

/** The request of the viewer window that asks. */
export function getVisualPreview(): Promise<PreviewData> {
  return callCommand('get_visual_preview');
}

// AI.

export function setAiApiKey(provider: string, apiKey: string): Promise<void> {
  return callVoid('set_ai_api_key', { provider, apiKey });
}

export function hasAiApiKey(provider: string): Promise<boolean> {
  return callCommand('has_ai_api_key', { provider });
}

export function listAiModels(request: AiModelsRequest): Promise<string[]> {
  return callCommand('list_ai_models', { request });
}

/** Generates text, streaming deltas on `onDelta`; resolves with the whole text. */
export function generateAiText(
  request: AiGenerateRequest,
  requestId: string,
  onDelta: BridgeChannel<AiDelta>,
): Promise<string> {
  return callCommand('generate_ai_text', { requestId, onDelta, request });
}

/** Stops the generation with this id ("ai_cancelled" answers its call). */
export function cancelAiRequest(requestId: string): Promise<void> {
  return callVoid('cancel_ai_request', { requestId });
}

// Export.

/** How far a running PDF export has come: the bytes of PDF written so far (0 while the page loads). */
export interface PdfExportProgress {
  written: number;
}

/**
 * Prints a standalone HTML page into a PDF file at `path`; `onProgress`
 * hears of each step forward of a long export.
 */
export function exportPdf(
  path: string,
  html: string,
  onProgress?: BridgeChannel<PdfExportProgress>,
): Promise<void> {
  return callVoid('export_pdf', onProgress ? { path, html, onProgress } : { path, html });
}
