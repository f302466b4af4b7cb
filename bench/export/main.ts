// The export benchmark page: the export module as the program loads it, plus
// `window.__bench` for the driver, one call per figure for the prepared
// document: the plain Markdown parse as the baseline, each step of the body
// pipeline on this thread, the steps after it, the body in the worker and
// the whole export while a heartbeat records the longest time this thread
// was held, and whether both ways give one text.
import rehypeRaw from 'rehype-raw';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
import { katexStylesheet } from '../../web/base/drawing/katexStylesheet';
import { renderBodyHtml, type StepTimings } from '../../web/export/bodyPipeline';
import { renderMermaidBlocks } from '../../web/export/diagrams';
import { embedImagesInHtml } from '../../web/export/images';
import { markdownToHtml } from '../../web/export/index';
import { inlineKatexFonts } from '../../web/export/katexFonts';
import { parseInPieces } from '../../web/export/markdownChunks';
import { renderBodyHtmlOffThread } from '../../web/export/offThread';
import { assembleExportPage } from '../../web/export/page';
import { generateMarkdown } from '../editor/generate';

const diagram = (n: number) =>
  [
    '```mermaid',
    'flowchart LR',
    `  A${n}[Start ${n}] --> B${n}{Check}`,
    `  B${n} -->|yes| C${n}[Done & dusted]`,
    `  B${n} -->|no| D${n}[Retry <${n}>]`,
    `  D${n} --> A${n}`,
    '```',
  ].join('\n');

/** Runs `work` while a timer ticks every 5 ms; answers its result, its time and the longest gap between ticks. */
async function withHeartbeat<T>(work: () => Promise<T>) {
  let last = performance.now();
  let longest = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }, 5);
  const started = performance.now();
  try {
    const result = await work();
    const ms = performance.now() - started;
    longest = Math.max(longest, performance.now() - last);
    return { result, ms, longestStall: longest };
  } finally {
    clearInterval(timer);
  }
}

const count = (text: string, needle: string) => text.split(needle).length - 1;

declare global {
  interface Window {
    __bench: unknown;
  }
}

let markdown = '';
let body = '';
let workerBody = '';

window.__bench = {
  /** A warm-up so that the figures after it are not the JIT's first pass. */
  async warmUp() {
    const text = generateMarkdown(200 * 1024);
    unified().use(remarkParse).parse(text);
    renderBodyHtml(text);
    await renderBodyHtmlOffThread(text);
    await inlineKatexFonts(katexStylesheet);
    return true;
  },

  /** Generates the document of `size` characters the next calls measure. */
  prepare(size: number) {
    markdown = generateMarkdown(size);
    body = '';
    workerBody = '';
    return { length: markdown.length };
  },

  /** Generates a mixed document (a diagram in every section) of `size` characters. */
  prepareMixed(size: number) {
    markdown = generateMarkdown(size, true);
    body = '';
    workerBody = '';
    return { length: markdown.length, diagrams: count(markdown, '```mermaid') };
  },

  /** The baseline: the plain Markdown parse of the same text. */
  plainParse() {
    const started = performance.now();
    unified().use(remarkParse).parse(markdown);
    return performance.now() - started;
  },

  /** The plain parse of the same pieces the pipeline parses (a baseline without the parser's slow path). */
  plainParseInPieces() {
    const plain = unified().use(remarkParse);
    const started = performance.now();
    parseInPieces(markdown, (piece) => plain.parse(piece));
    return performance.now() - started;
  },

  /** The body pipeline on this thread, with the time of each step. */
  pipeline() {
    const steps: StepTimings = {};
    const started = performance.now();
    body = renderBodyHtml(markdown, steps);
    const ms = performance.now() - started;
    const same = body === workerBody;
    workerBody = '';
    return { ms, steps, formulas: count(body, 'class="katex"'), sameAsWorker: same };
  },

  /** What parsing the HTML tree again would cost when the text has no raw HTML. */
  rawReparse() {
    const toTree = unified()
      .use(remarkParse)
      .use(remarkFrontmatter)
      .use(remarkGfm)
      .use(remarkMath)
      .use(remarkRehype, { allowDangerousHtml: true });
    // In pieces, as the pipeline parses (one parse of a long text takes minutes).
    const tree = toTree.runSync(parseInPieces(markdown, (piece) => toTree.parse(piece)));
    const reparse = unified().use(rehypeRaw);
    const started = performance.now();
    reparse.runSync(tree);
    return performance.now() - started;
  },

  /** The steps after the pipeline: diagram scan, images, page with inlined fonts. */
  async afterPipeline() {
    let started = performance.now();
    const withDiagrams = await renderMermaidBlocks(body, 'light');
    const diagramStep = performance.now() - started;
    started = performance.now();
    const withImages = await embedImagesInHtml(withDiagrams, '/bench/document.md', {});
    const imageStep = performance.now() - started;
    started = performance.now();
    const katexCss = await inlineKatexFonts(katexStylesheet);
    assembleExportPage({
      body: withImages,
      mode: 'light',
      theme: 'github',
      locale: 'en',
      documentPath: '/bench/document.md',
      katexCss,
    });
    return { diagramStep, imageStep, pageStep: performance.now() - started };
  },

  /** The body in the worker (kept to compare with this thread's). */
  async offThread() {
    const run = await withHeartbeat(() => renderBodyHtmlOffThread(markdown));
    workerBody = run.result;
    return { ms: run.ms, longestStall: run.longestStall };
  },

  /** The whole export as the program runs it (worker, diagrams, images, page). */
  async wholeExport() {
    const run = await withHeartbeat(() =>
      markdownToHtml(markdown, 'light', 'en', '/bench/document.md', true, 'github', {}),
    );
    return { ms: run.ms, longestStall: run.longestStall, pageLength: run.result.length };
  },

  /** The diagram step alone for `n` diagrams, drawn by Mermaid in this engine. */
  async diagrams(n: number) {
    const text = Array.from({ length: n }, (_, i) => diagram(i + 1)).join('\n\n');
    const diagramBody = renderBodyHtml(text);
    await renderMermaidBlocks(renderBodyHtml(diagram(0)), 'light'); // loads Mermaid
    const started = performance.now();
    const html = await renderMermaidBlocks(diagramBody, 'light');
    return { ms: performance.now() - started, drawn: count(html, '<div class="mermaid">') };
  },
};
