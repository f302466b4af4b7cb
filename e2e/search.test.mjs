// Find and replace, search in files and quick open on the real program:
// Ctrl+F opens the window's find (not CodeMirror's panel), replace all acts
// on the listed matches, a workspace search (plain, regular expression,
// names only) opens its result at the line with the tree revealing it, and
// quick open ranks files by name.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome, scaled, waitInPage } from './harness.mjs';
import {
  answerDialogs,
  clickWhere,
  englishSettings,
  menu,
  openDocument,
  pressKeys,
  startEditor,
  tabs,
  waitForEditorText,
} from './editorHelpers.mjs';

async function settle(check, timeoutMs = 10_000) {
  const deadline = Date.now() + scaled(timeoutMs);
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function focused(driver) {
  return Object.values(await driver.executeScript('return document.activeElement;', []))[0];
}

async function typeInFocused(driver, text) {
  await driver.elementSendKeys(await focused(driver), text);
}

async function clickCheckbox(driver, label) {
  await driver.executeScript(
    `[...document.querySelectorAll('.global-search-options label')]
       .find((l) => l.textContent.trim() === arguments[0]).querySelector('input').click();`,
    [label],
  );
}

async function resultLines(driver) {
  return driver.executeScript(
    `return [...document.querySelectorAll('.global-search-item')].map((i) => i.textContent);`,
    [],
  );
}

describe('find and replace in a document', () => {
  let app;
  let file;
  before(async () => {
    const home = makeHome();
    file = join(home.home, 'doc.md');
    writeFileSync(file, 'a1 a2\nkeep a3\n');
    // Opened from the File menu: an editable document (one handed over on
    // the command line opens read-only, where the editor takes no focus).
    app = await startEditor({ home, settings: englishSettings() });
    await openDocument(app, file, 'a1 a2\nkeep a3\n', 20_000);
  });
  after(async () => app?.close());

  test('Ctrl+F opens the find dialog, not the editor panel, and lists the matches', async () => {
    const content = Object.values(
      await app.driver.executeScript(
        `return document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content');`,
        [],
      ),
    )[0];
    await app.driver.elementClick(content);
    await pressKeys(app.driver, '\uE009', 'f');
    await waitInPage(app.driver, `() => document.querySelector('.document-search-modal')`);
    assert.equal(
      await app.driver.executeScript(`return !!document.querySelector('.cm-search');`, []),
      false,
    );
    await typeInFocused(app.driver, 'a(\\d)');
    await clickCheckbox(app.driver, 'Regular expression');
    await settle(async () => {
      assert.deepEqual(await resultLines(app.driver), ['Ln 1a1 a2', 'Ln 1a1 a2', 'Ln 2keep a3']);
      const status = await app.driver.executeScript(
        `return document.querySelector('.document-search-status').textContent;`,
        [],
      );
      assert.equal(status, '3 results');
    });
  });

  test('replace all inserts "$1" literally, and the list follows the new text', async () => {
    await app.driver.executeScript(
      `document.querySelector('.document-search-toggle').click();`,
      [],
    );
    const replaceField = Object.values(
      await app.driver.executeScript(
        `return document.querySelector('.document-search-replace');`,
        [],
      ),
    )[0];
    await app.driver.elementSendKeys(replaceField, '$1');
    await settle(async () => {
      const enabled = await app.driver.executeScript(
        `return [...document.querySelectorAll('.document-search-row .btn-secondary')].map((b) => !b.disabled);`,
        [],
      );
      assert.deepEqual(enabled, [true, true]);
    });
    await app.driver.executeScript(
      `[...document.querySelectorAll('.document-search-row .btn-secondary')].find((b) => b.textContent === 'Replace All').click();`,
      [],
    );
    await waitForEditorText(app.driver, '$1 $1\nkeep $1\n');
    await settle(async () => {
      const body = await app.driver.executeScript(
        `return document.querySelector('.global-search-body').textContent;`,
        [],
      );
      assert.equal(body, 'No results');
    });
    assert.ok((await tabs(app.driver)).some((tab) => tab.dirty));
    await pressKeys(app.driver, '\uE00C');
    await waitInPage(app.driver, `() => !document.querySelector('.document-search-modal')`);
  });

  test('closing gives the keys back to the editor: Ctrl+Z undoes, typing replaces the chosen match', async () => {
    // The dialog was closed with Escape after replacing all.
    await pressKeys(app.driver, '\uE009', 'z');
    await waitForEditorText(app.driver, 'a1 a2\nkeep a3\n');
    await pressKeys(app.driver, '\uE009', 'f');
    await waitInPage(app.driver, `() => document.querySelector('.document-search-modal')`);
    await typeInFocused(app.driver, 'keep');
    await settle(async () => assert.deepEqual(await resultLines(app.driver), ['Ln 2keep a3']));
    await pressKeys(app.driver, '\uE007');
    await waitInPage(app.driver, `() => !document.querySelector('.document-search-modal')`);
    await app.driver.performActions([
      {
        type: 'key',
        id: 'keyboard',
        actions: [...'held'].flatMap((key) => [
          { type: 'keyDown', value: key },
          { type: 'keyUp', value: key },
        ]),
      },
    ]);
    await app.driver.releaseActions();
    await waitForEditorText(app.driver, 'a1 a2\nheld a3\n');
  });
});

describe('search in files before a folder is open', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = join(home.home, 'docs');
    mkdirSync(docs);
    writeFileSync(join(docs, 'n.md'), 'a needle here\n');
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('Open Folder in the dialog gives the focus back to the field, so the query can be typed', async () => {
    await pressKeys(app.driver, '\uE009', '\uE008', 'f');
    await waitInPage(app.driver, `() => document.querySelector('.global-search-modal button')`);
    answerDialogs(app.home, [docs]);
    await clickWhere(
      app.driver,
      `return [...document.querySelectorAll('.global-search-modal button')]
         .find((b) => b.textContent.trim() === 'Open Folder');`,
    );
    await waitInPage(
      app.driver,
      `() => document.activeElement?.classList.contains('global-search-input')`,
    );
    await typeInFocused(app.driver, 'needle');
    await settle(async () =>
      assert.deepEqual(await resultLines(app.driver), ['Ln 1a needle here']),
    );
  });
});

describe('search in files and quick open', () => {
  let app;
  let w;
  before(async () => {
    const home = makeHome();
    w = join(home.home, 'W');
    mkdirSync(join(w, 'sub'), { recursive: true });
    mkdirSync(join(w, '.hidden'), { recursive: true });
    writeFileSync(join(w, 'alpha.md'), 'nothing here\n');
    writeFileSync(join(w, 'sub', 'target.md'), 'one\ntwo\nthe needle is on line 3\n');
    writeFileSync(join(w, 'needle-name.md'), 'x\n');
    writeFileSync(join(w, 'plain.txt'), 'needle\n');
    writeFileSync(join(w, '.hidden', 'h.md'), 'needle\n');
    writeFileSync(join(w, 'sub', 'plan.md'), 'p\n');
    writeFileSync(join(w, 'my-plan.md'), 'p\n');
    mkdirSync(join(w, 'planning'), { recursive: true });
    writeFileSync(join(w, 'planning', 'zeta.md'), 'p\n');
    // More than a thousand matches: the matches after the first thousand
    // come without their lines, which the dialog reads when it shows them.
    mkdirSync(join(w, 'many'), { recursive: true });
    writeFileSync(
      join(w, 'many', 'a.md'),
      Array.from({ length: 1000 }, (_, i) => `zq ${i + 1}`).join('\n'),
    );
    writeFileSync(join(w, 'many', 'b.md'), 'intro\nzq late one\nzq late two\n');
    // Chinese texts in legacy and UTF-16 encodings, found through the
    // documents' own encoding detection.
    mkdirSync(join(w, 'zh'), { recursive: true });
    // "标题" and "这是一段用来测试编码识别的中文文本，中文搜索应当找到它。" in GBK.
    const gbk =
      'b1eacce20ad5e2cac7d2bbb6ced3c3c0b4b2e2cad4b1e0c2ebcab6b1f0b5c4d6d0cec4cec4b1bea3acd6d0cec4cbd1cbf7d3a6b5b1d5d2b5bdcbfca1a30a';
    writeFileSync(join(w, 'zh', 'gbk.md'), Buffer.from(gbk, 'hex'));
    writeFileSync(
      join(w, 'zh', 'utf16.md'),
      Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('第一行\n搜索中文搜索\n', 'utf16le')]),
    );
    app = await startEditor({
      home,
      settings: englishSettings({ sidebarVisible: true, defaultSidebarTab: 'outline' }),
    });
    answerDialogs(home, [w]);
    await menu(app.driver, 'File', 'Open Folder…');
    await waitInPage(app.driver, `() => document.querySelector('.tree-root')`);
  });
  after(async () => app?.close());

  test('plain search lists the name match and the line match; .txt and dot folders are not searched', async () => {
    await menu(app.driver, 'View', 'Search in Files');
    await waitInPage(app.driver, `() => document.querySelector('.global-search-modal')`);
    await typeInFocused(app.driver, 'NEEDLE');
    await settle(async () => {
      assert.deepEqual(await resultLines(app.driver), [
        'Ln 1needle-name.md',
        'Ln 3the needle is on line 3',
      ]);
    });
  });

  test('regular expressions go through the back end; a lookbehind is refused', async () => {
    await clickCheckbox(app.driver, 'Regular expression');
    // A regular expression is case-sensitive: "NEEDLE" finds nothing now.
    await settle(async () => assert.deepEqual(await resultLines(app.driver), []));
    await typeInFocused(app.driver, '\uE003\uE003\uE003\uE003\uE003\uE003ne+dle');
    await settle(async () => {
      assert.deepEqual(await resultLines(app.driver), [
        'Ln 1needle-name.md',
        'Ln 3the needle is on line 3',
      ]);
    });
    await typeInFocused(app.driver, '\uE003\uE003\uE003\uE003\uE003\uE003(?<=x)e');
    await settle(async () => {
      const body = await app.driver.executeScript(
        `return document.querySelector('.global-search-body').textContent;`,
        [],
      );
      assert.equal(body, 'Invalid regular expression');
    });
    await clickCheckbox(app.driver, 'Regular expression');
  });

  test('names only, then a result opens at its line and the tree reveals it', async () => {
    const input = Object.values(
      await app.driver.executeScript(`return document.querySelector('.global-search-input');`, []),
    )[0];
    await app.driver.elementSendKeys(input, '\uE009a\uE009\uE003line 3');
    await settle(async () =>
      assert.deepEqual(await resultLines(app.driver), ['Ln 3the needle is on line 3']),
    );
    await clickCheckbox(app.driver, 'File names only');
    await settle(async () => {
      const body = await app.driver.executeScript(
        `return document.querySelector('.global-search-body').textContent;`,
        [],
      );
      assert.equal(body, 'No results');
    });
    await clickCheckbox(app.driver, 'File names only');
    await settle(async () => assert.equal((await resultLines(app.driver)).length, 1));
    await pressKeys(app.driver, '\uE007');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.active && tab.path === join(w, 'sub', 'target.md')));
      const selected = await app.driver.executeScript(
        `return document.querySelector('.tree-row.selected')?.dataset.path ?? null;`,
        [],
      );
      assert.equal(selected, join(w, 'sub', 'target.md'));
      const tab = await app.driver.executeScript(
        `return document.querySelector('.sidebar-tab.is-active').textContent;`,
        [],
      );
      assert.equal(tab, 'Files');
    });
  });

  test('quick open ranks a name start, a name inside and a folder match', async () => {
    await menu(app.driver, 'File', 'Quick Open…');
    await waitInPage(app.driver, `() => document.querySelector('.quick-open-modal')`);
    await typeInFocused(app.driver, 'plan');
    await settle(async () => {
      const names = await app.driver.executeScript(
        `return [...document.querySelectorAll('.quick-open-name')].map((n) => n.textContent);`,
        [],
      );
      assert.deepEqual(names, ['plan.md', 'my-plan.md', 'zeta.md']);
    });
    await pressKeys(app.driver, '\uE015');
    await pressKeys(app.driver, '\uE007');
    await settle(async () => {
      const open = await tabs(app.driver);
      assert.ok(open.some((tab) => tab.active && tab.path === join(w, 'my-plan.md')));
    });
  });

  test('past the first thousand matches, a page shows the lines read from their files', async () => {
    await menu(app.driver, 'View', 'Search in Files');
    await waitInPage(app.driver, `() => document.querySelector('.global-search-modal')`);
    await typeInFocused(app.driver, 'zq');
    const pagerText = () =>
      app.driver.executeScript(
        `return document.querySelector('.search-result-pages-text')?.textContent ?? null;`,
        [],
      );
    await settle(async () => assert.equal(await pagerText(), '1–100 / 1002'));
    for (let page = 1; page <= 10; page += 1) {
      await app.driver.executeScript(
        `document.querySelector('.search-result-pages button[aria-label="Next page"]').click();`,
        [],
      );
    }
    await settle(async () => {
      assert.equal(await pagerText(), '1001–1002 / 1002');
      assert.deepEqual(await resultLines(app.driver), ['Ln 2zq late one', 'Ln 3zq late two']);
    });
    await pressKeys(app.driver, '\uE00C');
    await waitInPage(app.driver, `() => !document.querySelector('.global-search-modal')`);
  });

  test('Chinese texts in GBK and UTF-16 are searched in their encodings, each match in its line', async () => {
    await menu(app.driver, 'View', 'Search in Files');
    await waitInPage(app.driver, `() => document.querySelector('.global-search-modal')`);
    await typeInFocused(app.driver, '中文搜索');
    await settle(async () => {
      assert.deepEqual(await resultLines(app.driver), [
        'Ln 2这是一段用来测试编码识别的中文文本，中文搜索应当找到它。',
        'Ln 2搜索中文搜索',
      ]);
      const files = await app.driver.executeScript(
        `return [...document.querySelectorAll('.global-search-file-name')].map((n) => n.textContent);`,
        [],
      );
      assert.deepEqual(files, ['gbk.md', 'utf16.md']);
    });
    await pressKeys(app.driver, '\uE00C');
    await waitInPage(app.driver, `() => !document.querySelector('.global-search-modal')`);
  });
});
