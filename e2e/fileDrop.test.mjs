// Files dragged from another X client (a small GTK drag source, moved by
// xdotool) onto the real program: a Markdown file and a folder dropped on
// the welcome page open the file as an external document and add the
// folder as a workspace root; a file dropped on a tree folder is copied
// there.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, root, scaled, waitInPage } from './harness.mjs';
import { englishSettings, programPid, programWindow, startEditor } from './editorHelpers.mjs';

const dragSource = join(root, 'build', 'drag_source');

function xdotool(...args) {
  return execFileSync('xdotool', args.map(String), { encoding: 'utf8' });
}

/** The program window's position and size on the screen. */
function windowGeometry(id) {
  const text = xdotool('getwindowgeometry', '--shell', Number.parseInt(id, 16));
  const value = (name) => Number(new RegExp(`${name}=(\\d+)`).exec(text)[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

/** Starts the drag source offering `paths`; resolves its process and its window's box. */
function startDragSource(paths) {
  return new Promise((resolve, reject) => {
    const child = spawn(dragSource, paths, {
      env: { ...process.env, VORLANE_DRAG_SOURCE_AT: '1460,860' },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /ready (-?\d+) (-?\d+) (\d+) (\d+)/.exec(out);
      if (match) {
        const [x, y, width, height] = match.slice(1).map(Number);
        resolve({ child, x, y, width, height });
      }
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`drag source exited with ${code}`)));
  });
}

/** Waits for the drag source to end by itself (it serves the drop's data until then). */
function finishDragSource(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve();
    const timer = setTimeout(() => {
      child.kill();
      resolve();
    }, 15_000);
    child.removeAllListeners('exit');
    child.on('exit', () => {
      clearTimeout(timer);
      resolve();
    });
  });
}

/**
 * Drags from the source's middle to a screen point, nudging the pointer
 * until the page reports `arrived` (its condition), then releases.
 */
async function dragTo(driver, source, target, arrived) {
  const from = {
    x: source.x + Math.round(source.width / 2),
    y: source.y + Math.round(source.height / 2),
  };
  xdotool('mousemove', from.x, from.y);
  xdotool('mousedown', 1);
  for (let step = 1; step <= 10; step += 1) {
    xdotool('mousemove', from.x - step * 3, from.y - step * 3);
  }
  const deadline = Date.now() + scaled(15_000);
  let nudge = 0;
  for (;;) {
    xdotool('mousemove', target.x + (nudge % 2), target.y);
    nudge += 1;
    if (await driver.executeScript(`return (${arrived})();`, [])) break;
    if (Date.now() > deadline) {
      xdotool('mouseup', 1);
      throw new Error(`the page never saw the drag: ${arrived}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  xdotool('mouseup', 1);
}

/** The screen point of the middle of the element the script returns. */
async function screenPointOf(driver, windowBox, script) {
  const rect = await driver.executeScript(
    `const el = (${script})(); const r = el.getBoundingClientRect();
     return { x: r.left + r.width / 2, y: r.top + r.height / 2, inner: window.innerHeight };`,
    [],
  );
  // The window has no frame: the page fills it, so client offsets add to its origin.
  return { x: windowBox.x + Math.round(rect.x), y: windowBox.y + Math.round(rect.y) };
}

describe('files dropped from another application', () => {
  let app;
  let home;
  let windowBox;
  before(async () => {
    home = makeHome();
    mkdirSync(join(home.home, 'Dropped', 'inner'), { recursive: true });
    writeFileSync(join(home.home, 'note.md'), '# Dropped note\n');
    writeFileSync(join(home.home, 'picture.png'), 'x');
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'files' }),
    });
    const id = programWindow(programPid(home));
    windowBox = windowGeometry(id);
  });
  after(async () => app?.close());

  test('a Markdown file and a folder dropped on the welcome page: the file opens, the folder becomes a root', async () => {
    const source = await startDragSource([
      join(home.home, 'picture.png'),
      join(home.home, 'note.md'),
      join(home.home, 'Dropped'),
    ]);
    try {
      const target = await screenPointOf(
        app.driver,
        windowBox,
        `() => document.querySelector('.welcome-panel')`,
      );
      await dragTo(
        app.driver,
        source,
        target,
        `() => document.querySelector('.app')?.dataset.fileDrag === 'true'`,
      );
    } finally {
      await finishDragSource(source.child);
    }
    // The external document shows its outline; the new root is on the Files tab.
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('.document-tab [role=tab]')].some((t) => t.title === ${JSON.stringify(join(home.home, 'note.md'))})`,
      15_000,
    );
    await app.driver.executeScript(`document.querySelector('.sidebar-tab').click();`, []);
    await waitInPage(
      app.driver,
      `() => document.querySelector('.tree-root')?.title === ${JSON.stringify(join(home.home, 'Dropped'))}`,
      15_000,
    );
    assert.equal(
      await app.driver.executeScript(
        `return document.querySelector('.app').dataset.fileDrag ?? null;`,
        [],
      ),
      null,
    );
  });

  test('a file dropped on a tree folder is copied into it', async () => {
    const source = await startDragSource([join(home.home, 'note.md')]);
    try {
      const target = await screenPointOf(
        app.driver,
        windowBox,
        `() => [...document.querySelectorAll('.tree-row')].find((r) => r.querySelector('.tree-name')?.textContent === 'inner')`,
      );
      await dragTo(
        app.driver,
        source,
        target,
        `() => document.querySelector('.tree-drop-target')?.dataset.path === ${JSON.stringify(join(home.home, 'Dropped', 'inner'))}`,
      );
    } finally {
      await finishDragSource(source.child);
    }
    const copied = join(home.home, 'Dropped', 'inner', 'note.md');
    const deadline = Date.now() + scaled(15_000);
    while (!existsSync(copied)) {
      if (Date.now() > deadline) throw new Error('the dropped file was not copied');
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(readFileSync(copied, 'utf8'), '# Dropped note\n');
    await waitInPage(
      app.driver,
      `() => /File imported/.test(document.querySelector('.toast')?.textContent ?? '')`,
    );
    assert.equal(
      await app.driver.executeScript(`return document.querySelector('.tree-drop-target');`, []),
      null,
    );
  });
});
