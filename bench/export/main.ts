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
import { loadMermaid } from '../../web/base/drawing';
import { openDiagramFrame } from '../../web/export/diagramFrame';
import { renderMermaidBlocks } from '../../web/export/diagrams';
import { embedImagesInHtml } from '../../web/export/images';
import { markdownToHtml, writeHtmlPage } from '../../web/export/markdownToHtml';
import { inlineKatexFonts } from '../../web/export/katexFonts';
import { parseInPieces } from '../../web/export/markdownChunks';
import { parallelMinLength, renderBodyHtmlOffThread } from '../../web/export/offThread';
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

/** Diagrams of the kinds people write, to compare where they are drawn. */
const diagramKinds: readonly (readonly [string, string])[] = [
  [
    'flowchart',
    'flowchart LR\n  A[Start] --> B{Is it?}\n  B -->|Yes| C[OK & fine]\n  B -->|No| D[<b>Retry</b>]\n  D --> A',
  ],
  [
    'sequence',
    'sequenceDiagram\n  Alice->>Bob: Hello Bob, how are you?\n  Bob-->>Alice: Fine, thanks\n  Note right of Bob: Bob thinks',
  ],
  [
    'class',
    'classDiagram\n  Animal <|-- Duck\n  Animal : +int age\n  Animal : +isMammal() bool\n  Duck : +swim()',
  ],
  [
    'state',
    'stateDiagram-v2\n  [*] --> Still\n  Still --> Moving\n  Moving --> Crash\n  Crash --> [*]',
  ],
  ['er', 'erDiagram\n  CUSTOMER ||--o{ ORDER : places\n  ORDER ||--|{ LINE-ITEM : contains'],
  [
    'gantt',
    'gantt\n  title A plan\n  dateFormat YYYY-MM-DD\n  section One\n  Task a :a1, 2024-01-01, 30d\n  Task b :after a1, 20d',
  ],
  ['pie', 'pie title Pets\n  "Dogs" : 386\n  "Cats" : 85\n  "Rats" : 15'],
  ['mindmap', 'mindmap\n  root((Plan))\n    Goals\n      Speed\n    Risks'],
  ['timeline', 'timeline\n  title History\n  2002 : LinkedIn\n  2004 : Facebook : Google'],
  ['journey', 'journey\n  title My day\n  section Work\n    Code: 5: Me\n    Review: 3: Me, Cat'],
  ['gitgraph', 'gitGraph\n  commit\n  branch develop\n  commit\n  checkout main\n  merge develop'],
  [
    'quadrant',
    'quadrantChart\n  title Reach\n  x-axis Low --> High\n  y-axis Low --> High\n  A: [0.3, 0.6]\n  B: [0.45, 0.23]',
  ],
  ['refused', 'flowchart LR\n  A --> -->'],
];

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

// "?cores=N": the page takes the machine for one with N cores, so that the
// export shares a body among as many workers as it would there.
const cores = Number(new URLSearchParams(location.search).get('cores'));
if (cores > 0) Object.defineProperty(navigator, 'hardwareConcurrency', { value: cores });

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
    // Long enough to be shared by the workers: each is started and warmed.
    const text = generateMarkdown(parallelMinLength + 32 * 1024);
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

  /**
   * The whole export as the program writes it: the page handed on piece by
   * piece as it is made, each text dropped once counted (in the program it
   * goes to the back end's file), so the page is never held whole.
   */
  async pageInPieces() {
    let pageLength = 0;
    const run = await withHeartbeat(() =>
      writeHtmlPage(
        markdown,
        'light',
        'en',
        '/bench/document.md',
        true,
        'github',
        {},
        {
          write: async (text) => void (pageLength += text.length),
          restart: async () => void (pageLength = 0),
        },
      ),
    );
    return { ms: run.ms, longestStall: run.longestStall, pageLength };
  },

  /**
   * Where a diagram's time goes, for `n` distinct diagrams of the mixed
   * document's kind drawn by Mermaid on this page and in the export's
   * diagram frame: the whole drawing, Mermaid's parse alone, the time in the
   * engine's measuring calls (text and box sizes, each bringing style and
   * layout up to date), and the sanitiser over the SVG; each Mermaid
   * first draws `n` other diagrams.
   */
  async diagramProfile(n: number) {
    const sources = Array.from({ length: n }, (_, i) =>
      ['graph TD', `  A${i}x[Start ${i}] --> B${i}x{Check}`, `  B${i}x -->|yes| C${i}x[Done]`].join(
        '\n',
      ),
    );
    const { default: mermaidLibrary } = await import('mermaid');
    const { default: purify } = await import('dompurify');
    const onPage = await loadMermaid('neutral');
    // Both Mermaids warmed alike (the engine compiles code better once it ran often).
    const warmUp = async (renderer: typeof onPage, name: string) => {
      for (let i = 0; i < n; i += 1)
        await renderer.render(`${name}-${i}`, `graph LR\n  W${i} --> V${i}[Warm ${i}]`);
    };
    await warmUp(onPage, 'profile-page-warm');
    const measured = { ms: 0, calls: 0 };
    const wrap = (proto: object, name: string) => {
      const target = proto as Record<string, (...args: unknown[]) => unknown>;
      const original = target[name];
      target[name] = function (this: unknown, ...args: unknown[]) {
        const started = performance.now();
        try {
          return original.apply(this, args);
        } finally {
          measured.ms += performance.now() - started;
          measured.calls += 1;
        }
      };
      return () => (target[name] = original);
    };
    let started = performance.now();
    for (const source of sources) await mermaidLibrary.parse(source);
    const parse = (performance.now() - started) / n;
    const restore = [
      wrap(SVGGraphicsElement.prototype, 'getBBox'),
      wrap(Element.prototype, 'getBoundingClientRect'),
      wrap(SVGTextContentElement.prototype, 'getComputedTextLength'),
      wrap(window, 'getComputedStyle'),
    ];
    const svgs: string[] = [];
    started = performance.now();
    for (const [i, source] of sources.entries())
      svgs.push((await onPage.render(`profile-page-${i}`, source)).svg);
    const page = (performance.now() - started) / n;
    for (const undo of restore) undo();
    started = performance.now();
    for (const svg of svgs)
      purify.sanitize(svg, { HTML_INTEGRATION_POINTS: { foreignobject: true } });
    const sanitize = (performance.now() - started) / n;
    started = performance.now();
    const frame = await openDiagramFrame('neutral');
    const frameOpen = performance.now() - started;
    if (!frame) throw new Error('no diagram frame');
    await warmUp(frame.renderer, 'profile-frame-warm');
    started = performance.now();
    for (const [i, source] of sources.entries())
      await frame.renderer.render(`profile-frame-${i}`, source);
    const inFrame = (performance.now() - started) / n;
    frame.close();
    return {
      page,
      inFrame,
      frameOpen,
      parse,
      measure: measured.ms / n,
      measureCalls: measured.calls / n,
      sanitize,
    };
  },

  /**
   * Each diagram of a set of kinds drawn on this page and in the diagram
   * frame under the same id: the kinds whose SVG differs, apart from those
   * Mermaid draws differently on every drawing (random commit ids, the
   * hand-drawn look), which are listed as such.
   */
  async diagramsDifferingInFrame() {
    const onPage = await loadMermaid('neutral');
    const frame = await openDiagramFrame('neutral');
    if (!frame) throw new Error('no diagram frame');
    const draw = (renderer: typeof onPage, id: string, source: string) =>
      renderer.render(id, source).then((r) => r.svg, String);
    const differing: string[] = [];
    const varying: string[] = [];
    try {
      for (const [kind, source] of diagramKinds) {
        const page = await draw(onPage, `kind-${kind}`, source);
        if (page !== (await draw(onPage, `kind-${kind}`, source))) varying.push(kind);
        else if (page !== (await draw(frame.renderer, `kind-${kind}`, source)))
          differing.push(kind);
      }
    } finally {
      frame.close();
    }
    return { kinds: diagramKinds.length, differing, varying };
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
