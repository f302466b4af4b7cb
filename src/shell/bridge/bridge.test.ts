// @vitest-environment jsdom
// The injected scripts as the page meets them: each test evaluates the real
// files in a fresh frame (its own window and globals) whose "vorlane"
// message handler is a stub that records every message and lets the test
// answer it, as the shell would.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, test } from 'vitest';
import type { BridgeEvent, VorlaneBridge } from '../../../web/platform/bridge';

const token = '0123456789abcdef0123456789abcdef';

const folder = dirname(fileURLToPath(import.meta.url));

function script(name: string): string {
  return readFileSync(join(folder, name), 'utf8');
}

interface Posted {
  text: string;
  command: string;
  args: Record<string, unknown>;
  answer(reply: unknown): void;
  fail(error: unknown): void;
}

type ShellBridge = VorlaneBridge & {
  __emit(event: string, payload: unknown): void;
  __channel(id: number, message: unknown): void;
};

type FrameWindow = Window & typeof globalThis & { eval(source: string): unknown };

interface Page {
  window: FrameWindow;
  bridge: ShellBridge;
  posted: Posted[];
  /** Lets the page's pending timers (the channel release) run. */
  nextTask(): Promise<void>;
}

const frames: HTMLIFrameElement[] = [];

afterEach(() => {
  for (const frame of frames.splice(0)) frame.remove();
});

/**
 * A fresh page with the bridge (and `extra` scripts) injected. `post`
 * replaces the stub's recording, for handlers that fail at once.
 */
function loadPage({
  extra = [] as string[],
  post,
  compositing = 'on',
  pieceLength,
}: {
  extra?: string[];
  post?: (text: string) => Promise<unknown>;
  compositing?: 'on' | 'off';
  /** The piece length the shell writes in; left as a placeholder when absent. */
  pieceLength?: number;
} = {}): Page {
  const frame = document.createElement('iframe');
  document.body.append(frame);
  frames.push(frame);
  const window = frame.contentWindow as FrameWindow;
  const posted: Posted[] = [];
  const record = (text: string) =>
    new Promise<unknown>((resolve, reject) => {
      const message = JSON.parse(text.slice(token.length)) as {
        cmd: string;
        args: Record<string, unknown>;
      };
      posted.push({
        text,
        command: message.cmd,
        args: message.args,
        answer: (reply) => resolve(JSON.stringify(reply)),
        fail: reject,
      });
    });
  Object.assign(window, {
    webkit: { messageHandlers: { vorlane: { postMessage: post ?? record } } },
  });
  window.eval(
    script('bridge.js')
      .replace('__VORLANE_PAGE_TOKEN__', token)
      .replace('__VORLANE_COMPOSITING__', compositing)
      .replace(
        '__VORLANE_PIECE_LENGTH__',
        pieceLength === undefined ? '__VORLANE_PIECE_LENGTH__' : String(pieceLength),
      ),
  );
  for (const name of extra) window.eval(script(name));
  const bridge = (window as unknown as { __VORLANE__: ShellBridge }).__VORLANE__;
  return {
    window,
    bridge,
    posted,
    nextTask: () => new Promise((resolve) => window.setTimeout(resolve, 0)),
  };
}

/** Every way `promise` settled, once it has. */
async function outcomes(promise: Promise<unknown>, page: Page): Promise<unknown[]> {
  const seen: unknown[] = [];
  promise.then(
    (value) => seen.push({ ok: value }),
    (error) => seen.push({ err: error }),
  );
  await page.nextTask();
  await page.nextTask();
  return seen;
}

describe('acceleratedCompositing', () => {
  test('says what the shell wrote in place of its placeholder', () => {
    expect(loadPage({ compositing: 'on' }).bridge.acceleratedCompositing).toBe(true);
    expect(loadPage({ compositing: 'off' }).bridge.acceleratedCompositing).toBe(false);
  });
});

describe('invoke', () => {
  test('posts one message that starts with the page token and settles exactly once', async () => {
    const page = loadPage();
    const cases: { reply: (posted: Posted) => void; expected: unknown }[] = [
      { reply: (p) => p.answer({ ok: { size: 3 } }), expected: { ok: { size: 3 } } },
      { reply: (p) => p.answer({ ok: null }), expected: { ok: null } },
      { reply: (p) => p.answer({ err: 'file_not_found' }), expected: { err: 'file_not_found' } },
      { reply: (p) => p.answer({ err: '' }), expected: { err: '' } },
      {
        reply: (p) => p.fail(new Error('the web view went away')),
        expected: { err: 'the web view went away' },
      },
    ];
    for (const { reply, expected } of cases) {
      const before = page.posted.length;
      const call = page.bridge.invoke('read_file', { path: '/tmp/a' });
      expect(page.posted.length).toBe(before + 1);
      const posted = page.posted[before];
      expect(posted.text.startsWith(token + '{')).toBe(true);
      expect(posted.command).toBe('read_file');
      expect(posted.args).toEqual({ path: '/tmp/a' });
      reply(posted);
      // A second answer is ignored: the call has settled.
      posted.answer({ ok: 'late' });
      expect(await outcomes(call, page)).toEqual([expected]);
    }
  });

  test('sends no arguments as an empty object', async () => {
    const page = loadPage();
    void page.bridge.invoke('get_startup_file');
    void page.bridge.invoke('get_startup_file', undefined);
    expect(page.posted.map((p) => p.args)).toEqual([{}, {}]);
  });

  test('rejects a reply that is no JSON, and a handler that throws, without throwing', async () => {
    const garbled = loadPage({ post: async () => 'not json' });
    expect(await outcomes(garbled.bridge.invoke('x'), garbled)).toEqual([
      { err: 'invalid reply from the shell' },
    ]);

    const throwing = loadPage({
      post: () => {
        throw new Error('message too large');
      },
    });
    let call: Promise<unknown> | undefined;
    expect(() => (call = throwing.bridge.invoke('x'))).not.toThrow();
    expect(await outcomes(call!, throwing)).toEqual([{ err: 'message too large' }]);
  });

  test('rejects a BigInt argument with the serialiser message and posts nothing', async () => {
    const page = loadPage();
    let serialiserMessage = '';
    try {
      page.window.JSON.stringify({ n: BigInt(1) });
    } catch (error) {
      serialiserMessage = (error as Error).message;
    }
    expect(serialiserMessage).not.toBe('');
    const call = page.bridge.invoke('write_file', { path: '/tmp/a', n: BigInt(1) });
    expect(await outcomes(call, page)).toEqual([{ err: serialiserMessage }]);
    expect(page.posted).toEqual([]);
  });

  test('keeps the token out of page globals and of anything the page can replace', async () => {
    const page = loadPage();
    const seenByPage: unknown[] = [];
    // Page code replacing the handler and the serialiser after start-up.
    const handler = (
      page.window as unknown as {
        webkit: { messageHandlers: Record<string, { postMessage: unknown }> };
      }
    ).webkit.messageHandlers.vorlane;
    handler.postMessage = (text: unknown) => {
      seenByPage.push(text);
      return Promise.resolve('{"ok":null}');
    };
    const stringify = page.window.JSON.stringify;
    page.window.JSON.stringify = ((...args: Parameters<typeof JSON.stringify>) => {
      seenByPage.push(args[0]);
      return stringify(...args);
    }) as typeof JSON.stringify;

    void page.bridge.invoke('read_file', { path: '/tmp/a' });
    expect(page.posted).toHaveLength(1);
    expect(page.posted[0].text.startsWith(token)).toBe(true);
    expect(JSON.stringify(seenByPage)).not.toContain(token);

    const reachable: unknown[] = [page.bridge, ...Object.values(page.bridge)];
    for (const name of Object.getOwnPropertyNames(page.window)) {
      try {
        reachable.push((page.window as unknown as Record<string, unknown>)[name]);
      } catch {
        // a property that throws on access holds nothing
      }
    }
    for (const value of reachable) {
      if (typeof value === 'string') expect(value).not.toContain(token);
      if (typeof value === 'function') expect(String(value)).not.toContain(token);
    }
  });
});

/**
 * A shell that speaks the pieces protocol as src/shell/logic/bridge_texts.h
 * describes it: it keeps the pieces of each text, puts the texts in place
 * of their markers in the call, and answers each call with `answer(call)`,
 * handing out every reply string longer than `replyPiece` characters in
 * pieces of that length. `failPiece` refuses the piece with that index.
 */
function piecesShell({
  answer,
  replyPiece = 4,
  failPiece,
}: {
  answer: (call: { cmd: string; args: Record<string, unknown> }) => unknown;
  replyPiece?: number;
  failPiece?: number;
}) {
  const marker = '\u0000vorlane-text:';
  const received = new Map<string, string[]>();
  const held = new Map<string, string[]>();
  const pieceMessages: string[] = [];
  const commands: string[] = [];
  const takes: string[] = [];
  let nextHeld = 1;
  const replace = (value: unknown, swap: (text: string) => unknown): unknown => {
    if (typeof value === 'string') return swap(value);
    if (Array.isArray(value)) return value.map((item) => replace(item, swap));
    if (value && typeof value === 'object')
      return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, replace(v, swap)]));
    return value;
  };
  const post = async (text: string): Promise<unknown> => {
    const body = text.slice(token.length);
    const piece = /^text-piece (\d+) (\d+) (more|last)\n/.exec(body);
    if (piece) {
      pieceMessages.push(body.slice(piece[0].length));
      if (Number(piece[2]) === failPiece) throw new Error('piece refused');
      const pieces = received.get(piece[1]) ?? [];
      pieces.push(body.slice(piece[0].length));
      received.set(piece[1], pieces);
      return JSON.stringify({ ok: null });
    }
    const take = /^text-take (\d+) (\d+)$/.exec(body);
    if (take) {
      takes.push(`${take[1]}:${take[2]}`);
      return held.get(take[1])![Number(take[2])];
    }
    commands.push(body);
    const call = JSON.parse(body) as { cmd: string; args: Record<string, unknown> };
    const args = replace(call.args, (s) =>
      s.startsWith(marker) ? received.get(s.slice(marker.length))!.join('') : s,
    ) as Record<string, unknown>;
    const texts: [number, number][] = [];
    const ok = replace(answer({ cmd: call.cmd, args }), (s) => {
      if (s.length <= replyPiece && !s.startsWith(marker)) return s;
      const id = nextHeld++;
      const pieces: string[] = [];
      for (let i = 0; i < s.length; i += replyPiece) pieces.push(s.slice(i, i + replyPiece));
      held.set(String(id), pieces);
      texts.push([id, pieces.length]);
      return marker + id;
    });
    return JSON.stringify(texts.length > 0 ? { ok, texts } : { ok });
  };
  return { post, pieceMessages, commands, takes };
}

describe('long strings', () => {
  // Each text puts a surrogate pair, a CR/LF pair or a marker's look-alike
  // where a piece of 4 would end.
  const cases = [
    { name: 'a pair across an edge', text: 'abc😀def😀gh' },
    { name: 'a pair at every place', text: '😀a😀bb😀ccc😀' },
    { name: 'CR and LF across edges', text: 'abc\r\ndef\r\ng\r\r\n\n' },
    { name: 'Chinese and a lone surrogate', text: '中文中文中' + '\ud800' + '文' },
    { name: 'just over one piece', text: 'abcde' },
  ];

  test.each(cases)('reach the shell whole and come back whole: $name', async ({ text }) => {
    const shell = piecesShell({ answer: (call) => call.args });
    const page = loadPage({ post: shell.post, pieceLength: 4 });
    const args = { path: '/tmp/a', content: text, nested: [{ deep: text }], short: 'ab' };
    const reply = await page.bridge.invoke('write_file', args);
    // A lone surrogate arrives as U+FFFD, as the JSON encoder writes one.
    const arrived = text.replace('\ud800', '\ufffd');
    expect(reply).toEqual({ ...args, content: arrived, nested: [{ deep: arrived }] });
    const pieces = shell.pieceMessages;
    expect(pieces.every((piece) => piece.length <= 4)).toBe(true);
    // No two pieces part a surrogate pair.
    for (let i = 1; i < pieces.length; i += 1)
      expect(/[\ud800-\udbff]$/.test(pieces[i - 1]) && /^[\udc00-\udfff]/.test(pieces[i])).toBe(
        false,
      );
    // The call itself carries markers, not the texts.
    expect(shell.commands.every((message) => !message.includes(text))).toBe(true);
  });

  test('a short string that looks like a marker travels as a text too', async () => {
    const shell = piecesShell({ answer: (call) => call.args.content });
    const page = loadPage({ post: shell.post, pieceLength: 4 });
    const lookAlike = '\u0000vorlane-text:1';
    expect(await page.bridge.invoke('write_file', { content: lookAlike })).toBe(lookAlike);
    expect(shell.pieceMessages.join('')).toBe(lookAlike);
  });

  test('a reply longer than a piece is taken piece by piece, in order', async () => {
    const long = 'x'.repeat(10) + '😀' + 'y'.repeat(5);
    const shell = piecesShell({ answer: () => ({ content: long, list: [long, 'ok'] }) });
    const page = loadPage({ post: shell.post, pieceLength: 4 });
    expect(await page.bridge.invoke('read_text_file', { path: '/tmp/a' })).toEqual({
      content: long,
      list: [long, 'ok'],
    });
    expect(shell.takes).toEqual([
      '1:0',
      '1:1',
      '1:2',
      '1:3',
      '1:4',
      '2:0',
      '2:1',
      '2:2',
      '2:3',
      '2:4',
    ]);
  });

  test('a refused piece rejects the call, and the call is never sent', async () => {
    const shell = piecesShell({ answer: () => null, failPiece: 1 });
    const page = loadPage({ post: shell.post, pieceLength: 4 });
    const call = page.bridge.invoke('write_file', { content: 'abcdefghij' });
    await expect(call).rejects.toBe('piece refused');
    expect(shell.pieceMessages).toEqual(['abcd', 'efgh']);
    expect(shell.commands).toEqual([]);
  });
});

describe('reply tables', () => {
  // The sample of tests/shell/reply_tables_test.cc, as the shell writes it:
  // shared starts in UTF-16 code units ("é" one, "😀" two).
  const marker = '\u0000vorlane-text:';
  const rows = [
    { name: 'été.md', path: '/d/été.md', is_dir: false, size: 1 },
    { name: 'été😀.md', path: '/d/été😀.md', is_dir: true, size: null },
    { name: 'b"q', path: '/d/b"q', is_dir: false, size: 2.5 },
  ];
  const table = [
    ['name', 'path', 'is_dir', 'size'],
    3,
    [
      { shared: [0, 3, 0], rest: ['été.md', '😀.md', 'b"q'] },
      { shared: [0, 6, 3], rest: ['/d/été.md', '😀.md', 'b"q'] },
      [false, true, false],
      [1, null, 2.5],
    ],
  ];

  test('are read back into the objects they stand for, members in order', async () => {
    const page = loadPage();
    const call = page.bridge.invoke('list_dir', { path: '/d' });
    page.posted[0].answer({
      ok: { entries: marker + 'table-0', other: [marker + 'table-1', 'x'] },
      tables: [table, [['a'], 2, [[1, 2]]]],
    });
    const reply = (await call) as { entries: typeof rows; other: unknown[] };
    expect(reply).toEqual({ entries: rows, other: [[{ a: 1 }, { a: 2 }], 'x'] });
    expect(reply.entries.map((row) => Object.keys(row))).toEqual(
      rows.map(() => ['name', 'path', 'is_dir', 'size']),
    );
  });

  test('hold the markers of long texts, which are taken as in any reply', async () => {
    const takes: string[] = [];
    const page = loadPage({
      post: async (text) => {
        const body = text.slice(token.length);
        if (body.startsWith('text-take ')) {
          takes.push(body);
          return 'a long name';
        }
        return JSON.stringify({
          ok: marker + 'table-0',
          tables: [[['name'], 2, [{ shared: [0, 0], rest: [marker + '1', 'b'] }]]],
          texts: [[1, 1]],
        });
      },
    });
    expect(await page.bridge.invoke('list_dir', { path: '/d' })).toEqual([
      { name: 'a long name' },
      { name: 'b' },
    ]);
    expect(takes).toEqual(['text-take 1 0']);
  });
});

describe('channels', () => {
  test('receive messages until the last call that carried them has settled', async () => {
    const page = loadPage();
    const channel = new page.bridge.Channel<string>();
    const received: string[] = [];
    channel.onmessage = (message) => received.push(message);

    const first = page.bridge.invoke('generate_ai_text', { onEvent: channel });
    const second = page.bridge.invoke('generate_ai_text', { onEvent: channel });
    expect(page.posted[0].args.onEvent).toBe(`__CHANNEL__:${channel.id}`);

    page.bridge.__channel(channel.id, 'one');
    page.posted[0].answer({ ok: null });
    await first;
    await page.nextTask();
    page.bridge.__channel(channel.id, 'two');
    page.posted[1].answer({ err: 'cancelled' });
    await second.catch(() => {});
    // In the task that settled the last call: still delivered.
    page.bridge.__channel(channel.id, 'three');
    await page.nextTask();
    page.bridge.__channel(channel.id, 'after the last call');
    expect(received).toEqual(['one', 'two', 'three']);

    // Carried by a new call, a released channel receives again.
    void page.bridge.invoke('generate_ai_text', { onEvent: channel });
    page.bridge.__channel(channel.id, 'again');
    expect(received).toEqual(['one', 'two', 'three', 'again']);
  });

  test('are released when their call cannot be sent', async () => {
    const page = loadPage({
      post: () => {
        throw new Error('not sent');
      },
    });
    const channel = new page.bridge.Channel<string>();
    const received: string[] = [];
    channel.onmessage = (message) => received.push(message);
    await page.bridge.invoke('generate_ai_text', { onEvent: channel }).catch(() => {});
    page.bridge.__channel(channel.id, 'after');
    expect(received).toEqual([]);
  });
});

describe('listen', () => {
  test('announces the first handler of an event and the last one going', async () => {
    const page = loadPage();
    const commands = () => page.posted.map((p) => `${p.command} ${String(p.args.event)}`);
    const seen: string[] = [];
    const first = page.bridge.listen('file-changed', (e: BridgeEvent) =>
      seen.push(`a:${e.payload}`),
    );
    expect(commands()).toEqual(['plugin:event|listen file-changed']);
    page.posted[0].answer({ ok: null });
    const unlistenFirst = await first;
    const unlistenSecond = await page.bridge.listen('file-changed', (e: BridgeEvent) =>
      seen.push(`b:${e.payload}`),
    );
    expect(commands()).toHaveLength(1);

    page.bridge.__emit('file-changed', '/tmp/a.md');
    page.bridge.__emit('dir-changed', '/tmp');
    expect(seen).toEqual(['a:/tmp/a.md', 'b:/tmp/a.md']);

    unlistenFirst();
    unlistenFirst();
    expect(commands()).toHaveLength(1);
    page.bridge.__emit('file-changed', '/tmp/b.md');
    expect(seen).toEqual(['a:/tmp/a.md', 'b:/tmp/a.md', 'b:/tmp/b.md']);

    unlistenSecond();
    expect(commands()).toEqual([
      'plugin:event|listen file-changed',
      'plugin:event|unlisten file-changed',
    ]);
    page.bridge.__emit('file-changed', '/tmp/c.md');
    expect(seen).toHaveLength(3);
  });

  test('forgets the handler when the shell refuses the listen', async () => {
    const page = loadPage();
    const seen: unknown[] = [];
    const refused = page.bridge.listen('window:resized', (e: BridgeEvent) => seen.push(e.payload));
    page.posted[0].answer({ err: 'plugin:event|listen not allowed on window "pdf-export-1"' });
    await expect(refused).rejects.toBe('plugin:event|listen not allowed on window "pdf-export-1"');
    page.bridge.__emit('window:resized', { width: 1, height: 1 });
    expect(seen).toEqual([]);
    // The next handler is the first again.
    void page.bridge.listen('window:resized', () => {});
    expect(page.posted.map((p) => p.command)).toEqual([
      'plugin:event|listen',
      'plugin:event|listen',
    ]);
  });

  test('keeps calling the other handlers when one throws', async () => {
    const page = loadPage();
    const errors: unknown[] = [];
    page.window.addEventListener('error', (event) => {
      errors.push(event.error);
      event.preventDefault();
    });
    const seen: unknown[] = [];
    void page.bridge.listen('open-file', () => {
      throw new Error('handler failed');
    });
    page.posted[0].answer({ ok: null });
    await page.bridge.listen('open-file', (e: BridgeEvent) => seen.push(e.payload));
    page.bridge.__emit('open-file', '/tmp/a.md');
    expect(seen).toEqual(['/tmp/a.md']);
    // The failure is reported as the page's own uncaught error.
    await page.nextTask();
    expect(errors.map((error) => (error as Error).message)).toEqual(['handler failed']);
  });
});

describe('outside links', () => {
  test('a link clicked by script opens nothing', async () => {
    const page = loadPage({ extra: ['opener_links.js'] });
    const link = page.window.document.createElement('a');
    link.href = 'https://example.com/';
    link.target = '_blank';
    link.textContent = 'example';
    page.window.document.body.append(link);
    link.click();
    link.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true, ctrlKey: true }));
    expect(page.posted).toEqual([]);
  });
});
