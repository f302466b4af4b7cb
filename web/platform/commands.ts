// The typed command map: every command the page may call, with its
// arguments and its reply, and one wrapper per command. The map, the
// program's command names and the wrappers that pass their arguments
// through are generated from the command table (tools/commands/commands.json,
// which also writes the back end's table: a test holds `commandNames` equal
// to it); the wrappers below shape their arguments or replies and are
// written by hand. The shell's "plugin:" commands come in the same map;
// their wrappers live beside their kind (window.ts, dialog.ts, clipboard.ts,
// opener.ts, app.ts), the updater's and autostart's below. Every wrapper
// rejects with a `CommandError` only.
import type { BridgeChannel } from './bridge';
import { callCommand, callVoid } from './callCommand';
import type { ProgramCommands } from './commandMap.generated';
import type {
  AiDelta,
  AiGenerateRequest,
  PdfExportProgress,
  ReusedSessionText,
  TextEncoding,
  TextFileContent,
  UpdateDownloadEvent,
  UpdateInfo,
  WorkspaceSearchBatchText,
  WorkspaceSearchRequest,
} from './commandTypes';
import { Channel, listen, type UnlistenFn } from './core';
import { isCommandError } from './commandError';
import { diskTextVersion, newTextVersion, noteDiskText, versionedTextLength } from './textVersions';

export { CommandError, isCommandError } from './commandError';
export type {
  AiDelta,
  AiGenerateRequest,
  AiModelsRequest,
  ClipboardImage,
  DiagramDrawn,
  DiagramSource,
  DirEntry,
  DirListingHead,
  PdfExportProgress,
  PreviewData,
  ReusedSessionText,
  SearchMatch,
  TextEncoding,
  TextFileContent,
  UpdateDownloadEvent,
  UpdateInfo,
  WorkspaceSearchBatch,
  WorkspaceSearchBatchText,
  WorkspaceSearchRequest,
} from './commandTypes';
export type { CommandName, PluginCommands, ProgramCommands } from './commandMap.generated';
export { commandNames } from './commandMap.generated';
export { callCommand } from './callCommand';
export * from './commandWrappers.generated';

/** An update the check found, kept by the shell until it is installed. */
export interface PendingUpdate extends UpdateInfo {
  /**
   * Downloads, verifies and puts the new program in place, reporting
   * progress to `onEvent`; resolves once it is in place.
   */
  downloadAndInstall(onEvent: (event: UpdateDownloadEvent) => void): Promise<void>;
}

// Files and folders.

/** Creates a new binary file; fails with "file_exists" when one is there. */
export function writeBinary(path: string, data: Uint8Array | readonly number[]): Promise<void> {
  return callVoid('write_binary', { path, data: Array.from(data) });
}

/**
 * Reads a document with its encoding and identity; "file_not_found" when
 * it is gone. A long text is noted with its version, so that a save
 * expecting it need not send it back.
 */
export async function readTextFile(path: string): Promise<TextFileContent> {
  const textVersion = newTextVersion();
  const read = await callCommand('read_text_file', { path, textVersion });
  noteDiskText(path, read.content, textVersion);
  return read;
}

/**
 * Saves a document in its encoding, in place. With `expectedContent` the
 * back end refuses when the file is gone ("file_not_found") or holds other
 * text ("file_changed"); when that text is the long one read or saved last,
 * only its version goes (and the text itself when the back end no longer
 * keeps the version). Resolves with the file identity or null.
 */
export async function writeTextFile(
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
  const textVersion = content.length >= versionedTextLength ? newTextVersion() : undefined;
  if (textVersion !== undefined) args.textVersion = textVersion;
  const expectedVersion =
    expectedContent === undefined ? undefined : diskTextVersion(path, expectedContent);
  if (expectedVersion !== undefined) args.expectedVersion = expectedVersion;
  else if (expectedContent !== undefined) args.expectedContent = expectedContent;
  let identity: string | null;
  try {
    identity = await callCommand('write_text_file', args);
  } catch (error) {
    if (expectedVersion === undefined || !isCommandError(error, 'text_version_unknown'))
      throw error;
    const { expectedVersion: _unknown, ...withText } = args;
    identity = await callCommand('write_text_file', { ...withText, expectedContent });
  }
  noteDiskText(path, content, textVersion);
  return identity;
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

// Watching.

/** Replaces the set of watched document files. */
export function watchFile(paths: readonly string[]): Promise<void> {
  return callVoid('watch_file', { paths: [...paths] });
}

/** Replaces the set of watched workspace folders. */
export function watchDirs(paths: readonly string[]): Promise<void> {
  return callVoid('watch_dirs', { paths: [...paths] });
}

// Session and updates.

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

// AI.

/** Generates text, streaming deltas on `onDelta`; resolves with the whole text. */
export function generateAiText(
  request: AiGenerateRequest,
  requestId: string,
  onDelta: BridgeChannel<AiDelta>,
): Promise<string> {
  return callCommand('generate_ai_text', { requestId, onDelta, request });
}

// Export.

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
