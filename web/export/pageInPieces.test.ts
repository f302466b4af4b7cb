// The page written piece by piece against the page built the older way:
// the whole body (diagrams drawn over all of it, images embedded in it)
// placed between the head and the end. Byte for byte, but for diagram ids,
// which count up over the page's life.
import { describe, expect, it, vi } from 'vitest';
import { generateMarkdown } from '../../bench/editor/generate';
import { katexStylesheet } from '../base/drawing/katexStylesheet';
import { embedImagesInHtml } from './images';
import { inlineKatexFonts } from './katexFonts';
import { markdownToBodyHtml, markdownToHtml, writeHtmlPage } from './markdownToHtml';
import { assembleExportPage } from './page';

// Mermaid cannot draw here: a stand-in that draws the source's length.
const mermaid = vi.hoisted(() => ({
  initialize: vi.fn(),
  render: vi.fn(async (id: string, source: string) => {
    if (source.includes('refuse')) throw new Error('Parse error on line 1');
    return { svg: `<svg id="${id}"><text>${source.length}</text></svg>` };
  }),
}));
vi.mock('mermaid', () => ({ default: mermaid }));

/** Diagram ids numbered from 1 in the order they appear. */
function renumbered(page: string): string {
  const ids = new Map<string, number>();
  return page.replace(/export-mmd-\d+/g, (id) => {
    if (!ids.has(id)) ids.set(id, ids.size + 1);
    return `export-mmd-${ids.get(id)}`;
  });
}

const pendingImages = { 'img/a.png': 'data:image/png;base64,AAAA' };
const image = '![a](img/a.png) and ![b](./img/a.png)';
const fence = (source: string) => `\`\`\`mermaid\n${source}\n\`\`\``;
const large = generateMarkdown(100 * 1024);

/** The page as it was built before: the whole body, then the page around it. */
async function pageOfWholeBody(markdown: string, theme: string): Promise<string> {
  const body = await embedImagesInHtml(
    await markdownToBodyHtml(markdown, 'light'),
    null,
    pendingImages,
  );
  return assembleExportPage({
    body,
    mode: 'light',
    theme,
    locale: 'en',
    documentPath: null,
    katexCss: await inlineKatexFonts(katexStylesheet),
  });
}

describe('the page written in pieces', () => {
  it.each([
    ['a short text', `# T\n\n${image}\n`, false],
    ['a long text in many pieces', `${large}\n\n${image}\n`, true],
    ['a long text with footnotes (converted whole)', `${large}\n\nA[^n].\n\n[^n]: Note.\n`, false],
    [
      'diagrams after many pieces, one repeated and one refused',
      `${large}\n\n${fence('graph TD; A-->B')}\n\n${image}\n\n${large}\n\n${fence('refuse')}\n\n${fence('graph TD; A-->B')}\n`,
      true,
    ],
    // Drawn before the body converts, so its piece does not hold the rest back.
    ['a diagram at the start', `${fence('graph TD; C-->D')}\n\n${large}\n\n${image}\n`, true],
  ])(
    'is the page built from the whole body: %s',
    { timeout: 60_000 },
    async (_, markdown, several) => {
      const written: string[] = [];
      await writeHtmlPage(markdown, 'light', 'en', null, true, 'github', pendingImages, {
        write: async (text) => void written.push(text),
        restart: async () => void (written.length = 0),
      });
      const expected = renumbered(await pageOfWholeBody(markdown, 'github'));
      expect(renumbered(written.join(''))).toBe(expected);
      expect(
        renumbered(
          await markdownToHtml(markdown, 'light', 'en', null, true, 'github', pendingImages),
        ),
      ).toBe(expected);
      // A body converted in pieces is written as they come (up to its first diagram).
      if (several) expect(written.length).toBeGreaterThan(3);
      else expect(written).toHaveLength(3);
    },
  );

  it('writes nothing more after a failed write, and rejects with its failure', async () => {
    const written: string[] = [];
    const failure = new Error('No space left on device (os error 28)');
    const writing = writeHtmlPage(
      large,
      'light',
      'en',
      null,
      false,
      'github',
      {},
      {
        write: async (text) => {
          if (written.length === 2) throw failure;
          written.push(text);
        },
        restart: async () => undefined,
      },
    );
    await expect(writing).rejects.toBe(failure);
    expect(written).toHaveLength(2);
  });
});
