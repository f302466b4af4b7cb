// Editor action benchmarks in WebKitGTK (the engine of the program's web
// view), all on the editor benchmark page (bench/editor, driven through
// bench/editor/pageDriver.mjs). Each benchmark of the table below opens a
// generated 5 MB document and a 10 KB one in the same run; the 10 KB
// figures are the baseline the 5 MB ones compare with.
//
// - formatting: the script time of the menu actions of `formattingActions`
//   ("bold" on a word, "orderedList" on 200 lines), source and preview mode;
// - paste: the conversion of 2 MB of pasted HTML to Markdown beside 10 KB;
// - tables: a 30-row table in the document's middle: the script time of the
//   actions of `tableActions` in source mode and of caret moves around the
//   table in preview mode, and keystroke-to-next-frame latency moving
//   through the table's cells with the arrow keys and typing in a cell.
//
//   node bench/editor_actions.mjs [runs-per-action] [size-in-bytes]
//   BENCH_ONLY=regex   only the benchmarks whose name matches
//   BENCH_KEYS=n       keys per table typing scenario (60)
import { quantile, withEditorPage } from './editor/pageDriver.mjs';

const rounds = Number(process.argv[2] ?? 40);
const documentSize = Number(process.argv[3] ?? 5 * 1024 * 1024);
const baselineSize = 10 * 1024;
const settleMs = Number(process.env.BENCH_SETTLE_MS ?? 2000);
const tableKeys = Number(process.env.BENCH_KEYS ?? 60);
const tableActionRuns = 20;
const keyPauseMs = 90;
const only = process.env.BENCH_ONLY ? new RegExp(process.env.BENCH_ONLY) : null;

const megabytes = (bytes) => `${(bytes / 1048576).toFixed(1)} MB`;
/** A size as the table figures name it: "5 MB", "2.5 MB", "10 KB". */
const sizeName = (bytes) =>
  bytes >= 1048576 ? `${+(bytes / 1048576).toFixed(1)} MB` : `${+(bytes / 1024).toFixed(1)} KB`;
const ms = (value) => `${value.toFixed(2)} ms`;

/** The formatting actions timed, by the name the menus run, and how the figures call them. */
const formattingActions = [
  { action: 'bold', label: '"bold" on a word' },
  { action: 'orderedList', label: '"orderedList" on 200 lines' },
];
/** The table actions timed in source mode, with the caret in the table's middle. */
const tableActions = ['tableAlignCenter', 'tableRowBelow'];

async function formatting(page) {
  console.log(
    `Formatting benchmark: script time per action, ${rounds} runs each (median, p95), ${megabytes(documentSize)} against ${baselineSize / 1024} KB`,
  );
  const names = formattingActions.map(({ action }) => action);
  for (const mode of ['source', 'preview']) {
    const figures = {};
    for (const size of [baselineSize, documentSize]) {
      await page.load();
      await page.call('(size, mode) => window.__bench.open(size, mode, false)', size, mode);
      const result = await page.call(
        '(names, n, settle) => window.__benchActions.measure(names, n, settle)',
        names,
        rounds,
        settleMs,
      );
      figures[size] = result.times;
    }
    for (const { action, label } of formattingActions) {
      const large = figures[documentSize][action];
      const small = figures[baselineSize][action];
      const ratio = quantile(large, 0.5) / Math.max(quantile(small, 0.5), 0.001);
      console.log(
        `  ${mode} mode, ${label}: ${megabytes(documentSize)} median ${ms(quantile(large, 0.5))}, p95 ${ms(quantile(large, 0.95))}; 10 KB median ${ms(quantile(small, 0.5))}, p95 ${ms(quantile(small, 0.95))}; ratio ${ratio.toFixed(2)}`,
      );
    }
  }
}

async function paste(page) {
  await page.load();
  for (const size of [10 * 1024, 2 * 1024 * 1024]) {
    const pasted = await page.call('(size) => window.__benchActions.pasteHtml(size)', size);
    console.log(
      `  pasted HTML to Markdown, ${(pasted.htmlLength / 1024).toFixed(0)} KB of HTML: ${ms(pasted.ms)}`,
    );
  }
}

async function tables(page) {
  const sizes = [
    { name: sizeName(documentSize), bytes: documentSize },
    { name: sizeName(baselineSize), bytes: baselineSize },
  ];
  const open = async (bytes, mode) => {
    await page.load();
    return page.call('(size, mode) => window.__benchTables.open(size, mode)', bytes, mode);
  };
  console.log(
    `Table benchmark: a 30-row table in the middle of each document; ${tableActionRuns} runs per action, ${tableKeys} keys per typing scenario, one key every ${keyPauseMs} ms`,
  );
  const rows = {};
  const put = (label, size, text) => {
    rows[label] ??= {};
    rows[label][size] = text;
  };
  for (const size of sizes) {
    const source = await open(size.bytes, 'source');
    for (const action of tableActions) {
      const result = await page.call(
        '(name, runs) => window.__benchTables.action(name, runs)',
        action,
        tableActionRuns,
      );
      put(
        `"${action}" script time, source mode`,
        size.name,
        `${ms(result.ms)} (table found ${result.found}/${tableActionRuns})`,
      );
    }
    const preview = await open(size.bytes, 'preview');
    put(
      'caret move around the table, script time, preview mode',
      size.name,
      ms(await page.call('() => window.__benchTables.caretScript()')),
    );
    await page.call('() => window.__benchTables.caretBeforeTable()');
    const moves = await page.recordKeys(new Array(34).fill('\uE015'), keyPauseMs);
    const left = await page.call('() => window.__benchTables.focusPlace()');
    put(
      'ArrowDown through the table, keystroke→frame, preview mode',
      size.name,
      `median ${ms(quantile(moves, 0.5))}, p95 ${ms(quantile(moves, 0.95))} (${moves.length} keys, ended in ${left})`,
    );
    if (!(await page.call('() => window.__benchTables.focusMiddleCell()')))
      throw new Error('no table cell took the focus');
    const before = await page.call('() => window.__benchTables.tableText()');
    const text = 'cell text typed here ';
    const typed = await page.recordKeys(
      Array.from({ length: tableKeys }, (_, i) => text[i % text.length]),
      keyPauseMs,
    );
    const after = await page.call('() => window.__benchTables.tableText()');
    put(
      'typing in a table cell, keystroke→frame, preview mode',
      size.name,
      `median ${ms(quantile(typed, 0.5))}, p95 ${ms(quantile(typed, 0.95))}, max ${ms(Math.max(...typed))} (${typed.length} keys, document ${after.length > before.length ? 'updated' : 'NOT updated'})`,
    );
    console.log(
      `  ${size.name}: ${source.lines} lines; table parsed ${ms(source.parsedAfterMs)} after opening in source mode, ${ms(preview.parsedAfterMs)} in preview mode`,
    );
  }
  for (const [label, bySize] of Object.entries(rows)) {
    console.log(`  ${label}:`);
    for (const size of sizes) console.log(`    ${size.name.padEnd(6)} ${bySize[size.name]}`);
  }
}

/** The benchmarks, run in this order on one page. */
const benchmarks = [
  { name: 'formatting', run: formatting },
  { name: 'paste', run: paste },
  { name: 'tables', run: tables },
];

await withEditorPage(async (page) => {
  for (const { name, run } of benchmarks) if (!only || only.test(name)) await run(page);
});
