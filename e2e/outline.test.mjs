// The outline and the editor's front matter on the real program: a document
// opened from the command line lists the headings CommonMark reads, and its
// front matter is drawn as front matter, not as a heading.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, waitInPage } from './harness.mjs';
import { docsFolder, englishSettings, startEditor } from './editorHelpers.mjs';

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
    const docs = docsFolder(home);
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

  test('the front matter is drawn as front matter, not as a heading', async () => {
    // The document opens read-only, in preview: the front matter is one block widget.
    const shown = await waitInPage(
      app.driver,
      `() => { const panel = document.querySelector('.document-editor-panel:not(.is-inactive)');
               const widget = panel && panel.querySelector('.md-frontmatter-widget [data-block-source]');
               if (!widget) return false;
               const headings = [...panel.querySelectorAll('.cm-line.md-heading')].map((l) => l.textContent);
               return { body: widget.textContent, headings }; }`,
      20_000,
    );
    assert.deepEqual(shown, {
      body: 'title: Trip notes\ntags: travel',
      headings: ['After', 'Setext'],
    });
  });
});
