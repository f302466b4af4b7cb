// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exportBaseCss, exportDarkCss } from './baseStyles';
import { forgetInlinedKatexFonts, inlineKatexFonts } from './katexFonts';
import { markdownToHtml } from './markdownToHtml';
import { assembleExportPage, exportPageTitle, type ExportPageParts } from './page';
import { exportPageBackground, exportThemeCss } from './themeStyles';
import { markdownThemeIds } from '../base/settings';

const parts = (overrides: Partial<ExportPageParts> = {}): ExportPageParts => ({
  body: '<p>one</p>\n<p>two</p>',
  mode: 'light',
  theme: 'github',
  locale: 'en',
  documentPath: '/notes/plan.md',
  katexCss: '.katex{font:1em KaTeX_Main}',
  ...overrides,
});

/** The value a `:root` variable gets last in a style sheet, as the browser would read it. */
function lastVariable(css: string, name: string): string | undefined {
  const values = Array.from(css.matchAll(new RegExp(`--${name}:([^;]+);`, 'g')), (m) => m[1]);
  return values.at(-1);
}

describe('the exported page', () => {
  it('is fourteen lines around the body, with no line feed after the last', () => {
    const page = assembleExportPage(parts());
    const lines = page.split('\n');
    expect(lines).toHaveLength(15); // the body spans two lines
    expect(exportBaseCss + exportDarkCss + exportThemeCss('sepia', 'dark')).not.toContain('\n');
    expect(lines.slice(0, 7)).toEqual([
      '<!DOCTYPE html>',
      '<html lang="en">',
      '<head>',
      '  <meta charset="UTF-8" />',
      '  <meta name="viewport" content="width=device-width, initial-scale=1.0" />',
      `  <meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src 'self' data: https: http:; style-src 'unsafe-inline'; font-src data:;" />`,
      '  <title>plan.md</title>',
    ]);
    expect(lines[7]).toBe('  <style>.katex{font:1em KaTeX_Main}</style>');
    expect(lines.slice(8)).toEqual([
      `  <style>${exportBaseCss}${exportThemeCss('github', 'light')}</style>`,
      '</head>',
      '<body>',
      '<p>one</p>',
      '<p>two</p>',
      '</body>',
      '</html>',
    ]);
  });

  it.each([
    ['/a/R&D <draft> "x".md', 'R&amp;D &lt;draft&gt; &quot;x&quot;.md'],
    ['C:\\docs\\report.md', 'report.md'],
    ['C:\\docs/mixed\\last.markdown', 'last.markdown'],
    ['/trailing/', 'Vorlane'],
    [null, 'Vorlane'],
  ])('titles %s as %s', (path, title) => {
    expect(exportPageTitle(path)).toBe(title);
  });

  it.each([
    ['zh', 'zh-CN'],
    ['en', 'en'],
    ['fr', 'en'],
  ])('tags the locale %s as %s', (locale, tag) => {
    expect(assembleExportPage(parts({ locale })).split('\n')[1]).toBe(`<html lang="${tag}">`);
  });

  it('puts the dark overrides between the base and the theme sheet', () => {
    const page = assembleExportPage(parts({ mode: 'dark', theme: 'nord' }));
    expect(page).toContain(
      `<style>${exportBaseCss}${exportDarkCss}${exportThemeCss('nord', 'dark')}</style>`,
    );
  });
});

describe('theme sheets', () => {
  it('makes "night" dark with the light colour mode', async () => {
    const page = await markdownToHtml('# T', 'light', 'en', null, false, 'night');
    expect(page).toContain(exportDarkCss);
    expect(page).toContain('@page{background:#363b40}');
    expect(lastVariable(page, 'doc-bg')).toBe('#363b40');
    expect(lastVariable(page, 'doc-mark')).toBe('#d3d40e');
    expect(exportThemeCss('night', 'light')).toBe(exportThemeCss('night', 'dark'));
  });

  it('gives "vue" in dark mode the dark page colours and its own border and accent', () => {
    const css = exportBaseCss + exportDarkCss + exportThemeCss('vue', 'dark');
    expect(lastVariable(css, 'doc-bg')).toBe('#181a1f');
    expect(lastVariable(css, 'doc-fg')).toBe('#e6e9ee');
    expect(lastVariable(css, 'doc-border')).toBe('#3a3a3a');
    expect(lastVariable(css, 'doc-accent')).toBe('#42d392');
  });

  it('gives an unknown theme the base styles and the default page colour', () => {
    expect(exportThemeCss('ink', 'light')).toBe('@page{background:#fcfcfd}');
    expect(exportThemeCss('toString', 'dark')).toBe('@page{background:#181a1f}');
  });

  it.each([
    ['pixyll', '#ffffff', '#1e2024'],
    ['github', '#ffffff', '#0d1117'],
    ['newsprint', '#f3f2ee', '#201e1c'],
    ['whitey', '#fefefe', '#1c1d1f'],
    ['night', '#363b40', '#363b40'],
    ['lapis', '#ffffff', '#191e26'],
    ['sepia', '#faf6ee', '#221e1a'],
    ['nord', '#f6f8fb', '#2e3440'],
    ['academic', '#ffffff', '#1a1b1d'],
    ['vue', '#fcfcfd', '#181a1f'],
    ['minimal', '#fcfcfd', '#181a1f'],
  ])('prints %s on %s / %s, the same colour as its page', (theme, light, dark) => {
    expect(exportPageBackground(theme, 'light')).toBe(light);
    expect(exportPageBackground(theme, 'dark')).toBe(dark);
    if (theme !== 'vue' && theme !== 'minimal') {
      expect(lastVariable(exportThemeCss(theme, 'light'), 'doc-bg')).toBe(light);
      expect(lastVariable(exportThemeCss(theme, 'dark'), 'doc-bg')).toBe(dark);
    }
  });

  it('keeps every theme sheet balanced and free of anything that loads', () => {
    for (const theme of markdownThemeIds) {
      for (const mode of ['light', 'dark'] as const) {
        const css = exportThemeCss(theme, mode);
        expect(css.split('{').length, `${theme} ${mode}`).toBe(css.split('}').length);
        expect(css).not.toMatch(/url\(|@import/);
      }
    }
  });
});

describe('inlineKatexFonts', () => {
  const fetchMock = vi.fn();
  beforeEach(() => {
    forgetInlinedKatexFonts();
    fetchMock.mockReset();
    vi.stubGlobal('fetch', fetchMock);
  });
  afterEach(() => vi.unstubAllGlobals());

  const reply = (body: string, type: string) => ({
    ok: true,
    blob: async () => new Blob([body], { type }),
  });

  it('cuts faces to WOFF2, embeds what it can fetch and keeps the rest', async () => {
    fetchMock.mockImplementation(async (url: string) => {
      if (url.includes('Main')) return reply('main', 'font/woff2');
      if (url.includes('Size1')) return { ok: false, status: 404 };
      throw new TypeError('network');
    });
    const css = [
      `@font-face{font-family:KaTeX_Main;src:url(vorlane://localhost/assets/Main.woff2) format("woff2"),url(vorlane://localhost/assets/Main.woff) format("woff");font-weight:400}`,
      `@font-face{font-family:KaTeX_Size1;src:url('/assets/Size1.woff2') format('woff2'),url('/assets/Size1.ttf') format('truetype')}`,
      `@font-face{font-family:KaTeX_Math;src:url("/assets/Math.woff2") format("woff2"),url("/assets/Math.woff") format("woff")}`,
      `@font-face{font-family:Given;src:url(data:font/woff2;base64,AAAA) format("woff2"),url(/assets/Given.woff) format("woff")}`,
    ].join('');
    const inlined = await inlineKatexFonts(css);
    expect(inlined).toBe(
      [
        `@font-face{font-family:KaTeX_Main;src:url(data:font/woff2;base64,bWFpbg==) format("woff2");font-weight:400}`,
        `@font-face{font-family:KaTeX_Size1;src:url('/assets/Size1.woff2') format('woff2')}`,
        `@font-face{font-family:KaTeX_Math;src:url("/assets/Math.woff2") format("woff2")}`,
        `@font-face{font-family:Given;src:url(data:font/woff2;base64,AAAA) format("woff2"),url(/assets/Given.woff) format("woff")}`,
      ].join(''),
    );
    expect(fetchMock.mock.calls.map(([url]) => url).sort()).toEqual([
      '/assets/Given.woff',
      '/assets/Math.woff2',
      '/assets/Size1.woff2',
      'vorlane://localhost/assets/Main.woff2',
    ]);
  });

  it('fetches once per page life and answers later calls from then on', async () => {
    fetchMock.mockImplementation(async () => reply('f', 'font/woff2'));
    const css = '@font-face{src:url(/a.woff2) format("woff2"),url(/a.woff) format("woff")}';
    const first = await inlineKatexFonts(css);
    const second = await inlineKatexFonts('something else');
    expect(second).toBe(first);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});

/** The values a stylesheet gives the custom property `name`, in order of appearance. */
function propertyValues(css: string, name: string): string[] {
  return [...css.matchAll(new RegExp(`--${name}:\\s*([^;]+);`, 'g'))].map((match) =>
    match[1].trim(),
  );
}

describe('the export theme sheets', () => {
  // The window's theme files and the export's sheets are two palettes, but
  // the document's background and accent are one fact each: an exported page
  // looks like the document on screen. The window's sheet gives them light
  // then dark (a theme with one form gives one).
  it.each(markdownThemeIds)(
    '%s gives the document the background and accent it has on screen',
    (id) => {
      const windowSheet = readFileSync(
        join(__dirname, '..', 'settings', 'styles', 'themes', `${id}.css`),
        'utf8',
      );
      const onScreen = {
        background: propertyValues(windowSheet, 'bg-editor'),
        accent: propertyValues(windowSheet, 'md-accent'),
      };
      (['light', 'dark'] as const).forEach((mode, index) => {
        const sheet = exportThemeCss(id, mode);
        const pick = (values: string[]) => values[Math.min(index, values.length - 1)];
        expect(propertyValues(sheet, 'doc-bg')[0], `${mode} background`).toBe(
          pick(onScreen.background),
        );
        expect(propertyValues(sheet, 'doc-accent')[0], `${mode} accent`).toBe(
          pick(onScreen.accent),
        );
      });
    },
  );

  it.each(markdownThemeIds)('%s has an export sheet beyond the printed page colour', (id) => {
    expect(exportThemeCss(id, 'light')).toMatch(/^@page\{background:[^}]+\}.+/);
    expect(exportThemeCss(id, 'dark')).toMatch(/^@page\{background:[^}]+\}.+/);
  });
});
