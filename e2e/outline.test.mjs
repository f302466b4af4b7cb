// The outline and the editor's front matter on the real program: a document
// opened from the command line lists the headings CommonMark reads, and its
// front matter is styled as front matter, not as a heading.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, waitInPage } from './harness.mjs';
import { englishSettings, startEditor } from './editorHelpers.mjs';

const documentText = [
  '---',
  'title: Trip notes',
  'tags: travel',
  '---',
  '',
  'para',
  '',
  '    ```',
  '    code',
  '',
  '# After',
  '',
  '````',
  '```',
  '# inside the fence',
  '````',
  '',
  'Setext',
  '---',
  '',
].join('\n');

describe('a document with front matter, indented code and nested fences', () => {
  let app;
  before(async () => {
    const home = makeHome();
    const docs = join(home.home, 'docs');
    mkdirSync(docs, { recursive: true });
    const file = join(docs, 'notes.md');
    writeFileSync(file, documentText);
    app = await startEditor({
      home,
      args: [file],
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'outline' }),
    });
  });
  after(async () => app?.close());

  test('the outline lists the headings CommonMark reads', async () => {
    const rows = await waitInPage(
      app.driver,
      `() => { const rows = [...document.querySelectorAll('.outline-item')];
               return rows.length > 0 && rows.map((row) => row.dataset.level + ' ' + row.textContent); }`,
      20_000,
    );
    assert.deepEqual(rows, ['1 After', '2 Setext']);
  });

  test('the front matter lines are styled as front matter, not as a heading', async () => {
    const lines = await waitInPage(
      app.driver,
      `() => { const lines = [...document.querySelectorAll('.document-editor-panel:not(.is-inactive) .cm-line')];
               return lines.length >= 4 && lines.slice(0, 4).map((line) => ({
                 frontMatter: line.querySelector('.cm-md-frontmatter') !== null,
                 heading: line.querySelector('[class*="cm-md-h"]') !== null,
               })); }`,
      20_000,
    );
    assert.deepEqual(lines, Array(4).fill({ frontMatter: true, heading: false }));
  });
});
