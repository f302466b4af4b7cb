// What the look checks share: a display large enough for a 1920×1080
// window, a sample folder with a document that uses every kind of block,
// the program started in a language and colour theme with that folder open,
// and the table of every dialog and panel with how to open it and what shows
// it is open. The screenshots, the layout check and the accessibility check
// all walk this one table. The program talks to a fake AI provider (so the
// AI dialog and settings page have models to show) and to a loopback update
// server that offers a new version once the update row asks for it.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startXvfb } from '../bench/display.mjs';
import { answerDialogs, startEditor } from './editorHelpers.mjs';
import { startFakeProvider } from './fakeProvider.mjs';
import { makeHome, scaled, waitInPage } from './harness.mjs';
import { makeCertificates, startUpdateServer } from './updateServer.mjs';

/** The window sizes every dialog and panel is looked at in. */
export const viewportSizes = [
  [800, 600],
  [1920, 1080],
];

/**
 * Starts a private X server with a screen that holds the largest size and
 * points this process's children at it; answers the function that stops it.
 * The suite's own screen (1600×1000) is too small for 1920×1080.
 */
export function useLargeDisplay() {
  const { xvfb, display } = startXvfb('1920x1080');
  const previous = process.env.DISPLAY;
  process.env.DISPLAY = display;
  return () => {
    xvfb.kill();
    if (previous === undefined) delete process.env.DISPLAY;
    else process.env.DISPLAY = previous;
  };
}

export const sampleDocument = `---
title: Field notes
tags: [look, sample]
---

# Field notes 野外笔记

A paragraph with **strong**, *emphasis*, ~~struck~~ and ==highlighted== text,
\`inline code\`, a [link](https://example.com), H~2~O, x^2^ and <kbd>Ctrl</kbd>.
中文段落：编辑器应当在每个主题里都清晰易读，长句子自动换行而不超出窗口。

## Lists 列表

- First item
- Second item
  - Nested item
- [ ] An open task
- [x] A finished task

1. One
2. Two
3. Three

> A quotation that runs long enough to wrap onto a second line in a narrow
> window, to show the bar and the indent.

### Code

\`\`\`javascript
// A comment
function greet(name) {
  const count = 42;
  return \`Hello, \${name}\` + count;
}
\`\`\`

#### Math

$$
E = mc^2 + \\int_0^1 x\\,dx
$$

---

##### Table

| Name | Value |
| ---- | ----- |
| alpha | 1 |
| beta | 2 |

###### Last heading

The end.
`;

/** A folder "Notes" in the home with the sample document and a second file. */
export function writeSampleFolder(home) {
  const folder = join(home.home, 'Notes');
  mkdirSync(join(folder, 'drafts'), { recursive: true });
  const document = join(folder, 'field-notes.md');
  writeFileSync(document, sampleDocument);
  writeFileSync(join(folder, 'drafts', 'idea.md'), '# Idea\n\nField notes on an idea.\n');
  return { folder, document };
}

/** Raises an item of the application menu by its id, as the native menu would. */
export async function menuItem(driver, id) {
  await driver.executeScript(
    `window.dispatchEvent(new CustomEvent('vorlane-native-menu', { detail: arguments[0] }));`,
    [id],
  );
}

/** For each running look session (by its driver): puts a new version on offer. */
const updateOffers = new WeakMap();

/**
 * The loopback update server of one session, answering nothing until
 * `offer()`: the program's own check a few seconds after start-up then
 * finds no update, so the title bar looks the same in every row before
 * the update row.
 */
async function startLookUpdates() {
  const work = mkdtempSync(join(tmpdir(), 'vorlane-look-updates-'));
  makeCertificates(work);
  const server = await startUpdateServer(work);
  const manifestPath = '/downloads/latest/latest.json';
  return {
    env: {
      VORLANE_UPDATE_ENDPOINT: server.url(manifestPath),
      VORLANE_UPDATE_CA_FILE: join(work, 'ca.pem'),
    },
    offer: () =>
      server.serve(manifestPath, {
        body: Buffer.from(
          JSON.stringify({
            version: '99.0.0',
            notes: 'Look release',
            pub_date: '2026-12-01T00:00:00Z',
            platforms: {
              'linux-x86_64': { url: server.url('/vorlane'), signature: 'dW50cnVzdGVk' },
            },
          }),
        ),
      }),
    close: () => {
      server.server.closeAllConnections();
      server.server.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

/**
 * Starts the program in `locale` and `colorTheme` with the sidebar on the
 * files and the AI assistant on (against a fake provider), showing the
 * welcome page; `close()` also stops the provider and the update server.
 */
export async function startLook({ locale, colorTheme, markdownTheme = 'github' }) {
  const home = makeHome();
  const sample = writeSampleFolder(home);
  const provider = await startFakeProvider();
  const updates = await startLookUpdates().catch(async (error) => {
    await provider.close();
    throw error;
  });
  let app;
  try {
    app = await startEditor({
      home,
      extraEnv: updates.env,
      settings: {
        locale,
        appearance: { colorTheme, markdownTheme },
        preferences: {
          sidebarVisible: true,
          defaultSidebarTab: 'files',
          aiOutputLimitVersion: '2',
          aiEnabled: 'on',
          aiProvider: 'ollama',
          aiProtocol: 'openai',
          aiBaseUrl: `${provider.url}/v1`,
          aiModel: 'fake-chat',
        },
      },
    });
    updateOffers.set(app.driver, updates.offer);
    await setViewport(app.driver, 1920, 1080);
  } catch (error) {
    await app?.close();
    await provider.close();
    updates.close();
    throw error;
  }
  return {
    ...app,
    sample,
    close: async () => {
      try {
        await app.close();
      } finally {
        await provider.close();
        updates.close();
      }
    },
  };
}

/** Opens the sample folder and its document; waits until the document shows. */
export async function openSample(app) {
  const { driver, home, sample } = app;
  answerDialogs(home, [sample.folder]);
  await menuItem(driver, 'open-folder');
  await waitInPage(driver, `() => document.querySelector('.tree-row')`);
  answerDialogs(home, [sample.document]);
  await menuItem(driver, 'open');
  await waitInPage(
    driver,
    `() => document.querySelector('.document-editor-panel:not(.is-inactive) .md-codeblock-widget')`,
    20_000,
  );
}

/** Resizes the window so the page's viewport is `width`×`height`. */
export async function setViewport(driver, width, height) {
  await driver.setWindowRect(0, 0, width, height);
  await waitInPage(
    driver,
    `() => window.innerWidth === ${width} && window.innerHeight === ${height}`,
    10_000,
  );
}

/** Presses a key with modifiers (WebDriver key values) on whatever has the focus. */
export async function chord(driver, ...keys) {
  await driver.performActions([
    {
      type: 'key',
      id: 'keyboard',
      actions: [
        ...keys.map((value) => ({ type: 'keyDown', value })),
        ...[...keys].reverse().map((value) => ({ type: 'keyUp', value })),
      ],
    },
  ]);
  await driver.releaseActions();
}

const Control = '\uE009';
const Shift = '\uE008';
const Escape = '\uE00C';

async function element(driver, script, args = []) {
  const found = await driver.executeScript(script, args);
  if (!found) throw new Error(`no element for ${script}`);
  return Object.values(found)[0];
}

/** Puts the caret into the active document (a plain line, not a widget). */
async function focusDocument(driver) {
  await driver.elementClick(
    await element(
      driver,
      `return document.querySelector('.document-editor-panel:not(.is-inactive) .cm-line:not(.md-heading)');`,
    ),
  );
}

/**
 * Scrolls the active document so the line holding `text` is in view (the
 * editor draws only what is near the view), waits for `selector` and
 * brings it to the middle, so what it opens below it has room.
 */
export async function scrollDocumentTo(driver, text, selector) {
  await driver.executeScript(
    `const view = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content').cmTile.root.view;
     const at = view.state.doc.toString().indexOf(arguments[0]);
     view.dispatch({ selection: { anchor: at }, scrollIntoView: true });`,
    [text],
  );
  await waitInPage(
    driver,
    `() => document.querySelector('.document-editor-panel:not(.is-inactive) ${selector}')`,
  );
  await driver.executeScript(
    `document.querySelector('.document-editor-panel:not(.is-inactive) ' + arguments[0]).scrollIntoView({ block: 'center' });`,
    [selector],
  );
}

/** Anything floating over the window: dialogs, menus, overlays. */
const overlaySelector =
  '.modal-backdrop, .settings-overlay, .context-menu, .menubar-dropdown, .cm-panel.cm-search';

/** Closes whatever floats over the window with Escape, until nothing does. */
export async function closeOverlays(driver) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const open = await driver.executeScript(`return !!document.querySelector(arguments[0]);`, [
      overlaySelector,
    ]);
    if (!open) return;
    await chord(driver, Escape);
    await new Promise((r) => setTimeout(r, 150));
  }
  throw new Error('an overlay would not close with Escape');
}

/**
 * Every dialog and panel: `name`, `open(driver)` (from the document window
 * with nothing open over it) and `shown`, a selector present once it is
 * open. `leave(driver)` restores the document window where Escape does not;
 * `todo` marks a dialog the program cannot open yet, and why.
 */
export const lookTargets = [
  { name: 'document-files', open: () => undefined, shown: '.tree-row' },
  {
    name: 'document-outline',
    open: (d) => menuItem(d, 'sidebar-outline'),
    shown: '.outline-item',
    leave: (d) => menuItem(d, 'sidebar-files'),
  },
  {
    name: 'document-recent',
    open: (d) => menuItem(d, 'sidebar-recent'),
    shown: '.recent-item, .sidebar-empty',
    leave: (d) => menuItem(d, 'sidebar-files'),
  },
  {
    name: 'source-mode',
    open: (d) => menuItem(d, 'toggle-mode'),
    shown: '.editor-host--source',
    leave: async (d) => {
      await menuItem(d, 'toggle-mode');
      await waitInPage(d, `() => document.querySelector('.editor-host--preview')`);
    },
  },
  {
    name: 'focus-mode',
    open: (d) => menuItem(d, 'focus-mode'),
    shown: '.focus-mode',
    leave: async (d) => {
      await menuItem(d, 'focus-mode');
      await waitInPage(d, `() => !document.querySelector('.focus-mode')`);
    },
  },
  {
    name: 'menubar',
    open: async (d) =>
      d.elementClick(await element(d, `return document.querySelector('.menubar-trigger');`)),
    shown: '.menubar-dropdown',
  },
  {
    name: 'tab-context-menu',
    open: async (d) => {
      const tab = await d.executeScript(
        `return document.querySelector('.document-tab.is-active');`,
        [],
      );
      await d.performActions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', origin: tab, x: 0, y: 0 },
            { type: 'pointerDown', button: 2 },
            { type: 'pointerUp', button: 2 },
          ],
        },
      ]);
      await d.releaseActions();
    },
    shown: '.context-menu',
  },
  { name: 'settings', open: (d) => menuItem(d, 'settings'), shown: '.settings-panel' },
  {
    name: 'settings-appearance',
    open: (d) => menuItem(d, 'settings-appearance'),
    shown: '.markdown-theme-picker',
  },
  { name: 'shortcuts', open: (d) => menuItem(d, 'shortcuts'), shown: '.shortcuts-modal' },
  { name: 'about', open: (d) => menuItem(d, 'about'), shown: '.about-modal' },
  {
    name: 'search-in-files',
    open: async (d) => {
      await menuItem(d, 'search-files');
      await waitInPage(d, `() => document.querySelector('.global-search-input')`);
      await d.elementSendKeys(
        await element(d, `return document.querySelector('.global-search-input');`),
        'field',
      );
    },
    shown: '.global-search-item',
  },
  {
    name: 'find-replace',
    open: (d) => menuItem(d, 'find-replace'),
    shown: '.document-search-modal',
  },
  { name: 'quick-open', open: (d) => menuItem(d, 'quick-open'), shown: '.quick-open-modal' },
  {
    name: 'insert-link',
    open: async (d) => {
      await focusDocument(d);
      await chord(d, Control, 'k');
    },
    shown: '.modal-backdrop #link-url',
  },
  {
    name: 'insert-image',
    open: async (d) => {
      await focusDocument(d);
      await chord(d, Control, Shift, 'I');
    },
    shown: '.image-dialog',
  },
  {
    name: 'table-size',
    open: async (d) => {
      await focusDocument(d);
      await chord(d, Control, 't');
    },
    shown: '.table-size-picker',
  },
  {
    name: 'table-menu',
    open: async (d) => {
      await scrollDocumentTo(d, '| alpha', '.md-table-body td');
      await d.elementClick(
        await element(
          d,
          `return document.querySelector('.document-editor-panel:not(.is-inactive) .md-table-body td');`,
        ),
      );
      await waitInPage(
        d,
        `() => document.querySelector('.md-table-widget--focused .md-table-toolbar')?.getBoundingClientRect().width > 0`,
      );
      await d.elementClick(
        await element(
          d,
          `return document.querySelector('.md-table-widget--focused [data-action="menu-toggle"]');`,
        ),
      );
    },
    shown: '.md-table-toolbar-menu.is-open',
    leave: async (d) => {
      await focusDocument(d);
      await waitInPage(d, `() => !document.querySelector('.md-table-widget--focused')`);
    },
  },
  {
    name: 'visual-actions',
    open: async (d) => {
      await scrollDocumentTo(d, 'E = mc^2', '.md-visual-actions-host');
      const host = await d.executeScript(
        `const host = document.querySelector('.document-editor-panel:not(.is-inactive) .md-visual-actions-host');
         host.scrollIntoView({ block: 'center' });
         return host;`,
        [],
      );
      await d.performActions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [{ type: 'pointerMove', origin: host, x: 0, y: 0 }],
        },
      ]);
      await d.releaseActions();
    },
    shown: '.md-visual-actions-host:hover > .md-visual-actions',
    leave: async (d) => {
      await d.performActions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [{ type: 'pointerMove', origin: 'viewport', x: 1, y: 1 }],
        },
      ]);
      await d.releaseActions();
    },
  },
  {
    // The viewer is a window of its own: the session follows it there,
    // sized like the main window, and comes back when it is closed.
    name: 'viewer-window',
    open: async (d) => {
      const main = await d.getWindowHandle();
      const size = await d.executeScript(`return [window.innerWidth, window.innerHeight];`, []);
      const before = new Set(await d.getWindowHandles());
      await scrollDocumentTo(d, 'E = mc^2', '.md-visual-actions-host');
      await d.executeScript(
        `document.querySelector('.document-editor-panel:not(.is-inactive) .md-visual-actions-host .md-visual-actions button').click();`,
        [],
      );
      const deadline = Date.now() + scaled(30_000);
      let viewer;
      while (!viewer) {
        viewer = (await d.getWindowHandles()).find((h) => !before.has(h));
        if (viewer) break;
        if (Date.now() > deadline) throw new Error('no viewer window opened');
        await new Promise((r) => setTimeout(r, 100));
      }
      viewerSessions.set(d, { main, viewer });
      await d.switchToWindow(viewer);
      await waitInPage(d, `() => document.querySelector('dialog.visual-viewer[open]')`, 30_000);
      await setViewport(d, size[0], size[1]);
    },
    shown: 'dialog.visual-viewer[open] .visual-viewer-plane *',
    leave: async (d) => {
      const session = viewerSessions.get(d);
      if (!session) return;
      viewerSessions.delete(d);
      try {
        if ((await d.getWindowHandles()).includes(session.viewer)) {
          await d.switchToWindow(session.viewer);
          await d.closeWindow();
        }
      } finally {
        await d.switchToWindow(session.main);
      }
    },
  },
  {
    name: 'ai-dialog',
    open: async (d) => {
      await focusDocument(d);
      await d.executeScript(
        `const line = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-line:not(.md-heading)');
         const box = line.getBoundingClientRect();
         line.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true,
           clientX: box.left + 10, clientY: box.top + 5 }));`,
        [],
      );
      await d.elementClick(
        await waitForElement(
          d,
          `return [...document.querySelectorAll('.context-menu [role=menuitem]')]
             .find((i) => i.textContent.includes('AI'));`,
        ),
      );
    },
    shown: '.ai-dialog .ai-actions',
  },
  {
    name: 'settings-ai',
    open: async (d) => {
      await menuItem(d, 'settings');
      await d.elementClick(
        await waitForElement(
          d,
          `return [...document.querySelectorAll('.settings-nav-item')]
             .find((i) => i.textContent.startsWith('AI'));`,
        ),
      );
    },
    // The model listing has come back from the provider.
    shown: '.ai-model-picker option[value="fake-reasoner"]',
  },
  {
    // Last: once a version is on offer the control stays in the title bar.
    name: 'update-available',
    open: async (d) => {
      updateOffers.get(d)?.();
      await menuItem(d, 'check-updates');
    },
    shown: '.update-control.available',
  },
];

/** Where each session came from when it followed a viewer window. */
const viewerSessions = new WeakMap();

/** Waits for an element found by `script`; answers it for the driver's calls. */
async function waitForElement(driver, script, args = []) {
  const deadline = Date.now() + scaled(10_000);
  for (;;) {
    const found = await driver.executeScript(script, args);
    if (found) return Object.values(found)[0];
    if (Date.now() > deadline) throw new Error(`no element for ${script}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Opens a target and waits until it shows; throws with its name when it does not. */
export async function openTarget(driver, target) {
  await target.open(driver);
  try {
    await waitInPage(driver, `() => document.querySelector(${JSON.stringify(target.shown)})`);
  } catch {
    throw new Error(`${target.name} did not open (no ${target.shown})`);
  }
  // Entry animations end before anything is measured or shot.
  await settle(driver);
}

/** Closes a target again: its own way back, or Escape. */
export async function closeTarget(driver, target) {
  await closeOverlays(driver);
  if (target.leave) await target.leave(driver);
}

/**
 * Runs in the page: every visible element's box, cut to the boxes of the
 * ancestors that scroll (what they cut can be scrolled to), must lie in the
 * viewport; and no element's own text may run past its box unless the box
 * ends it with an ellipsis or scrolls. Left out: the document's text in the
 * editor (the user's), decoration hidden from assistive technology, and
 * what is placed off screen on purpose: text only for screen readers and
 * the viewer's drawing, measured there before its copy is shown.
 * Answers one line per problem.
 */
export async function layoutProblems(driver) {
  return driver.executeScript(
    `const problems = [];
     const vw = window.innerWidth, vh = window.innerHeight;
     const describe = (el) => el.tagName.toLowerCase() + (el.id ? '#' + el.id : '') +
       [...el.classList].map((c) => '.' + c).join('') +
       ' "' + (el.textContent || '').trim().slice(0, 30) + '"';
     const scrolls = (o) => o === 'auto' || o === 'scroll';
     const everywhere = { left: -Infinity, top: -Infinity, right: Infinity, bottom: Infinity };
     const clipsOf = new Map();
     // The part of the page an element's children can show in: cut by every
     // scrolling ancestor, reset by fixed positioning.
     const clipFor = (el) => {
       if (!el || el === document.documentElement) return everywhere;
       if (clipsOf.has(el)) return clipsOf.get(el);
       const style = getComputedStyle(el);
       let clip = style.position === 'fixed' ? everywhere : clipFor(el.parentElement);
       if (scrolls(style.overflowX) || scrolls(style.overflowY)) {
         const r = el.getBoundingClientRect();
         clip = {
           left: scrolls(style.overflowX) ? Math.max(clip.left, r.left) : clip.left,
           right: scrolls(style.overflowX) ? Math.min(clip.right, r.right) : clip.right,
           top: scrolls(style.overflowY) ? Math.max(clip.top, r.top) : clip.top,
           bottom: scrolls(style.overflowY) ? Math.min(clip.bottom, r.bottom) : clip.bottom,
         };
       }
       clipsOf.set(el, clip);
       return clip;
     };
     for (const el of document.body.querySelectorAll('*')) {
       if (el.closest('[aria-hidden="true"], [hidden], .cm-announced, .visual-preview-source')) continue;
       const style = getComputedStyle(el);
       if (style.display === 'none' || style.visibility === 'hidden') continue;
       const r = el.getBoundingClientRect();
       if (r.width === 0 || r.height === 0) continue;
       const clip = style.position === 'fixed' ? everywhere : clipFor(el.parentElement);
       const seen = {
         left: Math.max(r.left, clip.left), right: Math.min(r.right, clip.right),
         top: Math.max(r.top, clip.top), bottom: Math.min(r.bottom, clip.bottom),
       };
       if (seen.right - seen.left <= 0 || seen.bottom - seen.top <= 0) continue;
       if (seen.left < -1 || seen.top < -1 || seen.right > vw + 1 || seen.bottom > vh + 1)
         problems.push('outside the viewport: ' + describe(el) + ' at ' +
           [seen.left, seen.top, seen.right, seen.bottom].map(Math.round).join(','));
       if (el.closest('.cm-content')) continue;
       const ownText = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
       if (!ownText || style.display === 'inline' || style.display === 'contents') continue;
       const wide = el.scrollWidth > el.clientWidth + 1;
       const tall = el.scrollHeight > el.clientHeight + 1 && style.overflowY !== 'visible';
       if (wide && !(style.textOverflow === 'ellipsis' && style.overflowX !== 'visible') && !scrolls(style.overflowX))
         problems.push('text wider than its box: ' + describe(el) + ' (' + el.scrollWidth + ' > ' + el.clientWidth + ')');
       if (tall && !scrolls(style.overflowY))
         problems.push('text taller than its box: ' + describe(el) + ' (' + el.scrollHeight + ' > ' + el.clientHeight + ')');
     }
     return problems;`,
    [],
  );
}

/**
 * The viewport as PNG bytes. WebKit's driver waits for a frame to draw the
 * shot, and now and then a page with nothing left to paint gives it none;
 * a one-pixel mark toggled in a corner while the shot is taken makes sure
 * one comes.
 */
export async function screenshot(driver) {
  await driver.executeScript(
    `const mark = document.createElement('div');
     mark.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;background:transparent';
     document.body.appendChild(mark);
     let on = false;
     window.__lookNudge = setInterval(() => { on = !on; mark.style.opacity = on ? '0.99' : '1'; mark.style.width = on ? '2px' : '1px'; }, 250);
     window.__lookMark = mark;`,
    [],
  );
  try {
    return Buffer.from(await driver.takeScreenshot(), 'base64');
  } finally {
    await driver.executeScript(
      `clearInterval(window.__lookNudge); window.__lookMark?.remove();`,
      [],
    );
  }
}

/** Waits until the page's entry animations (finite ones) have ended and a frame has drawn. */
export async function settle(driver) {
  await driver.executeAsyncScript(
    `const done = arguments[0];
     const finite = document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity);
     Promise.all(finite.map((a) => a.finished.catch(() => undefined)))
       .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`,
    [],
  );
}
