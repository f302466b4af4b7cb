// @vitest-environment jsdom
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  CommandError,
  commandNames,
  isCommandError,
  onUpdateFound,
  readTextFile,
  scheduleUpdateChecks,
  unwatchFile,
  watchFile,
  writeBinary,
  writeTextFile,
} from './commands';
import { revealItemsInDir } from './opener';
import { getCurrentWindow } from './window';
import { onDirChanged, onFileChanged, onOpenFile } from './events';
import { installFakeBridge, type FakeBridge } from './testing';
import { forgetDiskTexts, versionedTextLength } from './textVersions';

describe("the command map and the back end's command table", () => {
  // Written by the native build (tools/list_commands.cc); `make test` builds
  // it before the page's tests run.
  const buildDir = process.env.VORLANE_BUILD_DIR ?? 'build';
  const table = resolve(buildDir, 'commands.json');

  it('names the same commands', () => {
    if (!existsSync(table)) {
      throw new Error(`${table} is missing: build the program first (make build)`);
    }
    const backEnd = JSON.parse(readFileSync(table, 'utf8')) as string[];
    expect([...commandNames].sort()).toEqual([...backEnd].sort());
  });
});

describe('commands through the bridge', () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = installFakeBridge(() => null);
  });
  afterEach(() => bridge?.uninstall());

  it('send the argument shapes the back end decodes', async () => {
    await writeBinary('/d/a.png', new Uint8Array([1, 255]));
    await writeTextFile('/d/a.md', 'new', { name: 'UTF-8', bom: true }, 'old');
    await writeTextFile('/d/b.md', 'fresh', { name: 'UTF-16LE', bom: false });
    const paths = ['/d/a.md'];
    await watchFile(paths);
    await unwatchFile();
    await revealItemsInDir('/d/a.md');
    await scheduleUpdateChecks(8000, 21_600_000, 30_000);
    await scheduleUpdateChecks(null, null, 30_000);
    expect(bridge.invoke.mock.calls).toEqual([
      ['write_binary', { path: '/d/a.png', data: [1, 255] }],
      [
        'write_text_file',
        {
          path: '/d/a.md',
          content: 'new',
          encoding: { name: 'UTF-8', bom: true },
          expectedContent: 'old',
        },
      ],
      [
        'write_text_file',
        { path: '/d/b.md', content: 'fresh', encoding: { name: 'UTF-16LE', bom: false } },
      ],
      ['watch_file', { paths: ['/d/a.md'] }],
      ['unwatch_file', {}],
      ['plugin:opener|reveal_item_in_dir', { paths: ['/d/a.md'] }],
      [
        'plugin:updater|schedule_checks',
        { firstDelay: 8000, interval: 21_600_000, timeout: 30_000 },
      ],
      ['plugin:updater|schedule_checks', { firstDelay: null, interval: null, timeout: 30_000 }],
    ]);
    expect(bridge.invoke.mock.calls[3][1].paths).not.toBe(paths);
  });

  it.each([
    ['an error code', 'file_not_found', 'file_not_found'],
    ['a code with digits', 'ai_http_429', 'ai_http_429'],
    ['an operating-system text', 'Is a directory (os error 21)', null],
    ['a single word', 'refused', null],
    ['a code with more text', 'file_exists: /a.md', null],
  ])('reject with a CommandError for %s', async (_name, rejection, code) => {
    bridge.invoke.mockRejectedValue(rejection);
    const failure = await readTextFile('/d/a.md').catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CommandError);
    expect(failure).toMatchObject({
      name: 'CommandError',
      command: 'read_text_file',
      error: rejection,
      message: rejection,
      code,
    });
    expect(isCommandError(failure, 'file_not_found')).toBe(code === 'file_not_found');
  });

  it('reject with a CommandError when the serialiser or the bridge fails', async () => {
    const serialiser = new TypeError("BigInt value can't be serialized in JSON");
    bridge.invoke.mockRejectedValue(serialiser);
    const failure = await getCurrentWindow()
      .setTitle('x')
      .catch((e: unknown) => e);
    expect(failure).toMatchObject({
      command: 'plugin:window|set_title',
      error: serialiser.message,
      code: null,
      cause: serialiser,
    });
    bridge.uninstall();
    const missing = await unwatchFile().catch((e: unknown) => e);
    expect(missing).toMatchObject({ error: 'Vorlane bridge is not available' });
  });
});

describe('saves of long documents', () => {
  const long = 'x'.repeat(versionedTextLength);
  const edited = long + ' edited';
  const utf8 = { name: 'UTF-8', bom: false };
  let bridge: FakeBridge;
  let versionsKept = true;
  beforeEach(() => {
    forgetDiskTexts();
    versionsKept = true;
    bridge = installFakeBridge((command, args) => {
      if (command === 'read_text_file') return { content: long, encoding: utf8, fileIdentity: 'i' };
      if (args.expectedVersion !== undefined && !versionsKept) throw 'text_version_unknown';
      return 'i';
    });
  });
  afterEach(() => bridge.uninstall());

  /** What each write_text_file call expected: its version name or its text. */
  const expectations = () =>
    bridge.invoke.mock.calls
      .filter(([command]) => command === 'write_text_file')
      .map(([, args]) => ({
        version: typeof args.expectedVersion === 'string',
        content: args.expectedContent === undefined ? undefined : args.expectedContent.length,
      }));

  it('name the text read or saved last instead of sending it again', async () => {
    const read = await readTextFile('/d/a.md');
    await writeTextFile('/d/a.md', edited, utf8, read.content);
    await writeTextFile('/d/a.md', long, utf8, edited);
    expect(expectations()).toEqual([
      { version: true, content: undefined },
      { version: true, content: undefined },
    ]);
    // The version named is the one the read, then the first save, gave.
    const calls = bridge.invoke.mock.calls;
    expect(calls[1][1].expectedVersion).toBe(calls[0][1].textVersion);
    expect(calls[2][1].expectedVersion).toBe(calls[1][1].textVersion);
  });

  it.each([
    ['another text than the one noted', () => writeTextFile('/d/a.md', long, utf8, edited)],
    ['a short text', () => writeTextFile('/d/a.md', 'short', utf8, 'old')],
    ['another document', () => writeTextFile('/d/b.md', edited, utf8, long)],
  ])('send the text itself for %s', async (_name, save) => {
    await readTextFile('/d/a.md');
    await save();
    expect(expectations()[0].version).toBe(false);
    expect(expectations()[0].content).toBeGreaterThan(0);
  });

  it('send the text after all when the back end no longer keeps the version', async () => {
    const read = await readTextFile('/d/a.md');
    versionsKept = false;
    await expect(writeTextFile('/d/a.md', edited, utf8, read.content)).resolves.toBe('i');
    expect(expectations()).toEqual([
      { version: true, content: undefined },
      { version: false, content: long.length },
    ]);
  });
});

describe('back-end events', () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = installFakeBridge(() => null);
  });
  afterEach(() => bridge.uninstall());

  it.each([
    ['open-file', onOpenFile],
    ['file-changed', onFileChanged],
    ['dir-changed', onDirChanged],
  ] as const)('%s calls the handler with every payload until unsubscribed', async (event, on) => {
    const seen: string[] = [];
    const unsubscribe = await on((path) => seen.push(path));
    bridge.emit(event, '/a.md');
    bridge.emit(event, '/a.md');
    bridge.emit(event, '');
    bridge.emit('some-other-event', '/b.md');
    unsubscribe();
    bridge.emit(event, '/c.md');
    expect(seen).toEqual(['/a.md', '/a.md', '']);
    expect(bridge.listenerCount(event)).toBe(0);
  });

  it('update-available gives each update of the right shape, installed through the shell', async () => {
    const found: string[] = [];
    const install: (() => Promise<void>)[] = [];
    const unsubscribe = await onUpdateFound((update) => {
      found.push(update.version);
      install.push(() => update.downloadAndInstall(() => undefined));
    });
    const info = { version: '0.2.23', currentVersion: '0.2.22', notes: '', date: '' };
    bridge.emit('update-available', info);
    bridge.emit('update-available', { ...info, version: 2 });
    bridge.emit('update-available', null);
    bridge.emit('update-available', { version: '0.2.24' });
    unsubscribe();
    bridge.emit('update-available', info);
    expect(found).toEqual(['0.2.23']);
    await install[0]();
    expect(bridge.invoke).toHaveBeenLastCalledWith('plugin:updater|download_and_install', {
      onEvent: expect.anything(),
    });
  });
});
