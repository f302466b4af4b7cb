// The live preview on the real program: a rich document drawn in place,
// blocks typed and edited in their widgets, and hostile content that must
// run nowhere.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, waitInPage } from './harness.mjs';
import {
  activeContent,
  answerDialogs,
  clickWhere,
  dialogButton,
  dialogText,
  docsFolder,
  englishSettings,
  eventually,
  Keys,
  menu,
  saveAndWait,
  openAndWaitFor,
  openFromMenu,
  pressKeys,
  programPid,
  startEditor,
  tabs,
  typeAtEnd,
} from './editorHelpers.mjs';

const content = activeContent;

const rich = [
  '---',
  'title: Rich',
  '---',
  '',
  '# Heading **bold**',
  '',
  'Text with *emphasis*, `code`, a [link](https://example.com), ==mark== and $x^2$.',
  '',
  '- item',
  '- [ ] task',
  '',
  '> quoted',
  '',
  '```js',
  'const a = 1;',
  '```',
  '',
  '$$',
  '\\int_0^1 x\\,dx',
  '$$',
  '',
  '```mermaid',
  'graph TD',
  '  A --> B',
  '```',
  '',
  '<div><b>html</b></div>',
  '',
  '---',
  '',
  'Note[^1].',
  '',
  '[^1]: the footnote',
  '',
  '[ref]: https://example.org',
  '',
].join('\n');

async function count(driver, selector) {
  return driver.executeScript(
    `return document.querySelectorAll(${JSON.stringify(`${content} ${selector}`)}).length;`,
    [],
  );
}

/** Scrolls the editor to `top` and counts `selector` in it after two frames. */
async function scrollAndCount(driver, top, selector) {
  return driver.executeAsyncScript(
    `const [content, top, selector, done] = arguments;
     document.querySelector(content).closest('.cm-scroller').scrollTop = top;
     requestAnimationFrame(() => requestAnimationFrame(() =>
       done(document.querySelectorAll(content + ' ' + selector).length)));`,
    [content, top, selector],
  );
}

describe('live preview', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('draws a rich document in place', async () => {
    const path = join(docs, 'rich.md');
    writeFileSync(path, rich);
    await openAndWaitFor(
      app,
      path,
      `() => document.querySelector('${content} .md-codeblock-widget')`,
    );
    // KaTeX and the highlighter arrive after the first draw.
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-math-inline .katex') &&
        document.querySelector('${content} .md-codeblock-widget .hljs-keyword')`,
      20_000,
    );
    for (const selector of [
      '.md-frontmatter-widget',
      '.md-heading-1',
      '.md-codeblock-widget .hljs.language-js',
      '.md-math-block .katex-display',
      '.md-math-inline .katex',
      '.md-html-widget .md-html-preview b',
      '.md-hr-widget',
      '.md-metadata-footnote',
      '.md-metadata-reference',
      '.cm-md-footnote',
      '.md-highlight',
      '.md-task-item',
      '.md-bullet-list',
      '.md-blockquote',
    ]) {
      // The document is taller than the window, whose view draws what is in
      // view and a margin around it: what the end holds is drawn once the
      // end is scrolled to.
      const drawn =
        (await count(app.driver, selector)) > 0 ||
        (await scrollAndCount(app.driver, 1e6, selector)) > 0 ||
        (await scrollAndCount(app.driver, 0, selector)) > 0;
      assert.ok(drawn, `${selector} is drawn`);
    }
    await scrollAndCount(app.driver, 0, '*');
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-mermaid-inner[data-visual-ready="true"] svg')`,
      30_000,
    );
    const heading = await app.driver.executeScript(
      `return document.querySelector('${content} .md-heading-1').textContent;`,
      [],
    );
    assert.equal(heading, 'Heading bold');
  });

  test('a code block typed with Enter after its fence is edited in its widget and saved', async () => {
    await menu(app.driver, 'File', 'New');
    await typeAtEnd(app.driver, '```js');
    await pressKeys(app.driver, '\uE007');
    await waitInPage(
      app.driver,
      `() => document.activeElement && document.activeElement.matches('.md-codeblock-widget code[data-block-source]')`,
    );
    const active = await app.driver.executeScript(`return document.activeElement;`, []);
    await app.driver.elementSendKeys(Object.values(active)[0], 'let b = 2;');
    const path = join(docs, 'typed.md');
    answerDialogs(app.home, path);
    await menu(app.driver, 'File', 'Save');
    await eventually(
      () => existsSync(path) && readFileSync(path, 'utf8').includes('let b = 2;'),
      15_000,
    );
    assert.equal(readFileSync(path, 'utf8'), '```js\nlet b = 2;\n```');
    await eventually(async () => !(await tabs(app.driver)).find((t) => t.active)?.dirty);
  });

  test('moving the caret into inline syntax reveals it', async () => {
    await menu(app.driver, 'File', 'New');
    await typeAtEnd(app.driver, 'a **b** c');
    const line = () =>
      app.driver.executeScript(
        `return document.querySelector('${content} .cm-line').textContent;`,
        [],
      );
    await eventually(async () => (await line()) === 'a b c');
    await pressKeys(app.driver, Keys.ArrowLeft);
    await pressKeys(app.driver, Keys.ArrowLeft);
    await pressKeys(app.driver, Keys.ArrowLeft);
    await eventually(async () => (await line()) === 'a **b** c');
  });

  test('a click on a formula opens its source; an edit reaches the document and undo restores it', async () => {
    const path = join(docs, 'formula.md');
    writeFileSync(path, 'intro\n\n$$\nx\n$$\n\nend\n');
    await openAndWaitFor(
      app,
      path,
      `() => document.querySelector('${content} .md-math-render .katex')`,
    );
    const render = await app.driver.executeScript(
      `return document.querySelector('${content} .md-math-render');`,
      [],
    );
    await app.driver.elementClick(Object.values(render)[0]);
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-math-block.md-block--editing') && document.activeElement.matches('[data-block-source]')`,
    );
    const source = await app.driver.executeScript('return document.activeElement;', []);
    await app.driver.elementSendKeys(Object.values(source)[0], '2');
    await saveAndWait(app.driver);
    await eventually(() => readFileSync(path, 'utf8') === 'intro\n\n$$\nx2\n$$\n\nend\n', 15_000);
    await pressKeys(app.driver, Keys.Control, 'z');
    await menu(app.driver, 'File', 'Save');

    await eventually(() => readFileSync(path, 'utf8') === 'intro\n\n$$\nx\n$$\n\nend\n', 15_000);
  });

  test('hostile content runs nowhere', async () => {
    const target = join(docs, 'pwned.txt');
    const payload = (name) =>
      `window.__pwned='${name}';window.__VORLANE__&&window.__VORLANE__.invoke&&window.__VORLANE__.invoke('write_file',{path:${JSON.stringify(target)},content:'${name}'})`;
    // A diagram label ends at its first double quote and a tag's unquoted
    // attribute at a blank: this payload has neither, so the diagram is drawn
    // (with the label given to the renderer) rather than refused as malformed.
    // It writes "PWNED" into the page, spelt so that the source holds no such word.
    const labelPayload =
      `window.__pwned='mermaid';document.body.append('PW'+'NED');` +
      `window.__VORLANE__.invoke('write_file',{path:'${target}',content:'mermaid'})`;
    assert.ok(!/["\s>]/.test(labelPayload), 'the diagram payload fits in a label');
    const hostile = [
      `<img src="x" onerror="${payload('img-inline')}"> inline`,
      '',
      `<div><img src="x" onerror="${payload('img-block')}"></div>`,
      '',
      `<iframe srcdoc="<script>${payload('iframe')}</script>"></iframe>`,
      '',
      `<svg><script>${payload('svg')}</script></svg>`,
      '',
      `<math><mtext><script>${payload('math')}</script></mtext></math>`,
      '',
      '<details>',
      '<summary>s</summary>',
      '',
      `**md** <img src=x onerror="${payload('details')}">`,
      '',
      '</details>',
      '',
      '[js](javascript:window.__pwned=1)',
      '',
      '```mermaid',
      '%%{init: {"securityLevel":"loose"}}%%',
      'graph TD',
      `  A["<img src=x onerror=${labelPayload}> <b>label</b>"] --> B[other]`,
      // A call's arguments take no quotes: the handler would hand this text to eval.
      `  click A call eval(window.__pwned='click')`,
      `  click B href "javascript:${labelPayload}"`,
      '```',
      '',
      '$\\href{javascript:window.__pwned=1}{x}$',
      '',
    ].join('\n');
    const path = join(docs, 'hostile.md');
    writeFileSync(path, hostile);
    await openAndWaitFor(app, path, `() => document.querySelector('${content} .md-html-widget')`);
    // Diagrams are drawn once on screen and the scroll has rested: bring it
    // into view, wait for its drawing (not an error), then click its nodes.
    await app.driver.executeScript(
      `document.querySelector('${content} .md-mermaid-inner')?.scrollIntoView({ block: 'center' });
       return 0;`,
      [],
    );
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-mermaid-inner[data-visual-ready="true"] svg')`,
      30_000,
    );
    await app.driver.executeScript(
      `for (const node of document.querySelectorAll('${content} .md-mermaid-inner svg .node, ${content} .md-mermaid-inner svg a')) {
         node.dispatchEvent(new MouseEvent('click', { bubbles: true, button: 0 }));
       }
       return 0;`,
      [],
    );
    // Ctrl-click the javascript: link.
    await app.driver.executeScript(
      `const link = [...document.querySelectorAll('${content} .cm-md-link')].find((l) => l.textContent.includes('js'));
       if (link) link.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, ctrlKey: true,
         clientX: link.getBoundingClientRect().left + 2, clientY: link.getBoundingClientRect().top + 2 }));
       return 0;`,
      [],
    );
    // Give late loads (images, the details upgrade) their chance, then check.
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-html-widget details') !== null`,
      15_000,
    );
    await waitInPage(
      app.driver,
      `() => [...document.querySelectorAll('${content} img')].every((image) => image.complete)`,
      15_000,
    );
    const pwned = await app.driver.executeScript(
      'return window.__pwned === undefined ? null : String(window.__pwned);',
      [],
    );
    assert.equal(pwned, null);
    assert.equal(existsSync(target), false);
    const written = await app.driver.executeScript(
      "return document.body.innerHTML.includes('PWNED');",
      [],
    );
    assert.equal(written, false, 'nothing wrote into the page');
    const scripts = await count(app.driver, 'script, iframe, [onerror]');
    assert.equal(scripts, 0);
  });
});

describe('formulas and code in the first document of a session', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  // Before their modules arrive formulas show their source and are drawn in
  // place later (Vitest drawingModules); here the window has been idle, so
  // its warm-up has loaded them ahead of the first document.
  test('are drawn at once once the idle window has loaded KaTeX, on the same page', async () => {
    const path = join(docs, 'cold.md');
    writeFileSync(path, 'Area $a^2$ here.\n\n$$\n\\frac{1}{2}\n$$\n\n```js\nconst a = 1;\n```\n');
    await waitInPage(
      app.driver,
      `() => document.head.querySelector('style[data-vorlane="katex"]')`,
      20_000,
    );
    // Whatever the editor shows is recorded, and the page is marked: a
    // reload would lose the mark.
    await app.driver.executeScript(
      `window.coldOpenMark = 'same page';
       window.waitingSeen = [];
       new MutationObserver(() => {
         for (const element of document.querySelectorAll('.md-math-waiting'))
           if (!window.waitingSeen.includes(element.textContent))
             window.waitingSeen.push(element.textContent);
       }).observe(document.body, { childList: true, subtree: true });`,
      [],
    );
    await openFromMenu(app, path);
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-math-block .katex-display') &&
        document.querySelector('${content} .md-math-inline .katex') &&
        document.querySelector('${content} .md-codeblock-widget code.language-js .hljs-keyword')`,
      20_000,
    );
    const seen = await app.driver.executeScript(
      `return {
        mark: window.coldOpenMark,
        waiting: [...window.waitingSeen].sort(),
        left: document.querySelectorAll('${content} .md-math-waiting').length,
      };`,
      [],
    );
    assert.deepEqual(seen, { mark: 'same page', waiting: [], left: 0 });
  });
});

describe('live preview of a read-only document', () => {
  let app;
  let path;
  before(async () => {
    const home = makeHome();
    const docs = docsFolder(home);
    path = join(docs, 'locked.md');
    writeFileSync(path, '- [ ] task\n\n$$\nx\n$$\n');
    app = await startEditor({ home, cwd: docs, args: ['locked.md'], settings: englishSettings() });
  });
  after(async () => app?.close());

  test('opens no source, yet tasks toggle', async () => {
    await waitInPage(
      app.driver,
      `() => document.querySelector('${content} .md-math-render .katex')`,
      20_000,
    );
    const render = await app.driver.executeScript(
      `return document.querySelector('${content} .md-math-render');`,
      [],
    );
    await app.driver.elementClick(Object.values(render)[0]);
    const editing = await count(app.driver, '.md-block--editing');
    assert.equal(editing, 0);
    // The box is drawn before the task's text, in the line's left padding.
    await app.driver.executeScript(
      `const line = document.querySelector('${content} .md-task-item');
       const box = line.getBoundingClientRect();
       const padding = parseFloat(getComputedStyle(line).paddingLeft);
       const x = box.left + padding - 18, y = box.top + box.height / 2;
       line.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: y }));
       return 0;`,
      [],
    );
    await waitInPage(app.driver, `() => document.querySelector('${content} .md-task-done')`);
  });
});

describe('closing the window right after typing in a widget source', () => {
  let app;
  let docs;
  before(async () => {
    const home = makeHome();
    docs = docsFolder(home);
    app = await startEditor({ home, settings: englishSettings() });
  });
  after(async () => app?.close());

  test('loses nothing typed there', async () => {
    const path = join(docs, 'late.md');
    writeFileSync(path, '$$\nx\n$$\n');
    await openAndWaitFor(
      app,
      path,
      `() => document.querySelector('${content} .md-math-render .katex')`,
    );
    const render = await app.driver.executeScript(
      `return document.querySelector('${content} .md-math-render');`,
      [],
    );
    await app.driver.elementClick(Object.values(render)[0]);
    await waitInPage(app.driver, `() => document.activeElement.matches('[data-block-source]')`);
    const source = await app.driver.executeScript('return document.activeElement;', []);
    await app.driver.elementSendKeys(Object.values(source)[0], '+y');
    await clickWhere(app.driver, `return document.querySelector('.wc-close');`);
    // The window either asks about the change or saves it itself; either way it is kept.
    const expected = '$$\nx+y\n$$\n';
    await eventually(async () => {
      if (readFileSync(path, 'utf8') === expected) return true;
      const asked =
        programPid(app.home) !== null && (await dialogText(app.driver).catch(() => null));
      if (asked) await dialogButton(app.driver, 'Save');
      return false;
    }, 15_000);
    await eventually(() => programPid(app.home) === null);
  });
});
