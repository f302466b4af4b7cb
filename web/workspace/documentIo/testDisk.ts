// A stand-in for the back end's file commands in tests: an in-memory disk
// with file identities, the save conflict check, scripted dialog answers,
// injected failures and gates that hold a command until the test releases it.
import { installFakeBridge, type FakeBridge } from '../../platform/testing/fakeBridge';
import type { TextEncoding } from '../documentTab';

interface StoredFile {
  content: string;
  encoding: TextEncoding;
  identity: string;
}

interface Gate {
  reached: Promise<void>;
  release: () => void;
}

export interface TestDisk {
  bridge: FakeBridge;
  files: Map<string, StoredFile>;
  /** Answers of the next save and open dialogs (null: cancelled). */
  saveAnswers: (string | null)[];
  openAnswers: (string | null)[];
  /** Writes a file as another program would: a new file gets a new identity. */
  put(path: string, content: string, encoding?: TextEncoding): string;
  rename(from: string, to: string): void;
  remove(path: string): void;
  /** The next call of `command` rejects with `error`. */
  failNext(command: string, error: string): void;
  /**
   * The next call of `command` waits until released: before it touches the
   * disk, or with "after" once it has and before it replies.
   */
  gate(command: string, when?: 'before' | 'after'): Gate;
  /** Arguments of every call of `command`, in order. */
  calls(command: string): Record<string, unknown>[];
  uninstall(): void;
}

function parentOf(path: string): string {
  return path.slice(0, path.lastIndexOf('/'));
}

export function installTestDisk(): TestDisk {
  const files = new Map<string, StoredFile>();
  const failures = new Map<string, string[]>();
  const gates = new Map<
    string,
    { arrive: () => void; wait: Promise<void>; when: 'before' | 'after' }[]
  >();
  let identityCounter = 0;
  const newIdentity = () => `linux:801:${(identityCounter += 1).toString(16)}`;

  const store = (path: string, content: string, encoding: TextEncoding, keep: boolean) => {
    const old = files.get(path);
    const identity = keep && old ? old.identity : newIdentity();
    files.set(path, { content, encoding: { ...encoding }, identity });
    return identity;
  };

  const answer = (command: string, args: Record<string, unknown>): unknown => {
    const path = args.path as string;
    switch (command) {
      case 'read_text_file': {
        const file = files.get(path);
        if (!file) throw 'file_not_found';
        return {
          content: file.content,
          encoding: { ...file.encoding },
          fileIdentity: file.identity,
        };
      }
      case 'find_renamed_file': {
        if (files.has(path)) return null;
        const folder = parentOf(path);
        const matches = [...files.entries()].filter(
          ([p, f]) => parentOf(p) === folder && f.identity === args.identity,
        );
        return matches.length === 1 ? matches[0][0] : null;
      }
      case 'write_text_file': {
        const file = files.get(path);
        const expected = args.expectedContent as string | undefined;
        if (!file && expected !== undefined) throw 'file_not_found';
        if (file && expected !== undefined && file.content !== expected) throw 'file_changed';
        return store(path, args.content as string, args.encoding as TextEncoding, true);
      }
      case 'write_file':
        store(path, args.content as string, { name: 'UTF-8', bom: false }, false);
        return null;
      case 'plugin:dialog|save':
        return disk.saveAnswers.shift() ?? null;
      case 'plugin:dialog|open':
        return disk.openAnswers.shift() ?? null;
      case 'list_dir':
        return [];
      default:
        return null;
    }
  };

  const bridge = installFakeBridge();
  bridge.invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) => {
    const waiting = gates.get(command)?.shift();
    if (waiting?.when === 'before') {
      waiting.arrive();
      await waiting.wait;
    }
    const failure = failures.get(command)?.shift();
    if (failure !== undefined) throw failure;
    const reply = answer(command, args);
    if (waiting?.when === 'after') {
      waiting.arrive();
      await waiting.wait;
    }
    return reply;
  });

  const disk: TestDisk = {
    bridge,
    files,
    saveAnswers: [],
    openAnswers: [],
    put: (path, content, encoding = { name: 'UTF-8', bom: false }) =>
      store(path, content, encoding, false),
    rename(from, to) {
      const file = files.get(from);
      if (!file) throw new Error(`no file ${from}`);
      files.delete(from);
      files.set(to, file);
    },
    remove: (path) => void files.delete(path),
    failNext(command, error) {
      failures.set(command, [...(failures.get(command) ?? []), error]);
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
    uninstall: () => bridge.uninstall(),
  };
  return disk;
}

/** Collects the toasts raised while installed; `stop` removes the listener. */
export function collectToasts(): {
  toasts: { message: string; kind?: string }[];
  stop: () => void;
} {
  const toasts: { message: string; kind?: string }[] = [];
  const listener = (event: Event) =>
    toasts.push((event as CustomEvent<{ message: string; kind?: string }>).detail);
  window.addEventListener('vorlane:toast', listener);
  return { toasts, stop: () => window.removeEventListener('vorlane:toast', listener) };
}

/** A fresh page for document tests: one blank tab, default settings, an empty reopen slot. */
export async function resetDocumentPage(settings: Record<string, unknown> = {}): Promise<void> {
  const [{ resetSettingsForTests }, { useDocumentStore }, { createDefaultTab }, closed, host] =
    await Promise.all([
      import('../../base/settings'),
      import('../documentStore'),
      import('../documentTab'),
      import('./lastClosedDocument'),
      import('./appHost'),
    ]);
  resetSettingsForTests(settings);
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
  closed.forgetClosedDocument();
  host.setDocumentAppHost(null);
}
