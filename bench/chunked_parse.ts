// Micro-benchmark of the editor's chunked Markdown parser in Node (no
// browser): a whole parse of a generated document, a re-parse after one
// keystroke, and opening scrolled far down (the scan for the
// last cut before the viewport, then the parse of the viewport). Prints the
// median and the fastest of several runs; no pass/fail.
//
//   npx vite-node bench/chunked_parse.ts [size-in-bytes] [runs]
import { ensureSyntaxTree, Language } from '@codemirror/language';
import { EditorState, type StateField } from '@codemirror/state';
import { editorMarkdown } from '../web/editor/core/markdownSupport';
import { generateMarkdown } from './editor/generate';

const size = Number(process.argv[2] ?? 5 * 1024 * 1024);
const runs = Number(process.argv[3] ?? 9);
const text = generateMarkdown(size);

interface ParseContextInternals {
  updateViewport(viewport: { from: number; to: number }): boolean;
  work(budgetMs: number, upto?: number): boolean;
}
const languageState = (Language as unknown as { state: StateField<{ context: unknown }> }).state;
const parseContext = (state: EditorState) =>
  state.field(languageState).context as ParseContextInternals;

function time(run: () => void): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

function report(name: string, samples: number[]): void {
  const sorted = [...samples].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(
    `${name.padEnd(44)} median ${median.toFixed(1).padStart(8)} ms   min ${sorted[0].toFixed(1).padStart(8)} ms`,
  );
}

const whole: number[] = [];
const keystroke: number[] = [];
const scrolled: number[] = [];
const extensions = editorMarkdown();
for (let run = 0; run < runs; run += 1) {
  let state = EditorState.create({ doc: text, extensions });
  whole.push(time(() => ensureSyntaxTree(state, state.doc.length, 1e9)));
  // Keystrokes spread over the document, each re-parsing its chunk.
  for (let key = 0; key < 20; key += 1) {
    const at = Math.floor((text.length * (key + 0.5)) / 20) + run;
    keystroke.push(
      time(() => {
        // The update itself parses (the language state's first slice of work).
        state = state.update({ changes: { from: at, insert: 'x' } }).state;
        ensureSyntaxTree(state, state.doc.length, 1e9);
      }),
    );
  }

  const far = EditorState.create({ doc: text, extensions });
  const from = Math.floor(text.length * 0.9);
  scrolled.push(
    time(() => {
      const context = parseContext(far);
      context.updateViewport({ from, to: from + 4000 });
      context.work(1e9, from + 4000);
    }),
  );
}

console.log(`chunked Markdown parse, ${(text.length / 1024 / 1024).toFixed(1)} MB, ${runs} runs`);
report('whole document', whole);
report('one keystroke, re-parse (20 places a run)', keystroke);
report('open scrolled to 90 %: scan + viewport parse', scrolled);
