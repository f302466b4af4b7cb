// Test support: an in-memory file tree behind the fake bridge, answering the
// file commands the asset and session code sends the way the back end
// does, plus object URLs and the asset protocol's fetch.
import { vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../platform/testing/fakeBridge';

type Node = { kind: 'dir' } | { kind: 'file'; text?: string; bytes?: number[]; identity?: string };

export interface TestFileSystem {
  bridge: FakeBridge;
  nodes: Map<string, Node>;
  /** Creates a text file (and its folders); its identity defaults to "id:" + path. */
  file(path: string, text: string, identity?: string): void;
  /** Creates a binary file (and its folders). */
  binary(path: string, bytes: number[]): void;
  dir(path: string): void;
  exists(path: string): boolean;
  text(path: string): string | undefined;
  bytes(path: string): number[] | undefined;
  /** Sorted paths below a folder (files and folders). */
  below(path: string): string[];
  /** The next call of `command` (optionally for a path ending in `suffix`) fails with `error`. */
  failNext(command: string, error: string, suffix?: string): void;
  /** Commands sent, in order, with their path-like argument. */
  calls(): string[];
  session: unknown;
  /** Answers of the save dialog, taken in order (null: cancelled). */
  saveDialogAnswers: (string | null)[];
  uninstall(): void;
}

function parent(path: string): string {
  const index = path.lastIndexOf('/');
  return index <= 0 ? '/' : path.slice(0, index);
}

function name(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

function freeName(taken: (candidate: string) => boolean, fileName: string): string {
  if (!taken(fileName)) return fileName;
  const dot = fileName.lastIndexOf('.');
  const stem = dot > 0 ? fileName.slice(0, dot) : fileName;
  const ext = dot > 0 ? fileName.slice(dot) : '';
  for (let n = 1; ; n += 1) {
    const candidate = `${stem} (${n})${ext}`;
    if (!taken(candidate)) return candidate;
  }
}

let objectUrlCounter = 0;

export function installTestFileSystem(): TestFileSystem {
  const nodes = new Map<string, Node>([['/', { kind: 'dir' }]]);
  const failures: { command: string; error: string; suffix?: string }[] = [];
  const log: string[] = [];

  const mkdirs = (path: string) => {
    for (let p = path; p !== '/' && !nodes.has(p); p = parent(p)) nodes.set(p, { kind: 'dir' });
  };
  const isDir = (path: string) => nodes.get(path)?.kind === 'dir';
  const missing = () => 'No such file or directory (os error 2)';
  const childPath = (dir: string, child: string) => (dir === '/' ? '' : dir) + '/' + child;

  const copy = (src: string, destDir: string, mode: 'free' | 'strict' | 'overwrite') => {
    const node = nodes.get(src);
    if (!node || node.kind !== 'file') throw 'invalid_source_file';
    if (!isDir(destDir)) throw missing();
    let target = childPath(destDir, name(src));
    if (mode === 'free')
      target = childPath(
        destDir,
        freeName((c) => nodes.has(childPath(destDir, c)), name(src)),
      );
    else if (mode === 'strict' && nodes.has(target)) throw 'file_exists';
    nodes.set(target, { ...node, bytes: node.bytes?.slice() });
    return target;
  };

  const answer = (command: string, args: Record<string, unknown>): unknown => {
    if (command === 'save_app_settings') return null;
    const path = String(args.path ?? args.src ?? args.parentDir ?? '');
    log.push(`${command} ${path}`.trim());
    const failure = failures.findIndex(
      (f) => f.command === command && (f.suffix === undefined || path.endsWith(f.suffix)),
    );
    if (failure !== -1) throw failures.splice(failure, 1)[0].error;
    switch (command) {
      case 'list_dir': {
        if (!isDir(path)) throw missing();
        return Array.from(nodes.keys())
          .filter((p) => p !== path && parent(p) === path)
          .sort()
          .map((p) => ({ name: name(p), path: p, is_dir: isDir(p) }));
      }
      case 'write_binary': {
        if (nodes.has(path)) throw 'file_exists';
        mkdirs(parent(path));
        nodes.set(path, { kind: 'file', bytes: (args.data as number[]).slice() });
        return null;
      }
      case 'create_dir': {
        const dir = childPath(String(args.parentDir), String(args.name));
        if (nodes.has(dir)) throw 'directory_exists';
        if (!isDir(String(args.parentDir))) throw 'parent_directory_missing';
        nodes.set(dir, { kind: 'dir' });
        return null;
      }
      case 'remove_path': {
        if (!nodes.has(path)) throw missing();
        for (const p of Array.from(nodes.keys())) {
          if (p === path || p.startsWith(path + '/')) nodes.delete(p);
        }
        return null;
      }
      case 'copy_file_to_dir':
        return copy(path, String(args.destDir), 'free');
      case 'copy_file_to_dir_strict':
        return copy(path, String(args.destDir), 'strict');
      case 'copy_file_to_dir_overwrite':
        return copy(path, String(args.destDir), 'overwrite');
      case 'read_text_file': {
        const node = nodes.get(path);
        if (!node) throw 'file_not_found';
        if (node.kind !== 'file' || node.text === undefined) throw 'Is a directory (os error 21)';
        return {
          content: node.text,
          encoding: { name: 'UTF-8', bom: false },
          fileIdentity: node.identity ?? `id:${path}`,
        };
      }
      case 'write_text_file': {
        if (!isDir(parent(path))) throw missing();
        nodes.set(path, { kind: 'file', text: String(args.content) });
        return `id:${path}`;
      }
      case 'save_session_backup':
        fs.session = args.snapshot;
        return null;
      case 'load_session_backup':
        return fs.session;
      case 'plugin:dialog|save':
        return fs.saveDialogAnswers.shift() ?? null;
      default:
        throw `Command ${command} not found`;
    }
  };

  const bridge = installFakeBridge(answer);
  const fetchMock = vi.fn(async (url: string) => {
    const path = decodeURIComponent(String(url).replace('asset://localhost/', ''));
    const node = nodes.get(path);
    if (!node || node.kind !== 'file' || !node.bytes) return new Response(null, { status: 404 });
    return new Response(new Uint8Array(node.bytes));
  });
  vi.stubGlobal('fetch', fetchMock);
  URL.createObjectURL = vi.fn(() => `blob:test/${(objectUrlCounter += 1)}`);
  URL.revokeObjectURL = vi.fn();

  const fs: TestFileSystem = {
    bridge,
    nodes,
    file(path, text, identity) {
      mkdirs(parent(path));
      nodes.set(path, { kind: 'file', text, identity });
    },
    binary(path, bytes) {
      mkdirs(parent(path));
      nodes.set(path, { kind: 'file', bytes });
    },
    dir: (path) => mkdirs(path),
    exists: (path) => nodes.has(path),
    text(path) {
      const node = nodes.get(path);
      return node?.kind === 'file' ? node.text : undefined;
    },
    bytes(path) {
      const node = nodes.get(path);
      return node?.kind === 'file' ? node.bytes : undefined;
    },
    below: (path) =>
      Array.from(nodes.keys())
        .filter((p) => p.startsWith(path + '/'))
        .sort(),
    failNext(command, error, suffix) {
      failures.push({ command, error, suffix });
    },
    calls: () => log.slice(),
    session: null,
    saveDialogAnswers: [],
    uninstall() {
      bridge.uninstall();
      vi.unstubAllGlobals();
    },
  };
  return fs;
}
