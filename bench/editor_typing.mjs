// Editor benchmark in WebKitGTK (the engine of the program's web view):
// opens a generated 5 MB Markdown document in the editor, wired to the
// document store as the application wires it, and measures the time to open
// (store + mount + first frame) and keystroke-to-next-frame latency while
// typing at a human pace. Prints median and 95th percentile.
//
// The page is bench/editor, built and driven by bench/editor/pageDriver.mjs
// (WebKitGTK's MiniBrowser under WebKitWebDriver: keys are real, trusted
// key events; its own Xvfb when no display is set).
//
// A key in a fenced code block (60 lines) is measured beside a key in a
// paragraph of the same 10 KB document, with the ratio of their medians;
// so are a key in a display formula and a key in a code block beside a
// key in a paragraph of a short document of six formulas and six code blocks.
//
// Variants for hostile sizes sit beside the usual document: a 10 MB
// single paragraph line, and a document of thousands of diagrams (typed in
// and scrolled through).
//
//   node bench/editor_typing.mjs [keys-per-scenario] [size-in-bytes]
//   BENCH_LINE_MB=n     the single line's size (10 MB)
//   BENCH_MATCH=regex   only the scenarios whose name matches (the 10 KB
//                       baselines always run, so figures print beside them)
import { quantile, withEditorPage } from './editor/pageDriver.mjs';

const keysPerScenario = Number(process.argv[2] ?? 120);
const documentSize = Number(process.argv[3] ?? 5 * 1024 * 1024);
const keyPauseMs = 90;
const diagramCount = Number(process.env.BENCH_DIAGRAMS ?? 3000);
const lineMegabytes = Number(process.env.BENCH_LINE_MB ?? 10);

const scenarios = [
  { name: 'source mode, caret in the middle', mode: 'source', at: 0.5, outline: false },
  { name: 'preview mode, caret at the start', mode: 'preview', at: 0.02, outline: false },
  { name: 'preview mode, caret in the middle', mode: 'preview', at: 0.5, outline: false },
  { name: 'preview mode, caret at the end', mode: 'preview', at: 1, outline: false },
  {
    name: 'baseline: 10 KB document, preview mode',
    mode: 'preview',
    at: 0.5,
    outline: false,
    size: 10 * 1024,
  },
  // Typing in a code block against typing in a paragraph of the same
  // document, printed one after the other with their ratio.
  {
    name: 'baseline: 10 KB document, preview mode, caret in a paragraph',
    mode: 'preview',
    at: 0.5,
    caret: 'paragraph',
    outline: false,
    size: 10 * 1024,
    variant: 'code-block',
  },
  {
    name: '10 KB document, preview mode, caret in a code block',
    mode: 'preview',
    at: 0.5,
    caret: 'code',
    outline: false,
    size: 10 * 1024,
    variant: 'code-block',
    against: 'baseline: 10 KB document, preview mode, caret in a paragraph',
  },
  // Typing in a display formula and in a code block against typing in a
  // paragraph of a short document of six of each, one after the other.
  {
    name: 'baseline: 6 formulas and 6 code blocks, preview mode, caret in a paragraph',
    mode: 'preview',
    at: 0.5,
    caret: 'paragraph',
    outline: false,
    variant: 'blocks',
  },
  ...['formula', 'code'].map((caret) => ({
    name: `6 formulas and 6 code blocks, preview mode, caret in a ${caret === 'code' ? 'code block' : caret}`,
    mode: 'preview',
    at: 0.5,
    caret,
    outline: false,
    variant: 'blocks',
    against: 'baseline: 6 formulas and 6 code blocks, preview mode, caret in a paragraph',
  })),
  {
    name: 'source mode, outline shown, caret near the start',
    mode: 'source',
    at: 0.05,
    outline: true,
  },
  {
    name: 'baseline: 10 KB document, source mode',
    mode: 'source',
    at: 0.5,
    outline: false,
    size: 10 * 1024,
  },
  {
    name: `${lineMegabytes} MB single line, preview mode, caret at its end`,
    mode: 'preview',
    at: 1,
    outline: false,
    size: lineMegabytes * 1024 * 1024,
    variant: 'single-line',
  },
  {
    name: `${lineMegabytes} MB single line, source mode, caret at its end`,
    mode: 'source',
    at: 1,
    outline: false,
    size: lineMegabytes * 1024 * 1024,
    variant: 'single-line',
  },
  {
    name: `${diagramCount} diagrams, preview mode, caret in the middle`,
    mode: 'preview',
    at: 0.5,
    outline: false,
    size: diagramCount,
    variant: 'diagrams',
  },
];
const match = process.env.BENCH_MATCH ? new RegExp(process.env.BENCH_MATCH) : null;
const chosen = scenarios.filter(
  (scenario) => !match || match.test(scenario.name) || scenario.name.startsWith('baseline'),
);

const ms = (value) => `${value.toFixed(1)} ms`;

/** The keys of `count` characters of typing: words, spaces and an Enter now and then. */
function typingKeys(count) {
  const text = 'the quick brown fox jumps over the lazy dog ';
  return Array.from({ length: count }, (_, i) =>
    i % 40 === 39 ? '\uE007' : text[i % text.length],
  );
}

await withEditorPage(async ({ load, call, recordKeys }) => {
  console.log(
    `Editor benchmark: ${(documentSize / 1048576).toFixed(1)} MB document, ${keysPerScenario} keys per scenario, one key every ${keyPauseMs} ms`,
  );
  const opens = [];
  /** Each scenario's keystroke median, for the scenarios printed beside another. */
  const medians = new Map();
  for (const scenario of process.env.BENCH_ONLY_SCROLL ? [] : chosen) {
    await load();
    const opened = await call(
      '(size, mode, outline, variant) => window.__bench.open(size, mode, outline, variant)',
      scenario.size ?? documentSize,
      scenario.mode,
      scenario.outline,
      scenario.variant ?? false,
    );
    opens.push(opened.ms);
    await call('(at) => window.__bench.placeCaret(at)', scenario.at);
    if (process.env.BENCH_DIAGNOSE) {
      for (let i = 0; i < 3; i++) {
        const d = await call('() => window.__bench.diagnose()');
        console.log(
          `    dispatch ${ms(d.dispatchMs)}, to frame ${ms(d.frameMs)}, idle frame ${ms(d.idleFrameMs)}`,
        );
      }
    }
    const cpu = await call('() => window.__bench.cpu()');
    if (scenario.caret)
      await call(
        '(kind, at) => window.__bench.placeCaretIn(kind, at)',
        scenario.caret,
        scenario.at,
      );
    const samples = await recordKeys(typingKeys(keysPerScenario), keyPauseMs);
    const state = await call('() => window.__bench.state()');
    const median = quantile(samples, 0.5);
    medians.set(scenario.name, median);
    const base = scenario.against && medians.get(scenario.against);
    const ratio = base
      ? `; ${(median / base).toFixed(2)}× the median of "${scenario.against}"`
      : '';
    console.log(
      `  ${scenario.name}: open ${ms(opened.ms)} (${opened.lines} lines); keystroke→frame median ${ms(median)}, p95 ${ms(quantile(samples, 0.95))}, max ${ms(Math.max(...samples))} over ${samples.length} keys${ratio}; script per edit ${ms(cpu.dispatchOnly)} (${ms(cpu.dispatchAndReport)} with its report), reference loop ${ms(cpu.referenceLoop)}; store dirty=${state.dirty}, focus in ${state.focus}`,
    );
  }
  /** Opens a document in preview mode and scrolls it top to bottom, half a viewport per frame. */
  const scrollRun = async (label, size, variant) => {
    await load();
    const opened = await call(
      '(size, variant) => window.__bench.open(size, "preview", false, variant)',
      size,
      variant,
    );
    const maxFrames = Number(process.env.BENCH_SCROLL_FRAMES ?? 20000);
    await call('(n) => window.__bench.startScroll(n)', maxFrames);
    let scrolled = null;
    while (!scrolled) {
      await new Promise((resolve) => setTimeout(resolve, 1000));
      scrolled = await call('() => window.__bench.scrollResult()');
    }
    const { intervals } = scrolled;
    const mean = intervals.reduce((a, b) => a + b, 0) / Math.max(1, intervals.length);
    console.log(
      `  preview scroll, ${label} (${opened.lines} lines), half a viewport per frame: ${intervals.length} frames, mean ${ms(mean)}, p95 ${ms(quantile(intervals, 0.95))}, max ${ms(Math.max(...intervals))}; diagrams drawn ${scrolled.diagrams}; reached ${Math.round(scrolled.scrollTop)} of ${scrolled.height} px`,
    );
  };
  if (!process.env.BENCH_NO_SCROLL) {
    await scrollRun('baseline: 10 KB of formulas and diagrams', 10 * 1024, true);
    if (!match || match.test('scroll formulas and diagrams'))
      await scrollRun('formulas and diagrams', documentSize, true);
    if (!match || match.test(`scroll ${diagramCount} diagrams`))
      await scrollRun(`${diagramCount} diagrams`, diagramCount, 'diagrams');
  }
  if (opens.length > 0)
    console.log(
      `  open (all runs): median ${ms(quantile(opens, 0.5))}, p95 ${ms(quantile(opens, 0.95))}`,
    );
});
