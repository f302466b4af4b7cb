// Scrolling long real-world documents in preview mode on the real program:
// release notes whose every line is a commit link around inline code and a
// pull request link. Hiding the addresses changes the heights the view
// estimates for lines, which once made the decorated window and the
// viewport chase each other without end and froze the window.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome } from './harness.mjs';
import {
  activeContent,
  docsFolder,
  editorText,
  englishSettings,
  eventually,
  openFromMenu,
  startEditor,
} from './editorHelpers.mjs';

/** Release notes of `entries` commits, forty per version. */
function changelog(entries) {
  const lines = ['# Changelog', ''];
  for (let n = 0; n < entries; n++) {
    if (n % 40 === 0) lines.push('', `## Version 17.${n / 40}.0`, '', '### Commits', '');
    const hash = (0x1a2b3c4d5e + n * 7919).toString(16).slice(0, 10);
    const pull = 42000 + n;
    lines.push(
      `* \\[[\`${hash}\`](https://github.com/nodejs/node/commit/${hash})] - **test**: ` +
        `fix a typo in common code ${n} (Some Author) [#${pull}](https://github.com/nodejs/node/pull/${pull})`,
    );
  }
  return lines.join('\n') + '\n';
}

/**
 * Scrolls the editor to `fraction` of its height and waits for two frames
 * to be drawn; answers false when the page does not answer within
 * `timeoutMs` (its script engine is stuck).
 */
async function scrollAndDraw(driver, fraction, timeoutMs) {
  const drawn = driver.executeAsyncScript(
    `const [selector, fraction, done] = arguments;
     const scroller = document.querySelector(selector).closest('.cm-scroller');
     scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * fraction;
     requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`,
    [activeContent, fraction],
  );
  let timer;
  const late = new Promise((resolve) => (timer = setTimeout(() => resolve(false), timeoutMs)));
  try {
    return await Promise.race([drawn.catch(() => false), late]);
  } finally {
    clearTimeout(timer);
  }
}

describe('scrolling release notes in preview mode', () => {
  let app;
  let path;
  const text = changelog(1500);
  before(async () => {
    const home = makeHome();
    path = join(docsFolder(home), 'CHANGELOG.md');
    writeFileSync(path, text);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('goes down to the end by twentieths, the window answering at every step', async () => {
    const { driver } = app;
    await openFromMenu(app, path);
    await eventually(async () => (await editorText(driver))?.length === text.length, 60_000);
    for (let step = 1; step <= 20; step++) {
      assert.ok(
        await scrollAndDraw(driver, step / 20, 30_000),
        `the window stopped answering at ${step}/20 of the document`,
      );
    }
    // The end is in view and drawn as a preview: links show their text only.
    const hash = (0x1a2b3c4d5e + 1499 * 7919).toString(16).slice(0, 10);
    const shown = `[${hash}] - test: fix a typo in common code 1499 (Some Author) #43499`;
    const lastLine = () =>
      driver.executeScript(
        `return [...document.querySelectorAll(arguments[0] + ' .cm-line')]
           .map((line) => line.textContent)
           .find((text) => text.includes('common code 1499')) ?? null;`,
        [activeContent],
      );
    await eventually(async () => (await lastLine()) === shown, 30_000).catch(() => {});
    assert.equal(await lastLine(), shown);
  });
});

/** A Markdown table of `rows` one-line rows under its header. */
function table(rows) {
  const body = Array.from({ length: rows }, (_, i) => `| cell ${i} | two | three |`);
  return ['| a | b | c |', '|---|---|---|', ...body].join('\n');
}

describe('blocks in preview mode before they are drawn', () => {
  // The view lays out a block it has not drawn by the height its widget
  // gives; a block counted as one line of text moved the text on screen by
  // its whole height whenever the decorated window reached it.
  const blocks = {
    'a table of 3 rows': table(3),
    'a table of 40 rows': table(40),
    'a formula': '$$\nx^2 + y^2 = z^2\n$$',
    'an aligned formula of 3 rows':
      '$$\n\\begin{aligned}\na &= b \\\\\nc &= d \\\\\ne &= f\n\\end{aligned}\n$$',
    'a code block':
      '```js\n' + Array.from({ length: 8 }, (_, i) => `let a${i} = ${i};`).join('\n') + '\n```',
  };
  const filler = Array.from(
    { length: 150 },
    (_, i) => `Filler paragraph ${i} of a few words.\n`,
  ).join('\n');
  const text =
    Object.entries(blocks)
      .map(([name, block]) => `${filler}\nBefore ${name}.\n\n${block}\n\nAfter ${name}.\n`)
      .join('\n') + filler;
  let app;
  let path;
  before(async () => {
    const home = makeHome();
    path = join(docsFolder(home), 'blocks.md');
    writeFileSync(path, text);
    app = await startEditor({ home, settings: englishSettings() });
    await openFromMenu(app, path);
    await eventually(async () => (await editorText(app.driver))?.length === text.length, 60_000);
  });
  after(async () => app?.close());

  /**
   * The height the view gives the block after the line `Before <name>.`: an
   * estimate while the block lies two screens below the visible text
   * (decorated, not drawn: the view draws 1000 px beyond what is visible,
   * more than a screen and a half of this window), then as drawn once
   * scrolled into view.
   */
  const heights = (name) =>
    app.driver.executeAsyncScript(
      `const [selector, marker, done] = arguments;
       const view = document.querySelector(selector).cmTile.root.view;
       const from = view.state.doc.lineAt(view.state.doc.toString().indexOf(marker)).to + 2;
       const frames = (count, then) =>
         count === 0 ? then() : requestAnimationFrame(() => frames(count - 1, then));
       const scroller = view.scrollDOM;
       scroller.scrollTop = Math.max(0, view.lineBlockAt(from).top - scroller.clientHeight * 3);
       // The window's text is parsed in slices after the viewport's: wait
       // (a few seconds at most) until the block is decorated as one.
       const decorated = (left, then) =>
         view.lineBlockAt(from).widget || left === 0
           ? then()
           : requestAnimationFrame(() => decorated(left - 1, then));
       frames(6, () => decorated(600, () => {
         const estimated = view.lineBlockAt(from);
         const undrawn = estimated.from >= view.viewport.to;
         scroller.scrollTop = Math.max(0, estimated.top - 100);
         frames(6, () =>
           done({ undrawn, estimated: estimated.height, drawn: view.lineBlockAt(from).height }),
         );
       }));`,
      [activeContent, `Before ${name}.`],
    );

  for (const name of Object.keys(blocks)) {
    test(`gives ${name} an estimated height within 15 % of its drawn height`, async () => {
      const { undrawn, estimated, drawn } = await heights(name);
      assert.ok(undrawn, 'the block was drawn before it was measured');
      assert.ok(
        Math.abs(estimated - drawn) <= drawn * 0.15,
        `estimated ${estimated} px, drawn ${drawn} px`,
      );
    });
  }
});
