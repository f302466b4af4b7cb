// Export on the real program: export_pdf prints a page through the hidden
// export window into a PDF file and fails cleanly; File → Export HTML… and
// Export PDF… turn the active document into a standalone page (opened here
// in WebKitGTK's MiniBrowser, copied alone into an empty folder) or a PDF,
// in the current theme and colour mode, and nothing in a hostile document
// runs. With VORLANE_EXPORT_SCREENSHOTS set to a folder, the opened pages
// are photographed there.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { invoke, launch, launchBrowser, makeHome, root, shownDialogs } from './harness.mjs';
import {
  answerDialogs,
  eventually,
  menu,
  openFromMenu,
  startEditor,
  tabs,
  typeAtEnd,
  waitForToast,
} from './editorHelpers.mjs';

const WORDS = ['Vorlane', 'export', 'check', 'Quick', 'brown', 'fox'];

// A page in the exported format's spirit: its own title, a dark background
// and a few words; no digits, so a printed date or page number would show.
const PAGE = `<!DOCTYPE html><html lang="en"><head><meta charset="utf-8">
<title>Hidden Title</title>
<style>html, body { background: #0b0e14; color: #f2f2f2; margin: 0; min-height: 100vh; }</style>
</head><body><h1>Vorlane export check</h1><p>Quick brown fox</p></body></html>`;

function pdfText(path) {
  return execFileSync('pdftotext', ['-layout', path, '-'], { encoding: 'utf8' });
}

/** The first page rendered in grey levels (0 black … 255 white), coarse. */
function firstPageGrey(path) {
  const pgm = execFileSync('pdftoppm', ['-gray', '-r', '12', '-f', '1', '-l', '1', path]);
  // "P5\n<width> <height>\n255\n" followed by one byte per pixel.
  const header = pgm
    .subarray(0, 32)
    .toString('latin1')
    .match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
  assert.ok(header, 'pdftoppm gave a PGM image');
  const [, width, height] = header.map(Number);
  return { width, height, pixels: pgm.subarray(header[0].length) };
}

/** Where the first word of the first page starts, in millimetres from the sheet's left and top edges, and the sheet's size in points. */
function firstWordMm(path) {
  const bbox = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', path, '-'], {
    encoding: 'utf8',
  });
  const sheet = bbox.match(/<page width="([\d.]+)" height="([\d.]+)"/);
  const word = bbox.match(/<word xMin="([\d.]+)" yMin="([\d.]+)"/);
  assert.ok(sheet && word, 'pdftotext found a page with a word');
  const mm = (points) => (Number(points) * 25.4) / 72;
  return { left: mm(word[1]), top: mm(word[2]), sheet: [Number(sheet[1]), Number(sheet[2])] };
}

/** The grey level (0 black … 255 white) at the top-left corner of the first page. */
function cornerGrey(path) {
  return firstPageGrey(path).pixels[0];
}

/** The locale's paper: A4 or US Letter, in points. */
function assertLocalePaper(sheet) {
  assert.ok(
    [
      [595, 842],
      [612, 792],
    ].some(([w, h]) => Math.abs(sheet[0] - w) < 1 && Math.abs(sheet[1] - h) < 1),
    `sheet ${sheet}`,
  );
}

/** The program's private page folder under the runtime folder `run`: its mode and its files. */
function privateFolder(run) {
  const folders = readdirSync(run).filter((name) => /^vorlane-[A-Za-z0-9]{6}$/.test(name));
  assert.equal(folders.length, 1, `folders: ${folders}`);
  const path = join(run, folders[0]);
  return { mode: statSync(path).mode & 0o777, pages: readdirSync(path) };
}

/** A runtime folder for one launch, as the session manager makes it. */
function makeRunFolder(home) {
  const run = join(home.home, 'run');
  mkdirSync(run, { mode: 0o700 });
  return run;
}

describe('PDF export', () => {
  let app;
  let out;
  let tmp;
  let run;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    tmp = home.env.TMPDIR;
    run = makeRunFolder(home);
    // Another running copy's page under the first export's name, and a
    // folder under the second's, in both places the pages could go: they
    // are not this program's to replace, remove or print.
    for (const shared of [tmp, run]) {
      writeFileSync(join(shared, 'vorlane-pdf-1.html'), '<p>Another program’s page</p>');
      mkdirSync(join(shared, 'vorlane-pdf-2.html'));
    }
    app = await launch({ home, extraEnv: { XDG_RUNTIME_DIR: run } });
  });
  after(async () => app?.close());

  test('prints the page into a PDF with its words and nothing else', async () => {
    const target = join(out, 'doc.pdf');
    assert.deepEqual(await invoke(app.driver, 'export_pdf', { path: target, html: PAGE }), {
      ok: null,
    });
    assert.equal(readFileSync(target).subarray(0, 5).toString('latin1'), '%PDF-');
    // No header or footer: no title, address, date or page number.
    assert.deepEqual(pdfText(target).split(/\s+/).filter(Boolean), WORDS);
  });

  test('prints the dark background', () => {
    // The page's light text on white paper would leave no dark pixel at all;
    // with its background the block behind the text is dark.
    const { width, height, pixels } = firstPageGrey(join(out, 'doc.pdf'));
    assert.equal(pixels.length, width * height);
    const dark = pixels.filter((grey) => grey < 48).length;
    assert.ok(dark > pixels.length / 20, `only ${dark} of ${pixels.length} pixels are dark`);
  });

  test('leaves neither the temporary page nor a temporary PDF behind', () => {
    assert.deepEqual(privateFolder(run), { mode: 0o700, pages: [] });
    assert.deepEqual(readdirSync(out), ['doc.pdf']);
  });

  test('leaves other programs’ pages under the same names alone', async () => {
    const two = join(out, 'two.pdf');
    assert.deepEqual(await invoke(app.driver, 'export_pdf', { path: two, html: PAGE }), {
      ok: null,
    });
    assert.deepEqual(pdfText(two).split(/\s+/).filter(Boolean), WORDS);
    for (const shared of [tmp, run]) {
      assert.equal(
        readFileSync(join(shared, 'vorlane-pdf-1.html'), 'utf8'),
        '<p>Another program’s page</p>',
      );
      assert.ok(statSync(join(shared, 'vorlane-pdf-2.html')).isDirectory());
    }
    const third = join(out, 'three.pdf');
    assert.deepEqual(await invoke(app.driver, 'export_pdf', { path: third, html: PAGE }), {
      ok: null,
    });
    assert.deepEqual(privateFolder(run).pages, []);
  });

  test('a destination in a missing folder is an error and leaves no temporary files', async () => {
    const reply = await invoke(app.driver, 'export_pdf', {
      path: join(out, 'missing', 'doc.pdf'),
      html: PAGE,
    });
    assert.deepEqual(reply, { err: 'No such file or directory (os error 2)' });
    assert.deepEqual(privateFolder(run).pages, []);
    assert.deepEqual(readdirSync(out).sort(), ['doc.pdf', 'three.pdf', 'two.pdf']);
  });

  test('runs no script written in the page it prints', async () => {
    // No policy in this page: only the export window's own settings stop
    // its scripts, event attributes and script links.
    const hostile = `<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body onload="document.body.textContent = 'PWNED onload'">
<p id="p">Quiet page</p>
<script>document.getElementById('p').textContent = 'PWNED script';</script>
<img src="missing.png" onerror="document.body.textContent = 'PWNED onerror'">
<iframe src="javascript:parent.document.body.textContent = 'PWNED link'"></iframe>
</body></html>`;
    const target = join(out, 'hostile.pdf');
    assert.deepEqual(await invoke(app.driver, 'export_pdf', { path: target, html: hostile }), {
      ok: null,
    });
    const text = pdfText(target);
    assert.match(text, /Quiet page/);
    assert.doesNotMatch(text, /PWNED/);
  });

  test('refuses missing or mistyped arguments with the exact texts', async () => {
    assert.deepEqual(await invoke(app.driver, 'export_pdf', { html: PAGE }), {
      err: 'invalid args `path` for command `export_pdf`: command export_pdf missing required key path',
    });
    assert.deepEqual(
      await invoke(app.driver, 'export_pdf', { path: join(out, 'x.pdf'), html: 5 }),
      {
        err: 'invalid args `html` for command `export_pdf`: invalid type: integer `5`, expected a string',
      },
    );
  });
});

describe('PDF export that runs out of time', () => {
  let app;
  let out;
  let run;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    run = makeRunFolder(home);
    // The program reads the limit once, at its first export.
    process.env.VORLANE_PDF_EXPORT_TIMEOUT_MS = '1';
    try {
      app = await launch({ home, extraEnv: { XDG_RUNTIME_DIR: run } });
    } finally {
      delete process.env.VORLANE_PDF_EXPORT_TIMEOUT_MS;
    }
  });
  after(async () => app?.close());

  test('times out, keeps the existing destination and leaves no temporary files', async () => {
    const target = join(out, 'kept.pdf');
    writeFileSync(target, 'old contents');
    assert.deepEqual(await invoke(app.driver, 'export_pdf', { path: target, html: PAGE }), {
      err: 'PDF export timed out',
    });
    // Whatever the export window still does must not touch the result.
    await new Promise((r) => setTimeout(r, 3000));
    assert.equal(readFileSync(target, 'utf8'), 'old contents');
    assert.deepEqual(readdirSync(out), ['kept.pdf']);
    assert.deepEqual(privateFolder(run).pages, []);
  });
});

// ---- File → Export HTML… / Export PDF… ----

const REPORT =
  String.raw`---
title: Front matter the export leaves out
---

# Export check

Inline $E = mc^2$ and a display formula:

$$
\int_0^1 x^2 \, dx = \frac{1}{3}
$$

A sentence with a note[^note] and ==marked== words.

| Name | Value |
| --- | ---: |
| alpha | 1 |
| beta | 22 |

` +
  '```js\nconst answer = 42;\n```\n\n```mermaid\nflowchart LR\n  Alpha[Alpha node] --> Beta[Beta node]\n```\n' +
  String.raw`
![a dot](pics/dot.png) ![R and D](R&D.png)

[^note]: The footnote text.
`;

/** A saved document with formulas, a diagram, code, a table, two local images and a footnote. */
function writeReport(home) {
  const dir = join(home.home, 'docs');
  mkdirSync(join(dir, 'pics'), { recursive: true });
  const image = join(root, 'web', 'public', 'icon-32.png');
  copyFileSync(image, join(dir, 'pics', 'dot.png'));
  copyFileSync(image, join(dir, 'R&D.png'));
  const path = join(dir, 'report.md');
  writeFileSync(path, REPORT);
  return path;
}

/** Waits until the document is the active tab. */
async function waitForDocument(driver, name) {
  await eventually(async () => (await tabs(driver)).some((tab) => tab.active && tab.name === name));
}

/** Exports the active document through the File menu into `target` and waits for the file. */
async function exportThroughMenu(app, labels, target) {
  answerDialogs(app.home, target);
  await menu(app.driver, labels.file, labels.entry);
  await eventually(() => existsSync(target), 60_000);
  return target.endsWith('.html') ? readFileSync(target, 'utf8') : null;
}

const english = { file: 'File', html: 'Export HTML…', pdf: 'Export PDF…' };
const chinese = { file: '文件', html: '导出 HTML…', pdf: '导出 PDF…' };

/**
 * Copies an exported page alone into an empty folder, opens it in the
 * browser and reports what it shows: loaded KaTeX fonts, drawn diagrams,
 * whether in-page links reach their targets, what it loaded, its colours.
 */
async function viewPage(browser, file, screenshotName) {
  const alone = mkdtempSync(join(tmpdir(), 'vorlane-export-view-'));
  try {
    const copy = join(alone, 'page.html');
    copyFileSync(file, copy);
    await browser.driver.navigateTo(pathToFileURL(copy).href);
    const facts = await browser.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (async () => {
         await document.fonts.ready;
         const katexFonts = [...document.fonts]
           .filter((font) => font.family.replace(/"/g, '').startsWith('KaTeX') && font.status === 'loaded')
           .map((font) => font.family.replace(/"/g, ''));
         const fragmentLinks = [...document.querySelectorAll('a[href^="#"]')].map((a) => a.getAttribute('href'));
         const reference = document.querySelector('a[data-footnote-ref]');
         if (reference) reference.click();
         return {
           katexFonts,
           fragmentLinks,
           missingTargets: fragmentLinks.filter((href) => !document.getElementById(decodeURIComponent(href.slice(1)))),
           footnoteTarget: document.querySelector(':target')?.textContent.trim() ?? null,
           loaded: performance.getEntriesByType('resource').map((entry) => entry.name),
           images: [...document.images].map((image) => image.currentSrc.slice(0, 22) + (image.complete && image.naturalWidth > 0 ? ' shown' : ' broken')),
           diagrams: document.querySelectorAll('.mermaid svg').length,
           background: getComputedStyle(document.documentElement).backgroundColor,
           text: document.body.innerText,
         };
       })().then(done, (error) => done({ error: String(error) }));`,
      [],
    );
    assert.equal(facts.error, undefined);
    const shots = process.env.VORLANE_EXPORT_SCREENSHOTS;
    if (shots && screenshotName) {
      await browser.driver.executeScript('window.scrollTo(0, 0); location.hash = "";', []);
      mkdirSync(shots, { recursive: true });
      writeFileSync(
        join(shots, `${screenshotName}.png`),
        Buffer.from(await browser.driver.takeScreenshot(), 'base64'),
      );
    }
    return facts;
  } finally {
    rmSync(alone, { recursive: true, force: true });
  }
}

function pdfFonts(path) {
  return execFileSync('pdffonts', [path], { encoding: 'utf8' });
}

/** The share of dark pixels on the first page. */
function darkShare(path) {
  const { pixels } = firstPageGrey(path);
  return pixels.filter((grey) => grey < 64).length / pixels.length;
}

describe('Export from the File menu', () => {
  let app;
  let browser;
  let out;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    const report = writeReport(home);
    // Opened from the File menu, so that the document is editable.
    app = await startEditor({ home, settings: { locale: 'en' } });
    await openFromMenu(app, report);
    await waitForDocument(app.driver, 'report.md');
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await app?.close();
  });

  test('writes a page that shows formulas, the diagram, images and footnotes offline', async () => {
    const target = join(out, 'report.html');
    const html = await exportThroughMenu(app, { file: 'File', entry: english.html }, target);
    await waitForToast(app.driver, '^Export successful$');
    const dialog = shownDialogs(app.home).at(-1);
    assert.deepEqual(dialog, {
      kind: 'save',
      options: { title: 'Export HTML', filters: [{ name: 'HTML', extensions: ['html'] }] },
    });
    assert.match(html, /^<!DOCTYPE html>\n<html lang="en">\n<head>\n/);
    assert.match(html, /<title>report\.md<\/title>/);
    assert.doesNotMatch(html, /Front matter the export leaves out/);
    assert.match(html, /<div class="mermaid"><svg id="export-mmd-1"/);
    assert.match(html, /<mark>marked<\/mark>/);
    assert.equal(html.match(/<img src="data:image\/png;base64,/g)?.length, 2);

    const page = await viewPage(browser, target, 'light');
    assert.ok(page.katexFonts.includes('KaTeX_Main'), `fonts: ${page.katexFonts}`);
    assert.ok(page.katexFonts.includes('KaTeX_Math'), `fonts: ${page.katexFonts}`);
    assert.equal(page.diagrams, 1);
    assert.deepEqual(page.fragmentLinks, ['#user-content-fn-note', '#user-content-fnref-note']);
    assert.deepEqual(page.missingTargets, []);
    assert.match(page.footnoteTarget, /^The footnote text/);
    assert.deepEqual(page.loaded, []);
    assert.deepEqual(page.images, ['data:image/png;base64, shown', 'data:image/png;base64, shown']);
    assert.equal(page.background, 'rgb(255, 255, 255)');
    assert.match(page.text, /Alpha node/);
  });

  test('prints the same to a PDF under the suggested name, with KaTeX fonts and the diagram', async () => {
    const target = join(out, 'report.pdf');
    await exportThroughMenu(app, { file: 'File', entry: english.pdf }, target);
    await waitForToast(app.driver, '^Export successful$');
    assert.deepEqual(shownDialogs(app.home).at(-1).options, {
      title: 'Export PDF',
      defaultPath: 'report.pdf',
      filters: [{ name: 'PDF', extensions: ['pdf'] }],
    });
    assert.match(pdfFonts(target), /KaTeX_Main/);
    const text = pdfText(target);
    for (const words of ['Alpha node', 'Beta node', 'The footnote text', 'alpha', 'answer = 42'])
      assert.match(text, new RegExp(words));
    assert.ok(darkShare(target) < 0.05, 'a light page');
  });

  test("prints a light page inside the page's margins on the locale's paper", () => {
    const target = join(out, 'report.pdf');
    const word = firstWordMm(target);
    assertLocalePaper(word.sheet);
    // The page asks for 14 mm above and 15 mm beside; GTK's own would be 6.35.
    assert.ok(word.left > 14.5 && word.left < 16, `first word ${word.left} mm from the left`);
    assert.ok(word.top > 14, `first word ${word.top} mm from the top`);
    assert.ok(cornerGrey(target) > 240, 'white paper in the margin');
  });

  test('exports an edit that is not saved yet', async () => {
    await typeAtEnd(app.driver, '\nEdited after the last save');
    const html = await exportThroughMenu(
      app,
      { file: 'File', entry: english.html },
      join(out, 'edited.html'),
    );
    assert.match(html, /Edited after the last save/);
    const pdf = join(out, 'edited.pdf');
    await exportThroughMenu(app, { file: 'File', entry: english.pdf }, pdf);
    assert.match(pdfText(pdf), /Edited after the last save/);
  });

  test('shows the back end’s error when the file cannot be written, and writes nothing', async () => {
    writeFileSync(join(out, 'not-a-folder'), 'a file');
    answerDialogs(app.home, join(out, 'not-a-folder', 'page.html'));
    await menu(app.driver, 'File', english.html);
    await waitForToast(app.driver, '^Not a directory \\(os error 20\\)$');
    answerDialogs(app.home, join(out, 'missing', 'page.pdf'));
    await menu(app.driver, 'File', english.pdf);
    await waitForToast(app.driver, '^No such file or directory \\(os error 2\\)$');
    assert.deepEqual(readdirSync(out).sort(), [
      'edited.html',
      'edited.pdf',
      'not-a-folder',
      'report.html',
      'report.pdf',
    ]);
  });

  test('suggests document.pdf for an untitled document; a cancelled dialog does nothing', async () => {
    const open = (await tabs(app.driver)).length;
    await menu(app.driver, 'File', 'New');
    await eventually(async () => {
      const now = await tabs(app.driver);
      return now.length === open + 1 && !now.find((tab) => tab.active).name.endsWith('.md');
    });
    const before = shownDialogs(app.home).length;
    answerDialogs(app.home, null);
    await menu(app.driver, 'File', english.pdf);
    await eventually(() => shownDialogs(app.home).length === before + 1);
    assert.equal(shownDialogs(app.home).at(-1).options.defaultPath, 'document.pdf');
    // The next export finishes after the cancelled one; only it leaves a file.
    await exportThroughMenu(app, { file: 'File', entry: english.html }, join(out, 'untitled.html'));
    assert.match(readFileSync(join(out, 'untitled.html'), 'utf8'), /<title>Vorlane<\/title>/);
    assert.equal(readdirSync(out).filter((name) => name.startsWith('document')).length, 0);
  });
});

describe('Export in dark mode, in Chinese', () => {
  let app;
  let browser;
  let out;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    const report = writeReport(home);
    app = await startEditor({
      home,
      settings: { locale: 'zh', appearance: { colorTheme: 'dark' } },
      args: [report],
    });
    await waitForDocument(app.driver, 'report.md');
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await app?.close();
  });

  test('writes a dark page and says so in Chinese', async () => {
    const target = join(out, 'report.html');
    const html = await exportThroughMenu(app, { file: chinese.file, entry: chinese.html }, target);
    await waitForToast(app.driver, '^导出成功$');
    assert.match(html, /<html lang="zh-CN">/);
    const page = await viewPage(browser, target, 'dark');
    assert.equal(page.background, 'rgb(13, 17, 23)');
    assert.equal(page.diagrams, 1);
  });

  test('prints the dark page dark', async () => {
    const target = join(out, 'report.pdf');
    await exportThroughMenu(app, { file: chinese.file, entry: chinese.pdf }, target);
    await waitForToast(app.driver, '^导出成功$');
    assert.ok(darkShare(target) > 0.5, `dark share ${darkShare(target)}`);
    // Dark to the edge of the sheet, the text still inside the page's margins.
    assert.ok(cornerGrey(target) < 64, `corner grey ${cornerGrey(target)}`);
    const word = firstWordMm(target);
    assertLocalePaper(word.sheet);
    assert.ok(word.left > 14.5 && word.left < 17, `first word ${word.left} mm from the left`);
    assert.ok(word.top > 14, `first word ${word.top} mm from the top`);
  });
});

describe('Export in the "night" theme with light colours', () => {
  let app;
  let browser;
  before(async () => {
    const home = makeHome();
    const report = writeReport(home);
    app = await startEditor({
      home,
      settings: { locale: 'en', appearance: { colorTheme: 'light', markdownTheme: 'night' } },
      args: [report],
    });
    await waitForDocument(app.driver, 'report.md');
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await app?.close();
  });

  test('writes the night page', async () => {
    const target = join(app.home.home, 'night.html');
    const html = await exportThroughMenu(app, { file: 'File', entry: english.html }, target);
    assert.match(html, /@page\{background:#363b40\}/);
    const page = await viewPage(browser, target, 'night');
    assert.equal(page.background, 'rgb(54, 59, 64)');
  });
});

describe('Export of a hostile document', () => {
  let app;
  let browser;
  let out;
  let markers;
  let html;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    markers = join(home.home, 'markers');
    mkdirSync(markers);
    // Each payload tries to write a marker file through the program's bridge
    // and to put "PWNED" into the page (built at run time, so that the word
    // only shows where a payload ran).
    const attack = (n) =>
      `window.__VORLANE__.invoke('write_file', {path: '${join(markers, `m${n}`)}', content: 'x'}); ` +
      `document.body.textContent = 'PWN' + 'ED'`;
    const hostile = [
      '# Hostile',
      '',
      `<script>${attack(1)}</script>`,
      '',
      `<img src="missing.png" onerror="${attack(2)}">`,
      '',
      `<details open ontoggle="${attack(3)}"><summary>toggle</summary>inside</details>`,
      '',
      `[a script link](javascript:${encodeURIComponent(attack(4))}) <a href="javascript:${attack(5)}">raw link</a>`,
      '',
      `<iframe srcdoc="<script>parent.${attack(6)}</script>"></iframe>`,
      '',
      `<svg onload="${attack(7)}"><circle r="4"/></svg>`,
      '',
      '```mermaid',
      '%%{init: {"securityLevel": "loose"}}%%',
      'flowchart LR',
      `  A["<img src=x onerror=${attack(8).replace(/'/g, '&#39;')}>Start"] --> B[End]`,
      `  click A call window.__VORLANE__.invoke("write_file", {"path": "${join(markers, 'm9')}", "content": "x"})`,
      `  click B href "javascript:${attack(10).replace(/"/g, "'")}"`,
      '```',
      '',
      `Formula: $\\href{javascript:${attack(11).replace(/[{}]/g, '')}}{a formula link}$`,
      '',
      'The end.',
    ].join('\n');
    const doc = join(home.home, 'hostile.md');
    writeFileSync(doc, hostile);
    app = await startEditor({ home, settings: { locale: 'en' }, args: [doc] });
    await waitForDocument(app.driver, 'hostile.md');
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await app?.close();
  });

  test('exports HTML without anything that runs', async () => {
    const target = join(out, 'hostile.html');
    html = await exportThroughMenu(app, { file: 'File', entry: english.html }, target);
    await waitForToast(app.driver, '^Export successful$');
    // The diagram was drawn (so Mermaid saw the payloads) and nothing of them is left.
    assert.match(html, /<div class="mermaid"><svg/);
    assert.doesNotMatch(html, /<script/i);
    assert.doesNotMatch(html, /<[^>]*\son[a-z]+\s*=/i);
    assert.doesNotMatch(html, /<iframe|<svg onload/i);
    // KaTeX keeps a formula's TeX source as its accessible text; the rest of
    // the page holds no script address at all.
    const withoutTexSource = html.replace(/<annotation\b[^>]*>[\s\S]*?<\/annotation>/g, '');
    assert.doesNotMatch(withoutTexSource, /javascript:/i);
    assert.doesNotMatch(html, /PWNED/);

    const page = await viewPage(browser, target);
    assert.doesNotMatch(page.text, /PWNED/);
    assert.match(page.text, /The end\./);
    assert.deepEqual(readdirSync(markers), []);
  });

  test('prints a PDF without anything that runs', async () => {
    const target = join(out, 'hostile.pdf');
    await exportThroughMenu(app, { file: 'File', entry: english.pdf }, target);
    await waitForToast(app.driver, '^Export successful$');
    const text = pdfText(target);
    assert.match(text, /The end\./);
    assert.doesNotMatch(text, /PWNED/);
    assert.deepEqual(readdirSync(markers), []);
  });
});

const BLOCKS = 300;

describe('PDF page breaks', () => {
  let app;
  let out;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    // Two-line code blocks between paragraphs of varied length: across some
    // sixty pages, page ends fall inside several of them unless kept whole.
    const blocks = [];
    for (let n = 1; n <= BLOCKS; n++)
      blocks.push(
        `${'Words of a paragraph. '.repeat(1 + ((n * 37) % 23))}\n\n\`\`\`\nblock ${n} first\nblock ${n} second\n\`\`\`\n`,
      );
    const doc = join(home.home, 'blocks.md');
    writeFileSync(doc, blocks.join('\n'));
    app = await startEditor({ home, settings: { locale: 'en' }, args: [doc] });
    await waitForDocument(app.driver, 'blocks.md');
  });
  after(async () => app?.close());

  test('keeps each code block on one page', async () => {
    const target = join(out, 'blocks.pdf');
    await exportThroughMenu(app, { file: 'File', entry: english.pdf }, target);
    await waitForToast(app.driver, '^Export successful$');
    const pages = pdfText(target).split('\f');
    assert.ok(pages.length > 5, `${pages.length} pages`);
    const split = [];
    for (let n = 1; n <= BLOCKS; n++) {
      const first = pages.findIndex((page) => page.includes(`block ${n} first`));
      const second = pages.findIndex((page) => page.includes(`block ${n} second`));
      assert.ok(first >= 0 && second >= 0, `block ${n} printed`);
      if (first !== second) split.push(n);
    }
    assert.deepEqual(split, []);
  });
});

/** Every page's size and words, in millimetres from the sheet's top-left corner. */
function pagesInMm(path) {
  const bbox = execFileSync('pdftotext', ['-bbox', path, '-'], { encoding: 'utf8' });
  const mm = (points) => (Number(points) * 25.4) / 72;
  return bbox
    .split('<page ')
    .slice(1)
    .map((page) => {
      const [, width, height] = page.match(/^width="([\d.]+)" height="([\d.]+)"/);
      const words = [
        ...page.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)"/g),
      ];
      return {
        width: mm(width),
        height: mm(height),
        top: Math.min(...words.map((word) => mm(word[2]))),
        bottom: Math.max(...words.map((word) => mm(word[4]))),
        left: Math.min(...words.map((word) => mm(word[1]))),
      };
    });
}

/** The colour [r, g, b] of the top-left corner of page `page` (from 1). */
function cornerColour(path, page) {
  const ppm = execFileSync('pdftoppm', ['-r', '12', '-f', `${page}`, '-l', `${page}`, path]);
  const header = ppm
    .subarray(0, 32)
    .toString('latin1')
    .match(/^P6\s+\d+\s+\d+\s+255\s/);
  assert.ok(header, 'pdftoppm gave a PPM image');
  return [...ppm.subarray(header[0].length, header[0].length + 3)];
}

// Each sheet of a document several pages long keeps the page's margins on
// all four sides, and its margins take the theme's sheet colour: on every
// page, not only the first (a dark page once printed its second and later
// pages from the very top edge of the sheet).
const SHEETS = [
  { theme: 'github', colorTheme: 'dark', sheet: [0x0d, 0x11, 0x17] },
  { theme: 'sepia', colorTheme: 'light', sheet: [0xfa, 0xf6, 0xee] },
];

for (const { theme, colorTheme, sheet } of SHEETS) {
  describe(`PDF sheets of a long document in the "${theme}" theme, ${colorTheme}`, () => {
    let app;
    before(async () => {
      const home = makeHome();
      const paragraphs = [];
      for (let n = 1; n <= 70; n++)
        paragraphs.push(`Paragraph ${n} has words enough to fill one printed line or two.`);
      const doc = join(home.home, 'long.md');
      writeFileSync(doc, `# Sheets\n\n${paragraphs.join('\n\n')}\n`);
      app = await startEditor({
        home,
        settings: { locale: 'en', appearance: { colorTheme, markdownTheme: theme } },
        args: [doc],
      });
      await waitForDocument(app.driver, 'long.md');
    });
    after(async () => app?.close());

    test('keeps the margins on every page and colours the sheet to its edge', async () => {
      const target = join(app.home.home, 'long.pdf');
      await exportThroughMenu(app, { file: 'File', entry: english.pdf }, target);
      await waitForToast(app.driver, '^Export successful$');
      const pages = pagesInMm(target);
      assert.ok(pages.length >= 3, `${pages.length} pages`);
      pages.forEach((page, index) => {
        const where = `page ${index + 1}: ${JSON.stringify(page)}`;
        // The sheet's margins are 14 mm above and below, 15 mm at the sides.
        assert.ok(page.top > 13.5 && page.top < 24, where);
        assert.ok(page.height - page.bottom > 13.5, where);
        assert.ok(page.left > 14.5 && page.left < 17, where);
        const corner = cornerColour(target, index + 1);
        assert.ok(
          corner.every((channel, i) => Math.abs(channel - sheet[i]) <= 2),
          `${where}: corner ${corner}`,
        );
      });
    });
  });
}

describe('Export of a large document', () => {
  let app;
  before(async () => {
    const home = makeHome();
    const sections = [];
    for (let n = 1; sections.join('').length < 600_000; n++) {
      sections.push(
        `## Section ${n}\n\nText with $x_${n}^2$ and **bold** words.\n\n- one\n- two\n\nAfter the list.\n\n$$\n\\sum_{i=1}^{${n}} i\n$$\n\n`,
      );
    }
    // A diagram at the end, far below what the editor shows (and draws).
    const diagram = '```mermaid\nflowchart LR\n  Far[Far below] --> End[The end]\n```\n';
    const doc = join(home.home, 'large.md');
    writeFileSync(doc, sections.join('') + diagram);
    app = await startEditor({ home, settings: { locale: 'en' }, args: [doc] });
    await waitForDocument(app.driver, 'large.md');
    app.sections = sections.length;
  });
  after(async () => app?.close());

  test('is converted in full, its diagram drawn off the page, and the export’s worker runs in the program', async () => {
    const target = join(app.home.home, 'large.html');
    const html = await exportThroughMenu(app, { file: 'File', entry: english.html }, target);
    await waitForToast(app.driver, '^Export successful$');
    assert.equal(html.match(/<h2>/g).length, app.sections);
    assert.equal(html.match(/<span class="katex-display">/g).length, app.sections);
    assert.match(html, new RegExp(`<h2>Section ${app.sections}</h2>`));
    // The diagram was drawn in a hidden frame of its own: Mermaid was never
    // loaded into the program's page.
    assert.match(html, /<div class="mermaid"><svg id="export-mmd-\d+"[^]*Far below/);
    assert.equal(
      await app.driver.executeScript(
        `return performance.getEntriesByName('vorlane:mermaid-loaded').length;`,
        [],
      ),
      0,
    );
    // The worker the build made starts in the program's page (its policy and
    // scheme let it run) and converts there.
    const worker = readdirSync(join(root, 'dist', 'assets')).find((name) =>
      /^bodyWorker-.*\.js$/.test(name),
    );
    assert.ok(worker, 'the build made the export worker');
    const answer = await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const worker = new Worker('./assets/' + arguments[0], { type: 'module' });
       worker.onerror = (e) => done({ error: e.message || 'worker error' });
       worker.onmessage = (e) => { done(e.data); worker.terminate(); };
       worker.postMessage({ id: 1, markdown: '# Worker $x$' });`,
      [worker],
    );
    assert.equal(answer.error, undefined);
    assert.match(answer.html, /^<h1>Worker <span class="katex">/);
  });
});
