// PDF export on the real program: export_pdf prints a page through the
// hidden export window into a PDF file, and fails cleanly.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, invoke, makeHome } from './harness.mjs';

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

/** Temporary export pages (files; the folder a test puts in the way is not one). */
function exportPages(tmp) {
  return readdirSync(tmp, { withFileTypes: true })
    .filter((entry) => entry.isFile() && /^vorlane-pdf-\d+\.html$/.test(entry.name))
    .map((entry) => entry.name);
}

describe('PDF export', () => {
  let app;
  let out;
  let tmp;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    tmp = home.env.TMPDIR;
    // A page left over from an earlier run under the first export's name.
    writeFileSync(join(tmp, 'vorlane-pdf-1.html'), '<p>Stale leftover page</p>');
    // The second export's page name is taken by a folder, which cannot be
    // replaced: that export must fail, and so shows its number.
    mkdirSync(join(tmp, 'vorlane-pdf-2.html'));
    app = await launch({ home });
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
    assert.deepEqual(exportPages(tmp), []);
    assert.deepEqual(readdirSync(out), ['doc.pdf']);
  });

  test('numbers the exports: the second one meets the folder under its name', async () => {
    // The failed export also shows that an existing destination is kept.
    const two = join(out, 'two.pdf');
    writeFileSync(two, 'old contents');
    const reply = await invoke(app.driver, 'export_pdf', { path: two, html: PAGE });
    assert.deepEqual(reply, { err: 'Is a directory (os error 21)' });
    assert.equal(readFileSync(two, 'utf8'), 'old contents');
    assert.deepEqual(readdirSync(out).sort(), ['doc.pdf', 'two.pdf']);
    const third = join(out, 'three.pdf');
    assert.deepEqual(await invoke(app.driver, 'export_pdf', { path: third, html: PAGE }), {
      ok: null,
    });
    assert.ok(existsSync(third));
  });

  test('a destination in a missing folder is an error and leaves no temporary files', async () => {
    const reply = await invoke(app.driver, 'export_pdf', {
      path: join(out, 'missing', 'doc.pdf'),
      html: PAGE,
    });
    assert.deepEqual(reply, { err: 'No such file or directory (os error 2)' });
    assert.deepEqual(exportPages(tmp), []);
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
  let tmp;
  before(async () => {
    const home = makeHome();
    out = join(home.home, 'out');
    mkdirSync(out);
    tmp = home.env.TMPDIR;
    // The program reads the limit once, at its first export.
    process.env.VORLANE_PDF_EXPORT_TIMEOUT_MS = '1';
    try {
      app = await launch({ home });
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
    assert.deepEqual(exportPages(tmp), []);
  });
});
