import { describe, expect, it, vi } from 'vitest';
import { buildWoff2FontCss, type FontFaceSource } from './visualFontCss';

const base = 'vorlane://localhost/index.html';

/** KaTeX-like faces: each with WOFF2, WOFF and TrueType sources. */
function katexFace(name: string, weight = 'normal'): FontFaceSource {
  return {
    cssText:
      `@font-face { font-family: ${name}; font-style: normal; font-weight: ${weight}; ` +
      `src: url("./assets/${name}.woff2") format("woff2"), url("./assets/${name}.woff") format("woff"), ` +
      `url("./assets/${name}.ttf") format("truetype"); }`,
    baseUrl: base,
  };
}

describe('buildWoff2FontCss', () => {
  it('keeps a woff2 source in every rule, the regular faces too', async () => {
    const faces = [
      katexFace('KaTeX_Main'),
      katexFace('KaTeX_Main', 'bold'),
      katexFace('KaTeX_Math'),
      katexFace('KaTeX_AMS'),
      katexFace('KaTeX_Size1'),
    ];
    const toDataUrl = vi.fn(async (url: string) => `data:font/woff2;base64,${btoa(url)}`);
    const css = await buildWoff2FontCss(faces, toDataUrl);
    const rules = css.split('\n');
    expect(rules).toHaveLength(5);
    for (const [index, rule] of rules.entries()) {
      expect(rule).toMatch(/src: url\("data:font\/woff2;base64,[^"]+"\) format\("woff2"\)/);
      expect(rule).not.toMatch(/\.woff"|\.ttf"/);
      expect(rule).toContain(faces[index].cssText.match(/font-weight: \w+/)![0]);
    }
    // Resolved against the page; the bold and regular Main share no file.
    expect(toDataUrl).toHaveBeenCalledWith('vorlane://localhost/assets/KaTeX_Main.woff2');
    expect(toDataUrl).toHaveBeenCalledTimes(4);
  });

  it.each([
    ['no woff2 source', '@font-face { font-family: A; src: url(a.ttf) format("truetype"); }'],
    ['no src at all', '@font-face { font-family: B; }'],
  ])('leaves out a face with %s', async (_name, cssText) => {
    const css = await buildWoff2FontCss([{ cssText, baseUrl: base }], async () => 'data:x');
    expect(css).toBe('');
  });

  it('leaves out a face whose file cannot be fetched and keeps the others', async () => {
    const css = await buildWoff2FontCss([katexFace('Gone'), katexFace('Here')], async (url) =>
      url.includes('Gone') ? null : 'data:font/woff2;base64,AA==',
    );
    expect(css).toContain('font-family: Here');
    expect(css).not.toContain('Gone');
  });
});
