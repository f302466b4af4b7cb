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
}: {
  extra?: string[];
  post?: (text: string) => Promise<unknown>;
  compositing?: 'on' | 'off';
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
      .replace('__VORLANE_COMPOSITING__', compositing),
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
