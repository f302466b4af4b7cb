// Enlarged diagrams and formulas on the real program: viewer windows opened
// from the main page (their native title, size, theme and language, zoom,
// full screen and Escape, what they may not do, failures and hostile
// sources), every viewer closing with the main window, and the action strip
// of a document in preview mode copying an image and the source onto the
// desktop clipboard.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { invoke, makeHome, waitInPage } from './harness.mjs';
import {
  docsFolder,
  englishSettings,
  eventually,
  openFromMenu,
  pressKeys,
  programPid,
  startEditor,
  windowState,
  windowTitle,
} from './editorHelpers.mjs';

const englishTitle = 'Vorlane — Diagram and formula preview';
const chineseTitle = '沃岚 — 图表与公式预览';
const F11 = '\uE03B';
const Escape = '\uE00C';

function xprop(...args) {
  return execFileSync('xprop', args, { encoding: 'utf8' });
}

/** The program's X windows whose title is `title`. */
function windowsTitled(pid, title) {
  const list = xprop('-root', '_NET_CLIENT_LIST').match(/0x[0-9a-f]+/g) ?? [];
  return list.filter((id) => {
    try {
      const owner = xprop('-id', id, '_NET_WM_PID').match(/= (\d+)/);
      return owner && Number(owner[1]) === pid && windowTitle(id) === title;
    } catch {
      return false; // the window went away meanwhile
    }
  });
}

/**
 * Opens a viewer from the main page and switches the session to it; the
 * session then drives the viewer's page until `backToMain`.
 */
async function openViewer(app, data) {
  const { driver } = app;
  const main = await driver.getWindowHandle();
  const before = new Set(await driver.getWindowHandles());
  const reply = await invoke(driver, 'open_visual_preview', { data });
  assert.deepEqual(reply, { ok: null });
  const handle = await eventually(async () =>
    (await driver.getWindowHandles()).find((h) => !before.has(h)),
  );
  await driver.switchToWindow(handle);
  await waitInPage(
    driver,
    `() => document.querySelector('dialog.visual-viewer[open], .visual-preview-error')`,
    30_000,
  );
  return { handle, main };
}

async function backToMain(app, main) {
  await app.driver.switchToWindow(main);
}

/**
 * Runs `body` with the session on a new viewer of `data`; afterwards the
 * viewer is closed (unless `body` closed it) and the session is back on the
 * main page, also when `body` failed.
 */
async function withViewer(app, data, body) {
  const { handle, main } = await openViewer(app, data);
  try {
    await body({ handle, main });
  } finally {
    if ((await app.driver.getWindowHandles()).includes(handle)) {
      await app.driver.switchToWindow(handle);
      await app.driver.closeWindow();
    }
    await backToMain(app, main);
  }
}

async function viewerState(driver) {
  return driver.executeScript(
    `const d = document.querySelector('dialog.visual-viewer');
     return {
       theme: document.documentElement.dataset.theme,
       lang: document.documentElement.lang,
       width: innerWidth,
       height: innerHeight,
       native: d ? d.classList.contains('visual-viewer--native') : false,
       header: d ? d.querySelector('.visual-viewer-header strong').textContent : null,
       hint: d ? d.querySelector('.visual-viewer-hint').textContent : null,
       readout: d ? d.querySelector('.visual-viewer-readout').textContent : null,
       buttons: d ? d.querySelectorAll('.visual-viewer-controls button').length : 0,
       // Not "error": the WebDriver client takes such a reply for a failure.
       failure: document.querySelector('.visual-preview-error')?.textContent ?? null,
     };`,
    [],
  );
}

/** The PNG on the desktop clipboard: its width and height from the IHDR chunk. */
function clipboardPngSize() {
  const targets = execFileSync('xclip', ['-selection', 'clipboard', '-t', 'TARGETS', '-o'], {
    encoding: 'utf8',
  });
  if (!targets.split('\n').includes('image/png')) return null;
  const png = execFileSync('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o']);
  if (png.subarray(1, 4).toString() !== 'PNG') return null;
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

function clipboardText() {
  return execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8' });
}

describe('viewer windows', () => {
  let app;
  let pid;
  before(async () => {
    app = await startEditor({ settings: englishSettings() });
    pid = programPid(app.home);
  });
  after(async () => app?.close());

  test('a formula opens in an English dark window of its own, zooms, goes full screen and closes with Escape', async () => {
    const data = { kind: 'math', source: '\\frac{a}{b} + x^2', locale: 'en', theme: 'dark' };
    await withViewer(app, data, async ({ handle }) => {
      const state = await viewerState(app.driver);
      assert.deepEqual(state, {
        theme: 'dark',
        lang: 'en',
        width: 1100,
        height: 760,
        native: true,
        header: 'Diagram and formula preview',
        hint: 'Scroll to zoom · Drag to pan · F11 fullscreen · Esc to exit fullscreen or close',
        // A small formula fits at 100 %, never larger.
        readout: '100%',
        buttons: 2,
        failure: null,
      });
      const loaded = await app.driver.executeScript(
        `return { katex: !!document.querySelector('.visual-viewer .katex'),
                  editor: !!document.querySelector('.cm-editor'),
                  app: !!document.querySelector('.app:not(.startup-shell)') };`,
        [],
      );
      assert.deepEqual(loaded, { katex: true, editor: false, app: false });

      const [id] = await eventually(() => {
        const ids = windowsTitled(pid, englishTitle);
        return ids.length === 1 ? ids : null;
      });
      await eventually(() => xprop('-id', id, '_GTK_THEME_VARIANT').includes('"dark"'));

      // The zoom-in button and the wheel change the read-out.
      await app.driver.executeScript(
        `document.querySelectorAll('.visual-viewer-controls button')[1].click();`,
        [],
      );
      assert.equal((await viewerState(app.driver)).readout, '125%');
      await app.driver.executeScript(
        `const v = document.querySelector('.visual-viewer-viewport');
         v.dispatchEvent(new WheelEvent('wheel', { deltaY: -120, bubbles: true, cancelable: true }));`,
        [],
      );
      assert.equal((await viewerState(app.driver)).readout, '138%');

      // F11 goes full screen; the first Escape leaves it, the second closes.
      await pressKeys(app.driver, F11);
      await eventually(() => windowState(id).includes('_NET_WM_STATE_FULLSCREEN'));
      await pressKeys(app.driver, Escape);
      await eventually(() => !windowState(id).includes('_NET_WM_STATE_FULLSCREEN'));
      assert.equal(windowsTitled(pid, englishTitle).length, 1);
      // The window goes with this key: its release has no window left to reach.
      await app.driver.performActions([
        {
          type: 'key',
          id: 'keyboard',
          actions: [
            { type: 'keyDown', value: Escape },
            { type: 'keyUp', value: Escape },
          ],
        },
      ]);
      await app.driver.releaseActions().catch(() => undefined);
      await eventually(() => windowsTitled(pid, englishTitle).length === 0);
      await eventually(async () => !(await app.driver.getWindowHandles()).includes(handle));
    });
  });

  test('only exactly "en" and "dark" give the English title and a dark window', async () => {
    const data = { kind: 'math', source: 'e^{i\\pi}', locale: 'EN', theme: 'Dark' };
    await withViewer(app, data, async () => {
      const state = await viewerState(app.driver);
      assert.equal(state.theme, 'Dark');
      assert.equal(state.lang, 'zh-CN');
      assert.equal(state.header, '图表与公式预览');
      const [id] = await eventually(() => {
        const ids = windowsTitled(pid, chineseTitle);
        return ids.length === 1 ? ids : null;
      });
      assert.equal(xprop('-id', id, '_GTK_THEME_VARIANT').includes('"dark"'), false);
    });
    await eventually(() => windowsTitled(pid, chineseTitle).length === 0);
  });

  test('a viewer may read its data and use its window, nothing else', async () => {
    const data = { kind: 'math', source: 'x', locale: 'en', theme: 'light' };
    await withViewer(app, data, async () => {
      assert.deepEqual(await invoke(app.driver, 'get_visual_preview'), { ok: data });
      const opened = await invoke(app.driver, 'open_visual_preview', { data });
      assert.match(
        opened.err ?? '',
        /^open_visual_preview not allowed on window "visual-preview-\d+"$/,
      );
      for (const command of ['get_startup_file', 'read_text_file', 'plugin:window|minimize']) {
        const reply = await invoke(app.driver, command, { path: '/etc/hostname' });
        assert.match(reply.err ?? '', /not allowed on window "visual-preview-\d+"/, command);
      }
      const posted = await app.driver.executeAsyncScript(
        `const done = arguments[0];
         fetch('/__clipboard/image?width=1&height=1', { method: 'POST', body: new Uint8Array(4) })
           .then(async (r) => done([r.status, await r.text()]), (e) => done([0, String(e)]));`,
        [],
      );
      assert.equal(posted[0], 403);
      assert.match(
        posted[1],
        /^plugin:clipboard-manager\|write_image not allowed on window "visual-preview-\d+"$/,
      );
    });
  });

  test('a Mermaid error or a source past its size limit shows "visual.failed" in the page', async () => {
    for (const source of ['graph TD\n  A -->', `graph TD\n${'  A --> B\n'.repeat(6000)}`]) {
      const data = { kind: 'mermaid', source, locale: 'en', theme: 'light' };
      await withViewer(app, data, async () => {
        assert.equal(
          (await viewerState(app.driver)).failure,
          'Could not complete the action. Check the rendering and try again.',
        );
      });
    }
  });

  test('hostile sources run nothing', async () => {
    const hostile = [
      {
        kind: 'mermaid',
        source:
          '%%{init: {"securityLevel": "loose"}}%%\ngraph TD\n  A["<img src=x onerror=window.__ran=1>"] --> B\n  click A call __ranCall()',
      },
      { kind: 'math', source: '\\href{javascript:window.__ran=1}{x} + \\url{javascript:alert(1)}' },
      { kind: 'math', source: '\\htmlId{x}{<img src=x onerror=window.__ran=1>}' },
    ];
    for (const request of hostile) {
      await withViewer(app, { ...request, locale: 'en', theme: 'light' }, async () => {
        const outcome = await app.driver.executeAsyncScript(
          `const done = arguments[0];
           window.__ranCall = () => { window.__ran = 2; };
           document.querySelectorAll('.visual-viewer a, .visual-viewer .node').forEach((el) => el.dispatchEvent(new MouseEvent('click', { bubbles: true })));
           setTimeout(() => done({
             ran: window.__ran ?? null,
             handlers: document.querySelectorAll('[onerror], [onclick]').length,
             scriptLinks: Array.from(document.querySelectorAll('a')).filter((a) => /^javascript:/i.test(a.getAttribute('href') ?? '')).length,
           }), 300);`,
          [],
        );
        assert.deepEqual(outcome, { ran: null, handlers: 0, scriptLinks: 0 }, request.source);
      });
    }
  });
});

describe('viewers and the main window', () => {
  test('every viewer goes with the main window', async () => {
    const app = await startEditor({ settings: englishSettings() });
    try {
      const pid = programPid(app.home);
      for (const source of ['a', 'b']) {
        const { main } = await openViewer(app, {
          kind: 'math',
          source,
          locale: 'en',
          theme: 'light',
        });
        await backToMain(app, main);
      }
      assert.equal(windowsTitled(pid, englishTitle).length, 2);
      await invoke(app.driver, 'plugin:window|destroy').catch(() => undefined);
      await eventually(() => {
        try {
          process.kill(pid, 0);
          return windowsTitled(pid, englishTitle).length === 0;
        } catch {
          return true; // the program has ended
        }
      }, 20_000);
    } finally {
      await app.close();
    }
  });
});

describe('the action strip in preview mode', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
    const path = join(docs, 'visual.md');
    writeFileSync(
      path,
      [
        '# Visuals',
        '',
        '```mermaid',
        'graph LR',
        '  A[Start] --> B[End]',
        '```',
        '',
        '$$',
        'E = mc^2',
        '$$',
        '',
      ].join('\n'),
    );
    await openFromMenu(app, path);
    await waitInPage(
      app.driver,
      `() => document.querySelector('.md-mermaid-inner[data-visual-ready="true"] svg') && document.querySelector('.md-math-block .katex')`,
      30_000,
    );
  });
  after(async () => app?.close());

  const strip = (selector) =>
    `Array.from(document.querySelector(${JSON.stringify(selector)}).closest('.md-visual-actions-host').querySelectorAll('.md-visual-actions button'))`;

  test('copy image of a 400 × 300 diagram leaves an 864 × 664 PNG on the clipboard', async () => {
    // Text first, so an image found later is this copy's.
    // xclip stays behind to serve it: it must not hold this process's pipes.
    execFileSync('xclip', ['-selection', 'clipboard', '-i'], {
      input: 'before',
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    // The drawing's own viewBox decides its size: made exactly 400 × 300.
    await app.driver.executeScript(
      `document.querySelector('.md-mermaid-inner > svg').setAttribute('viewBox', '0 0 400 300');`,
      [],
    );
    await app.driver.executeScript(`${strip('.md-mermaid-inner')}[1].click();`, []);
    const png = await eventually(() => clipboardPngSize(), 20_000);
    assert.deepEqual(png, { width: 864, height: 664 });
    await waitInPage(app.driver, `() => /Copied/.test(document.body.innerText)`);
  });

  test('copy source gives the fence or the TeX', async () => {
    await app.driver.executeScript(`${strip('.md-mermaid-inner')}[2].click();`, []);
    await eventually(() => clipboardText() === '```mermaid\ngraph LR\n  A[Start] --> B[End]\n```');
    await app.driver.executeScript(`${strip('.md-math-block .katex')}[2].click();`, []);
    await eventually(() => clipboardText() === 'E = mc^2');
  });

  test('enlarge opens the drawing in a viewer window', async () => {
    const main = await app.driver.getWindowHandle();
    const before = new Set(await app.driver.getWindowHandles());
    await app.driver.executeScript(`${strip('.md-mermaid-inner')}[0].click();`, []);
    const handle = await eventually(async () =>
      (await app.driver.getWindowHandles()).find((h) => !before.has(h)),
    );
    await app.driver.switchToWindow(handle);
    await waitInPage(
      app.driver,
      `() => document.querySelector('dialog.visual-viewer[open] svg')`,
      30_000,
    );
    const text = await app.driver.executeScript(
      `return document.querySelector('dialog.visual-viewer svg').textContent;`,
      [],
    );
    assert.match(text, /Start/);
    await app.driver.closeWindow();
    await app.driver.switchToWindow(main);
  });
});
