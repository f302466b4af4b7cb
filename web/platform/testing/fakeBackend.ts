// Test support: the one fake back end of the page's tests. An in-memory file
// tree behind the fake bridge answers the program's commands the way the
// real back end does (the conformance table in ./backendConformance.mjs runs
// against this fake in Vitest and against the program end to end, so the two
// cannot drift), plus the shell's dialogs with scripted answers, the asset
// protocol's fetch, injected failures, and gates that hold a command until
// the test releases it.
//
// Paths are POSIX paths. A text file keeps its text and encoding; a binary
// file its bytes (read as text only when they are UTF-8). File identities
// look like the real ones ("unix:801:0:N"): a file keeps its identity when it
// is rewritten in place or renamed, and gets a new one when it is created or
// replaced (write_file, like every atomic write, replaces).
import { vi } from 'vitest';
import { versionedTextLength, type DirEntry, type TextEncoding } from '..';
import { installFakeBridge, type FakeBridge } from './fakeBridge';

export interface FakeNode {
  kind: 'file' | 'dir';
  /** A text file's text. */
  content?: string;
  /** A binary file's bytes. */
  bytes?: number[];
  encoding?: TextEncoding;
  identity?: string;
}

interface Gate {
  reached: Promise<void>;
  release: () => void;
}

export interface PutOptions {
  encoding?: TextEncoding;
  /** The identity to give the file (default: a new one). */
  identity?: string;
}

export interface FakeBackend {
  bridge: FakeBridge;
  /** Every file and folder by path ("/" included). */
  files: Map<string, FakeNode>;
  /** Answers of the next save and open dialogs, taken in order (null: cancelled). */
  saveAnswers: (string | null)[];
  openAnswers: (string | (string | null)[] | null)[];
  /** The stored session snapshot (null: none). */
  session: unknown;
  /** The answer of `get_startup_file`. */
  startupFile: string | null;
  /** Whether start at login is on (the autostart plugin's state). */
  autostartEnabled: boolean;
  /** The desktop clipboard's image as `plugin:clipboard-manager|read_image` answers it. */
  clipboardImage: { mimeType: string; base64: string } | null;
  /**
   * Writes a text file as another program would (folders created): a new
   * identity unless one is given. Returns the identity.
   */
  put(path: string, content: string, options?: PutOptions): string;
  /** Writes a binary file (folders created). */
  binary(path: string, bytes: number[]): void;
  /** Creates a folder and the folders above it. */
  dir(path: string): void;
  /** Renames as another program would: the file keeps its identity. */
  rename(from: string, to: string): void;
  /** Removes a file or a folder with everything in it. */
  remove(path: string): void;
  exists(path: string): boolean;
  /** A text file's text, else undefined. */
  text(path: string): string | undefined;
  /** A binary file's bytes, else undefined. */
  bytes(path: string): number[] | undefined;
  /** Sorted paths below a folder (files and folders). */
  below(path: string): string[];
  /**
   * The next call of `command` (optionally only one whose path-like
   * argument ends in `suffix`) rejects with `error`.
   */
  failNext(command: string, error: string, suffix?: string): void;
  /**
   * The next call of `command` waits until released: before it touches the
   * files, or with "after" once it has and before it replies.
   */
  gate(command: string, when?: 'before' | 'after'): Gate;
  /** Arguments of every call of `command`, in order. */
  calls(command: string): Record<string, unknown>[];
  /** Every call as "command path" (the path-like argument), in order. */
  log(): string[];
  uninstall(): void;
}

/**
 * `search_regex` for the page's tests, with the page's regular expressions
 * standing in for RE2: the first match in the name as line 1, then every
 * match of every line (lines split at "\n"), offsets in UTF-16 units; an
 * empty match right where the previous one ended is skipped.
 */
function searchRegexLikeTheBackEnd(name: string, text: string, query: string, namesOnly: boolean) {
  // RE2 has no lookaround and no back-references.
  if (/\(\?<?[=!]|\\[1-9]/.test(query)) throw 'invalid_regex';
  let pattern: RegExp;
  try {
    pattern = new RegExp(query, 'gu');
  } catch {
    throw 'invalid_regex';
  }
  const matches: { line: number; lineText: string; matchStart: number; matchEnd: number }[] = [];
  pattern.lastIndex = 0;
  const inName = pattern.exec(name);
  if (inName) {
    matches.push({
      line: 1,
      lineText: name,
      matchStart: inName.index,
      matchEnd: inName.index + inName[0].length,
    });
  }
  if (namesOnly) return matches;
  text.split('\n').forEach((lineText, index) => {
    pattern.lastIndex = 0;
    let previousEnd = -1;
    for (let found = pattern.exec(lineText); found; found = pattern.exec(lineText)) {
      const start = found.index;
      const end = start + found[0].length;
      if (!(start === end && start === previousEnd)) {
        matches.push({ line: index + 1, lineText, matchStart: start, matchEnd: end });
      }
      previousEnd = end;
      if (start === end) {
        if (start >= lineText.length) break;
        pattern.lastIndex = start + 1;
      }
    }
  });
  return matches;
}

/**
 * The plain search of `search_workspace` for the page's tests: the first
 * case-insensitive occurrence in the name as line 1, then every
 * non-overlapping one of every line. (The back end lower-cases character by
 * character; whole lines do here, which differs only where a lower case
 * changes a length.)
 */
function plainSearchLikeTheBackEnd(name: string, text: string, query: string, namesOnly: boolean) {
  const q = query.toLowerCase();
  const matches: { line: number; lineText: string; matchStart: number; matchEnd: number }[] = [];
  const inName = name.toLowerCase().indexOf(q);
  if (inName >= 0) {
    matches.push({ line: 1, lineText: name, matchStart: inName, matchEnd: inName + q.length });
  }
  if (namesOnly) return matches;
  text.split('\n').forEach((lineText, index) => {
    const lower = lineText.toLowerCase();
    for (let at = lower.indexOf(q); at >= 0; at = lower.indexOf(q, at + q.length)) {
      matches.push({ line: index + 1, lineText, matchStart: at, matchEnd: at + q.length });
    }
  });
  return matches;
}

/** The operating system's texts the real back end answers with. */
export const osErrors = {
  missing: 'No such file or directory (os error 2)',
  isDirectory: 'Is a directory (os error 21)',
  notDirectory: 'Not a directory (os error 20)',
} as const;

const utf8: TextEncoding = { name: 'UTF-8', bom: false };
const forbiddenNameCharacters = /["*/:<>?\\|\u0000-\u001f\u007f-\u009f]/;
const reservedDeviceName = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;

function parentOf(path: string): string {
  const index = path.lastIndexOf('/');
  return index <= 0 ? '/' : path.slice(0, index);
}

function nameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

function childPath(dir: string, child: string): string {
  return (dir === '/' ? '' : dir) + '/' + child;
}

/** The name rules of new files and folders (see the back end's file_names.h). */
function isValidFileName(name: string): boolean {
  if (name === '' || name !== name.trim() || name === '.' || name === '..') return false;
  if (name.endsWith(' ') || name.endsWith('.')) return false;
  if (forbiddenNameCharacters.test(name)) return false;
  return !reservedDeviceName.test(name.split('.')[0]);
}

/** "notes (2).md", "archive.tar (1).gz", ".gitignore (1)", "README (1)". */
function numberedName(fileName: string, n: number): string {
  const dot = fileName.lastIndexOf('.');
  if (dot <= 0) return `${fileName} (${n})`;
  return `${fileName.slice(0, dot)} (${n})${fileName.slice(dot)}`;
}

/** Folders first, then by lower-cased name (code unit order stands in for code points). */
function listingOrder(a: { name: string; is_dir: boolean }, b: { name: string; is_dir: boolean }) {
  if (a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
  const x = a.name.toLowerCase();
  const y = b.name.toLowerCase();
  return x < y ? -1 : x > y ? 1 : 0;
}

let objectUrlCounter = 0;

/** Installs the fake back end behind a fake bridge; `uninstall` removes both. */
export function installFakeBackend(): FakeBackend {
  const files = new Map<string, FakeNode>([['/', { kind: 'dir' }]]);
  const failures: { command: string; error: string; suffix?: string }[] = [];
  const gates = new Map<
    string,
    { arrive: () => void; wait: Promise<void>; when: 'before' | 'after' }[]
  >();
  const log: string[] = [];
  let identityCounter = 0;
  const newIdentity = () => `unix:801:0:${(identityCounter += 1).toString(16)}`;

  // A file's stamp stands for its node: every write stores a new node, a
  // rename moves the same one, so equal stamps mean an untouched file.
  const stamps = new WeakMap<FakeNode, string>();
  let stampCounter = 0;
  const stampOf = (node: FakeNode) => {
    let stamp = stamps.get(node);
    if (stamp === undefined) {
      stamp = `stamp-${(stampCounter += 1).toString(16)}`;
      stamps.set(node, stamp);
    }
    return stamp;
  };

  const isDir = (path: string) => files.get(path)?.kind === 'dir';
  /** A folder's entries as `list_dir` answers them. */
  const listing = (path: string): DirEntry[] => {
    if (!files.has(path)) throw osErrors.missing;
    if (!isDir(path)) throw osErrors.notDirectory;
    return [...files.keys()]
      .filter((p) => p !== path && parentOf(p) === path)
      .map((p) => ({ name: nameOf(p), path: p, is_dir: isDir(p) }))
      .sort(listingOrder);
  };
  const mkdirs = (path: string) => {
    for (let p = path; !files.has(p); p = parentOf(p)) files.set(p, { kind: 'dir' });
  };
  const storeText = (path: string, content: string, encoding: TextEncoding, inPlace: boolean) => {
    const old = files.get(path);
    const identity = inPlace && old?.identity ? old.identity : newIdentity();
    mkdirs(parentOf(path));
    files.set(path, { kind: 'file', content, encoding: { ...encoding }, identity });
    return identity;
  };
  const removeTree = (path: string) => {
    for (const p of [...files.keys()]) if (p === path || p.startsWith(path + '/')) files.delete(p);
  };
  const moveTree = (from: string, to: string) => {
    for (const [p, node] of [...files.entries()]) {
      if (p !== from && !p.startsWith(from + '/')) continue;
      files.delete(p);
      files.set(to + p.slice(from.length), node);
    }
  };

  /**
   * The files `search_workspace` searches: each root breadth first (dot
   * folders skipped), then the recent files; Markdown names only, each once.
   */
  const workspaceFiles = (roots: string[], recent: string[]) => {
    const found: string[] = [];
    const add = (path: string) => {
      if (/\.(md|markdown)$/i.test(path) && !found.includes(path)) found.push(path);
    };
    for (const root of roots) {
      for (let queue = [root]; queue.length > 0;) {
        const folder = queue.shift()!;
        if (!isDir(folder)) continue;
        const entries = [...files.keys()]
          .filter((p) => p !== folder && parentOf(p) === folder)
          .map((p) => ({ name: nameOf(p), path: p, is_dir: isDir(p) }))
          .sort(listingOrder);
        for (const entry of entries) {
          if (!entry.is_dir) add(entry.path);
          else if (!entry.name.startsWith('.')) queue.push(entry.path);
        }
      }
    }
    recent.forEach(add);
    return found;
  };
  const cancelledSearches = new Set<string>();
  /** `search_workspace`: one batch per file with matches, each in a task of its own. */
  const searchWorkspaceLikeTheBackEnd = async (args: Record<string, unknown>) => {
    const id = String(args.searchId);
    const query = String(args.query);
    const namesOnly = args.filenameOnly === true;
    const channel = args.onMatches as { onmessage?: (message: unknown) => void };
    if (args.useRegex === true) searchRegexLikeTheBackEnd('', '', query, true);
    if (query === '') return { fileCount: 0 };
    const paths = workspaceFiles(args.roots as string[], args.recent as string[]);
    for (const path of paths) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (cancelledSearches.delete(id)) throw 'search_cancelled';
      let text = '';
      if (!namesOnly) {
        try {
          text = decoded(path).content;
        } catch {
          continue;
        }
      }
      const matches =
        args.useRegex === true
          ? searchRegexLikeTheBackEnd(nameOf(path), text, query, namesOnly)
          : plainSearchLikeTheBackEnd(nameOf(path), text, query, namesOnly);
      if (matches.length === 0) continue;
      // Every match with its line text (the back end sends those of the
      // search's first thousand).
      const numbers = matches.flatMap((m) => [m.line, m.matchStart, m.matchEnd]);
      const lines = matches.map((m) => m.lineText);
      channel.onmessage?.(JSON.stringify({ files: [{ path, matches: numbers, lines }] }));
    }
    if (cancelledSearches.delete(id)) throw 'search_cancelled';
    return { fileCount: paths.length };
  };

  /** A file's text as the back end decodes it. */
  const decoded = (path: string): { content: string; encoding: TextEncoding } => {
    const node = files.get(path);
    if (!node) throw 'file_not_found';
    if (node.kind === 'dir') throw osErrors.isDirectory;
    if (node.content !== undefined)
      return { content: node.content, encoding: node.encoding ?? utf8 };
    try {
      const text = new TextDecoder('utf-8', { fatal: true }).decode(
        new Uint8Array(node.bytes ?? []),
      );
      return { content: text, encoding: utf8 };
    } catch {
      throw 'text_encoding_invalid';
    }
  };

  /** A destination in `dir` for a copy of `source`: its own name, else the first free numbered one. */
  const freeDestination = (dir: string, source: string) => {
    const own = childPath(dir, nameOf(source));
    if (!files.has(own)) return own;
    for (let n = 1; n <= 9999; n += 1) {
      const candidate = childPath(dir, numberedName(nameOf(source), n));
      if (!files.has(candidate) && candidate !== source) return candidate;
    }
    throw 'destination_name_exhausted';
  };
  const copyInto = (source: string, target: string) => {
    const node = files.get(source);
    if (!node) throw osErrors.missing;
    if (node.kind === 'dir') throw osErrors.isDirectory;
    if (!isDir(parentOf(target))) throw osErrors.missing;
    files.set(target, { ...node, bytes: node.bytes?.slice(), identity: newIdentity() });
    return target;
  };
  const childOf = (parent: string, name: string) => {
    if (!isValidFileName(name)) throw 'invalid_file_name';
    if (!isDir(parent)) throw 'parent_directory_missing';
    return childPath(parent, name);
  };

  /** Pages written piece by piece, by handle: their destination and the text so far. */
  const exportFiles = new Map<string, { path: string; text: string }>();
  let lastExportFile = 0;
  /** Long texts read or saved, by the version the page named them (the back end keeps hashes). */
  const textVersions = new Map<string, string>();
  const noteVersion = (version: unknown, text: string) => {
    if (typeof version === 'string' && text.length >= versionedTextLength)
      textVersions.set(version, text);
  };
  const exportFile = (handle: unknown) => {
    const page = exportFiles.get(String(handle));
    if (!page) throw 'export_file_unknown';
    return page;
  };

  const answer = (command: string, args: Record<string, unknown>): unknown => {
    const path = String(args.path ?? '');
    switch (command) {
      case 'read_file':
        return decoded(path).content;
      case 'read_text_file': {
        const { content, encoding } = decoded(path);
        noteVersion(args.textVersion, content);
        return {
          content,
          encoding: { ...encoding },
          fileIdentity: files.get(path)?.identity ?? null,
        };
      }
      case 'write_text_file': {
        let expected = args.expectedContent as string | undefined;
        if (expected === undefined && typeof args.expectedVersion === 'string') {
          expected = textVersions.get(args.expectedVersion);
          if (expected === undefined) throw 'text_version_unknown';
        }
        const node = files.get(path);
        if (expected !== undefined) {
          if (!node) throw 'file_not_found';
          if (decoded(path).content !== expected) throw 'file_changed';
        }
        if (node?.kind === 'dir') throw osErrors.isDirectory;
        const identity = storeText(path, String(args.content), args.encoding as TextEncoding, true);
        noteVersion(args.textVersion, String(args.content));
        return identity;
      }
      case 'write_file':
        if (isDir(path)) throw osErrors.isDirectory;
        storeText(path, String(args.content), utf8, false);
        return null;
      case 'open_export_file':
        lastExportFile += 1;
        exportFiles.set(String(lastExportFile), { path, text: '' });
        return String(lastExportFile);
      case 'append_export_file':
        exportFile(args.file).text += String(args.text);
        return null;
      case 'finish_export_file': {
        // The destination changes only now, as with the real rename.
        const page = exportFile(args.file);
        exportFiles.delete(String(args.file));
        if (args.keep !== true) return null;
        if (isDir(page.path)) throw osErrors.isDirectory;
        storeText(page.path, page.text, utf8, false);
        return null;
      }
      case 'export_pdf':
        // The printed page stands in for the PDF; the folder must exist.
        if (!isDir(parentOf(path))) throw osErrors.missing;
        if (isDir(path)) throw osErrors.isDirectory;
        storeText(path, String(args.html), utf8, false);
        return null;
      case 'write_binary':
        if (files.has(path)) throw 'file_exists';
        mkdirs(parentOf(path));
        files.set(path, {
          kind: 'file',
          bytes: (args.data as number[]).slice(),
          identity: newIdentity(),
        });
        return null;
      case 'file_stamp': {
        const node = files.get(path);
        if (!node) throw 'file_not_found';
        if (node.kind === 'dir') throw 'not_a_regular_file';
        return stampOf(node);
      }
      case 'find_renamed_file': {
        if (files.has(path) || !isDir(parentOf(path))) return null;
        const folder = parentOf(path);
        const matches = [...files.entries()].filter(
          ([p, node]) =>
            node.kind === 'file' && parentOf(p) === folder && node.identity === args.identity,
        );
        return matches.length === 1 ? matches[0][0] : null;
      }
      case 'list_dir':
        return listing(path);
      case 'list_dir_head': {
        const count = args.count;
        if (typeof count !== 'number' || !Number.isInteger(count) || count < 1)
          throw `invalid args \`count\` for command \`list_dir_head\`: expected at least 1, not ${String(count)}`;
        const entries = listing(path);
        return { entries: entries.slice(0, count), total: entries.length };
      }
      case 'is_directory':
        if (!files.has(path)) throw osErrors.missing;
        return isDir(path);
      case 'create_dir': {
        const dir = childOf(String(args.parentDir), String(args.name));
        if (files.has(dir)) throw 'directory_exists';
        files.set(dir, { kind: 'dir' });
        return null;
      }
      case 'create_file': {
        const file = childOf(String(args.parentDir), String(args.name));
        if (files.has(file)) throw 'file_exists';
        storeText(file, String(args.content), utf8, false);
        return null;
      }
      case 'rename_path': {
        const oldPath = String(args.oldPath);
        const target = childOf(parentOf(oldPath), String(args.newName));
        if (files.has(target)) throw 'file_exists';
        if (!files.has(oldPath)) throw osErrors.missing;
        moveTree(oldPath, target);
        return null;
      }
      case 'remove_path':
        if (!files.has(path)) throw osErrors.missing;
        removeTree(path);
        return null;
      case 'copy_file_to_dir':
        return copyInto(String(args.src), freeDestination(String(args.destDir), String(args.src)));
      case 'copy_file_to_dir_strict': {
        const target = childPath(String(args.destDir), nameOf(String(args.src)));
        if (files.has(target)) throw 'file_exists';
        return copyInto(String(args.src), target);
      }
      case 'copy_file_to_dir_overwrite': {
        const target = childPath(String(args.destDir), nameOf(String(args.src)));
        if (target === String(args.src)) throw 'invalid_source_file';
        if (!files.has(String(args.src))) throw osErrors.missing;
        if (!isDir(String(args.destDir))) throw 'parent_directory_missing';
        return copyInto(String(args.src), target);
      }
      case 'move_file_to_dir': {
        const source = String(args.src);
        if (!files.has(source)) throw osErrors.missing;
        const target = freeDestination(String(args.destDir), source);
        if (!isDir(parentOf(target))) throw osErrors.missing;
        moveTree(source, target);
        return target;
      }
      case 'search_regex':
        return searchRegexLikeTheBackEnd(
          String(args.name),
          String(args.text),
          String(args.query),
          args.filenameOnly === true,
        );
      case 'search_workspace':
        return searchWorkspaceLikeTheBackEnd(args);
      case 'cancel_workspace_search':
        cancelledSearches.add(String(args.searchId));
        return null;
      case 'watch_file':
      case 'unwatch_file':
      case 'watch_dirs':
      case 'unwatch_dir':
        return null;
      case 'load_session_backup':
        return backend.session;
      case 'save_session_backup': {
        // As the back end: texts from the stored snapshot, then from the
        // documents' files, then copies within an entry.
        const snapshot = structuredClone(args.snapshot) as {
          tabs: Record<string, unknown>[];
        } | null;
        const stored = backend.session as { tabs?: Record<string, unknown>[] } | null;
        const reuse = (args.reuse ?? []) as {
          tab: number;
          field: string;
          storedTab?: number;
          sameAs?: string;
          from?: number;
          to?: number;
          insert?: string;
          fileStamp?: string;
        }[];
        const missing = 'the stored session backup does not hold the text to reuse';
        for (const { tab, field, storedTab, from, to, insert } of reuse.filter(
          (r) => r.sameAs === undefined && r.fileStamp === undefined,
        )) {
          const text = stored?.tabs?.[storedTab ?? -1]?.[field];
          const entry = snapshot?.tabs?.[tab];
          if (typeof text !== 'string' || !entry) throw missing;
          if (insert === undefined) entry[field] = text;
          else if (from! > to! || to! > text.length) throw missing;
          else entry[field] = text.slice(0, from) + insert + text.slice(to);
        }
        for (const { tab, field, fileStamp } of reuse.filter((r) => r.fileStamp !== undefined)) {
          const entry = snapshot?.tabs?.[tab];
          const node = typeof entry?.path === 'string' ? files.get(entry.path) : undefined;
          if (!entry || !node || node.kind !== 'file' || stampOf(node) !== fileStamp) throw missing;
          if (entry.lineEnding !== undefined && entry.lineEnding !== 'lf') throw missing;
          entry[field] = decoded(entry.path as string).content;
        }
        for (const { tab, field, sameAs } of reuse.filter((r) => r.sameAs !== undefined)) {
          const entry = snapshot?.tabs?.[tab];
          if (!entry || typeof entry[sameAs!] !== 'string') throw missing;
          entry[field] = entry[sameAs!];
        }
        backend.session = snapshot;
        return null;
      }
      case 'load_app_settings':
        return {};
      case 'save_app_settings':
        return null;
      case 'get_startup_file':
        return backend.startupFile;
      case 'supports_in_app_update':
        return true;
      case 'plugin:dialog|save':
        return backend.saveAnswers.shift() ?? null;
      case 'plugin:dialog|open':
        return backend.openAnswers.shift() ?? null;
      case 'plugin:window|is_maximized':
      case 'plugin:window|is_fullscreen':
        return false;
      case 'plugin:clipboard-manager|read_text':
        return '';
      case 'plugin:autostart|enable':
        backend.autostartEnabled = true;
        return null;
      case 'plugin:autostart|disable':
        backend.autostartEnabled = false;
        return null;
      case 'plugin:autostart|is_enabled':
        return backend.autostartEnabled;
      case 'plugin:updater|check':
        return null;
      case 'plugin:clipboard-manager|read_image':
        return backend.clipboardImage;
      default:
        // The shell's other plugin commands succeed without a reply.
        if (command.startsWith('plugin:')) return null;
        throw `Command ${command} not found`;
    }
  };

  const bridge = installFakeBridge();
  bridge.invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) => {
    const path = String(args.path ?? args.src ?? args.oldPath ?? args.parentDir ?? '');
    if (command !== 'save_app_settings') log.push(`${command} ${path}`.trim());
    const waiting = gates.get(command)?.shift();
    if (waiting?.when === 'before') {
      waiting.arrive();
      await waiting.wait;
    }
    const failure = failures.findIndex(
      (f) => f.command === command && (f.suffix === undefined || path.endsWith(f.suffix)),
    );
    if (failure !== -1) throw failures.splice(failure, 1)[0].error;
    const reply = answer(command, args);
    if (waiting?.when === 'after') {
      waiting.arrive();
      await waiting.wait;
    }
    return reply;
  });

  // The asset protocol serves the files' bytes; jsdom has no object URLs.
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string) => {
      const path = decodeURIComponent(String(url).replace('asset://localhost/', ''));
      const node = files.get(path);
      if (!node || node.kind !== 'file' || !node.bytes) return new Response(null, { status: 404 });
      return new Response(new Uint8Array(node.bytes));
    }),
  );
  URL.createObjectURL = vi.fn(() => `blob:test/${(objectUrlCounter += 1)}`);
  URL.revokeObjectURL = vi.fn();

  const backend: FakeBackend = {
    bridge,
    files,
    saveAnswers: [],
    openAnswers: [],
    session: null,
    startupFile: null,
    autostartEnabled: false,
    clipboardImage: null,
    put: (path, content, options = {}) => {
      const identity = storeText(path, content, options.encoding ?? utf8, false);
      if (options.identity === undefined) return identity;
      files.get(path)!.identity = options.identity;
      return options.identity;
    },
    binary(path, bytes) {
      mkdirs(parentOf(path));
      files.set(path, { kind: 'file', bytes: bytes.slice(), identity: newIdentity() });
    },
    dir: (path) => mkdirs(path),
    rename(from, to) {
      if (!files.has(from)) throw new Error(`no file ${from}`);
      mkdirs(parentOf(to));
      moveTree(from, to);
    },
    remove: (path) => removeTree(path),
    exists: (path) => files.has(path),
    text: (path) => files.get(path)?.content,
    bytes: (path) => files.get(path)?.bytes,
    below: (path) =>
      [...files.keys()]
        .filter((p) => p.startsWith(path === '/' ? '/' : path + '/') && p !== path)
        .sort(),
    failNext(command, error, suffix) {
      failures.push({ command, error, suffix });
    },
    gate(command, when = 'before') {
      let arrive!: () => void;
      let release!: () => void;
      const reached = new Promise<void>((resolve) => (arrive = resolve));
      const wait = new Promise<void>((resolve) => (release = resolve));
      gates.set(command, [...(gates.get(command) ?? []), { arrive, wait, when }]);
      return { reached, release };
    },
    calls: (command) =>
      bridge.invoke.mock.calls
        .filter(([name]) => name === command)
        .map(([, args]) => (args ?? {}) as Record<string, unknown>),
    log: () => log.slice(),
    uninstall() {
      bridge.uninstall();
      vi.unstubAllGlobals();
    },
  };
  return backend;
}
