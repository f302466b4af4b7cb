// The HTML export of a document with many diagrams on the real program:
// they are drawn by the back end's hidden views on other cores, not in the
// page's frame, every one of them, the same drawing the frame gives for a
// diagram that Mermaid draws the same way every time, and the views'
// web processes are gone once the export is done.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome } from './harness.mjs';
import {
  answerDialogs,
  eventually,
  menu,
  startEditor,
  tabs,
  waitForToast,
} from './editorHelpers.mjs';

/** Diagrams whose drawing depends on nothing but their source (and the page's width). */
function diagram(n) {
  switch (n % 5) {
    case 0:
      return `flowchart LR\n  A${n}[Start ${n}] --> B${n}{Check ${n}}\n  B${n} -->|yes| C${n}[Done ${n}]`;
    case 1:
      return `pie title Share ${n}\n  "Alpha ${n}" : ${n + 1}\n  "Beta ${n}" : 3`;
    case 2:
      return `stateDiagram-v2\n  [*] --> Idle${n}\n  Idle${n} --> Busy${n}: Go ${n}\n  Busy${n} --> [*]`;
    case 3:
      return `erDiagram\n  OWNER${n} ||--o{ ITEM${n} : "holds ${n}"`;
    default:
      return `gantt\n  title Plan ${n}\n  dateFormat YYYY-MM-DD\n  section Work\n  Task ${n} :a${n}, 2024-01-0${(n % 9) + 1}, 3d`;
  }
}

const fence = (source) => '```mermaid\n' + source + '\n```\n';
const REFUSED = 'flowchart LR\n  A --> (((';

/** A document of `count` distinct diagrams, the first two repeated at the end and a refused one among them. */
function documentOf(count) {
  const parts = [];
  for (let n = 0; n < count; n++) {
    parts.push(`## Diagram ${n}\n\n`, fence(diagram(n)), '\n');
    if (n === 3) parts.push(fence(REFUSED), '\n');
  }
  parts.push(fence(diagram(0)), '\n', fence(diagram(1)));
  return parts.join('');
}

/** The web processes of the program running on `home`. */
function webProcesses(home) {
  let count = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      if (readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1]?.startsWith('Z')) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`HOME=${home.home}`))
        count += 1;
    } catch {
      // ended meanwhile
    }
  }
  return count;
}

/** Each drawn diagram of an exported page in order, its ids counted from 1 in order of appearance. */
function drawings(html) {
  return Array.from(html.matchAll(/<div class="mermaid">(<svg[^]*?<\/svg>)<\/div>/g), ([, svg]) => {
    const ids = new Map();
    return svg.replace(/export-mmd-\d+/g, (id) => {
      if (!ids.has(id)) ids.set(id, ids.size + 1);
      return `mmd-${ids.get(id)}`;
    });
  });
}

async function exportHtml(app, target) {
  answerDialogs(app.home, target);
  await menu(app.driver, 'File', 'Export HTML…');
  await eventually(() => existsSync(target), 120_000);
  await waitForToast(app.driver, '^Export successful$');
  return readFileSync(target, 'utf8');
}

async function openDocument(home, name, text) {
  const doc = join(home.home, name);
  writeFileSync(doc, text);
  const app = await startEditor({ home, settings: { locale: 'en' }, args: [doc] });
  await eventually(async () =>
    (await tabs(app.driver)).some((tab) => tab.active && tab.name === name),
  );
  return app;
}

describe('HTML export of many diagrams', () => {
  const COUNT = 40;
  let app;
  let few;
  before(async () => {
    app = await openDocument(makeHome(), 'many.md', documentOf(COUNT));
  });
  after(async () => {
    await app?.close();
    await few?.close();
  });

  test('draws every diagram in the back end’s views, repeats under ids of their own, the refused one as source', async () => {
    const processesBefore = webProcesses(app.home);
    const html = await exportHtml(app, join(app.home.home, 'many.html'));
    const drawn = Array.from(
      html.matchAll(/<div class="mermaid"><svg id="(export-mmd-\d+)"/g),
      (m) => m[1],
    );
    assert.equal(drawn.length, COUNT + 2);
    assert.equal(new Set(drawn).size, drawn.length);
    for (let n = 0; n < COUNT; n++) {
      const label = [`Start ${n}`, `Alpha ${n}`, `Go ${n}`, `holds ${n}`, `Task ${n}`][n % 5];
      assert.ok(html.includes(label), `diagram ${n} (${label}) is drawn`);
    }
    const refused = Array.from(html.matchAll(/language-mermaid">([^<]*)<\/code>/g), (m) => m[1]);
    assert.deepEqual(refused, [`${REFUSED}\n`]);
    // The views drew them: the page opened no frame (the editor draws the
    // diagrams it shows with the page's own Mermaid, the export never does).
    assert.equal(
      await app.driver.executeScript(`return document.querySelectorAll('iframe').length;`, []),
      0,
    );
    // Their web processes go once the drawing is done.
    await eventually(() => webProcesses(app.home) <= processesBefore, 60_000);
    app.manyHtml = html;
  });

  test('gives each diagram the drawing the page’s frame gives it', async () => {
    const many = app.manyHtml;
    assert.ok(many, 'the export of many diagrams ran');
    // One instance of the program runs at a time.
    await app.close();
    app = undefined;
    // Ten distinct diagrams, too few for the views: the frame draws them.
    few = await openDocument(makeHome(), 'few.md', documentOf(10));
    const html = await exportHtml(few, join(few.home.home, 'few.html'));
    assert.ok(
      await few.driver.executeScript(`return document.querySelectorAll('iframe').length;`, []),
      'the frame drew them',
    );
    const inFrame = drawings(html).slice(0, 10);
    const inViews = drawings(many).slice(0, 10);
    assert.equal(inFrame.length, 10);
    for (let n = 0; n < 10; n++) assert.equal(inViews[n], inFrame[n], `diagram ${n}`);
  });
});
