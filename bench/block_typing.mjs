// Typing inside blocks on the real program: a display formula's source and
// a fenced code block's code beside a paragraph of the same document, in
// preview mode, with everything the App does around the editor. Each
// document is opened in a fresh window and typed into at each place in
// turn (paragraph, formula, code, then again in that order for every
// further round), 66 keys one every 50 ms as a quick typist does.
//
// Per place it prints the key→frame median (from the key event's own time
// stamp, taken when the key reached the page's process, to the end of the
// frame drawn after its handlers), the trail (that figure for the last key:
// how long after the typing stops its last key shows) and the processor
// time the program and its web processes spend per key, from the first key
// to half a second after the last one's frame (what a block writes back
// once typing pauses included). The processor time is what a key costs
// whatever else the machine runs; the times in between grow with the
// machine's load. Ratios are against the paragraph of the same document in
// the same run.
//
//   dbus-run-session -- node bench/block_typing.mjs [rounds] [--compare PATH]
//
// With --compare PATH another build of the program types the same way,
// each document opened by both builds in turn, and its figures print below
// this build's.
//
// Documents: one formula and one code block; twelve formulas; six formulas
// and six code blocks. Starts its own Xvfb when no display is set.
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { makeHome } from '../e2e/harness.mjs';
import { startEditor } from '../e2e/editorHelpers.mjs';
import { program as builtProgram } from '../e2e/harness.mjs';
import { option, positionalArguments } from './arguments.mjs';
import { ensureDisplay, gpuPresent } from './display.mjs';
import { loadGenerator } from './launch.mjs';
import { followCpu } from './processes.mjs';

const rounds = Math.max(1, Number(positionalArguments()[0] ?? 2));
const comparedProgram = option('compare') && resolve(option('compare'));
const keyCount = 66;
const keyPauseMs = 50;
const places = ['paragraph', 'formula', 'code'];
const documents = [
  { name: '1 formula, 1 code block', formulas: 1, codeBlocks: 1 },
  { name: '12 formulas', formulas: 12, codeBlocks: 0 },
  { name: '6 formulas, 6 code blocks', formulas: 6, codeBlocks: 6 },
];

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0
    ? NaN
    : sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

// Installed in the page: per key, its event's time stamp and the end of the
// frame drawn after its handlers.
const instrument = `
  const bench = (window.__blockTyping = { keys: [] });
  document.addEventListener('keydown', (event) => {
    const stamp = event.timeStamp;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => bench.keys.push([stamp, performance.now()]);
      channel.port2.postMessage(0);
    });
  }, true);
  bench.reset = () => { bench.keys = []; };
`;

/**
 * Puts the caret in `place` of the middle block of its kind: the end of
 * the paragraph line under the middle heading, the end of the middle
 * formula's TeX, the end of the middle code block's first line.
 */
const placeCaret = `
  const [place] = arguments;
  const content = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content');
  const view = content.cmTile.root.view;
  const pick = (list) => list[Math.floor((list.length - 1) / 2)];
  const focusIn = (element, offset) => {
    element.scrollIntoView({ block: 'center' });
    element.focus();
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    let node = walker.nextNode();
    let rest = offset;
    while (node && rest > node.length) { rest -= node.length; node = walker.nextNode(); }
    const range = document.createRange();
    if (node) range.setStart(node, Math.min(rest, node.length));
    else range.setStart(element, 0);
    range.collapse(true);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  };
  if (place === 'paragraph') {
    const doc = view.state.doc;
    const lines = [];
    for (let i = 1; i <= doc.lines; i++) if (/^[A-Z][a-z]/.test(doc.line(i).text)) lines.push(doc.line(i));
    const line = pick(lines);
    view.dispatch({ selection: { anchor: line.to }, scrollIntoView: true });
    view.focus();
    return true;
  }
  if (place === 'formula') {
    // The TeX shows once the formula is pressed: the driver clicks its drawing.
    const drawing = pick([...content.querySelectorAll('.md-math-block .md-math-render')]);
    if (!drawing) return false;
    drawing.scrollIntoView({ block: 'center' });
    return drawing;
  }
  const source = pick([...content.querySelectorAll('.md-codeblock-widget [data-block-source]')]);
  if (!source) return false;
  const text = source.textContent;
  focusIn(source, text.indexOf('\\n') < 0 ? text.length : text.indexOf('\\n'));
  return true;
`;

/** The process id of `binary` running with the home `home`, or null. */
function pidOf(binary, home) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0] !== binary) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environment.includes(`HOME=${home.home}`)) return Number(entry);
    } catch {
      // the process went away meanwhile
    }
  }
  return null;
}

/** Where keys go now: "formula", "code", "paragraph" (the editor's text) or what has the focus. */
const landing = `
  const active = document.activeElement;
  if (active.closest('.md-math-block')) return 'formula';
  if (active.closest('.md-codeblock-widget')) return 'code';
  return active.classList.contains('cm-content') ? 'paragraph' : active.tagName;
`;

/** The keys typed: words and spaces, the same at every place. */
const typed = Array.from({ length: keyCount }, (_, i) => 'abc xyz '[i % 8]).join('');

/** Types the keys at `place` in the program `pid` and answers its figures. */
async function typeAt(driver, pid, place) {
  let placed = false;
  for (let tries = 0; !(placed = await driver.executeScript(placeCaret, [place])); tries++) {
    if (tries > 100) throw new Error(`no ${place} shown`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  if (placed !== true) await driver.elementClick(Object.values(placed)[0]);
  await new Promise((resolve) => setTimeout(resolve, 600));
  const where = await driver.executeScript(landing, []);
  if (where !== place) throw new Error(`the keys for the ${place} would go to the ${where}`);
  await driver.executeScript('window.__blockTyping.reset()', []);
  const cpu = followCpu(pid);
  const actions = [];
  for (const key of typed)
    actions.push(
      { type: 'keyDown', value: key },
      { type: 'keyUp', value: key },
      { type: 'pause', duration: keyPauseMs },
    );
  await driver.performActions([{ type: 'key', id: 'keyboard', actions }]);
  await driver.releaseActions();
  // Every key's frame (or 20 s), then what waits for a pause in typing.
  let keys = [];
  for (let waited = 0; waited < 20_000 && keys.length < keyCount; waited += 100) {
    keys = await driver.executeScript('return window.__blockTyping.keys;', []);
    if (keys.length < keyCount) await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await new Promise((resolve) => setTimeout(resolve, 500));
  const used = cpu.used();
  cpu.stop();
  const after = await driver.executeScript(landing, []);
  if (after !== place) throw new Error(`the keys for the ${place} went on in the ${after}`);
  const latencies = keys.map(([stamp, drawn]) => drawn - stamp);
  return {
    median: quantile(latencies, 0.5),
    trail: latencies[latencies.length - 1] ?? NaN,
    cpuPerKey: used.all / keyCount,
    keys: keys.length,
  };
}

/** Opens `doc` in preview mode (in `binary` when given) and types at every place `rounds` times. */
async function measureDocument(generateBlocks, doc, binary) {
  const home = makeHome();
  const file = join(home.home, 'blocks.md');
  writeFileSync(file, generateBlocks(doc.formulas, doc.codeBlocks));
  const app = await startEditor({ home, args: [file], ...(binary ? { binary } : {}) });
  const results = Object.fromEntries(places.map((place) => [place, []]));
  try {
    const driver = app.driver;
    const element = async (script) => {
      for (let tries = 0; ; tries++) {
        const found = await driver.executeScript(script, []);
        if (found) return Object.values(found)[0];
        if (tries >= 200) throw new Error(`not shown: ${script}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    };
    // A file opened from the command line starts read-only; make it editable.
    await driver.elementClick(
      await element(`return document.querySelector('.document-access-control');`),
    );
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await driver.executeScript(instrument, []);
    const pid = pidOf(binary ?? builtProgram, home);
    if (pid === null) throw new Error('the program is not running');
    for (let round = 0; round < rounds; round++)
      for (const place of places)
        if (place !== 'code' || doc.codeBlocks > 0)
          results[place].push(await typeAt(driver, pid, place));
    return results;
  } finally {
    await app.close({ keepHome: true });
    try {
      rmSync(home.home, { recursive: true, force: true });
    } catch {
      // left for the system's temporary-folder clean-up
    }
  }
}

const stopDisplay = ensureDisplay();
try {
  const { generateBlocks } = await loadGenerator();
  const load = loadavg()[0];
  const builds = [['this build', undefined]];
  if (comparedProgram) builds.push([`compared: ${comparedProgram}`, comparedProgram]);
  // measured[build] = [document, results] per document
  const measured = builds.map(() => []);
  for (const doc of documents)
    for (const [b, [, binary]] of builds.entries())
      measured[b].push([doc, await measureDocument(generateBlocks, doc, binary)]);
  console.log(
    `Block typing: ${keyCount} keys one every ${keyPauseMs} ms at each place, preview mode, median of ${rounds} round(s)${gpuPresent() ? '' : ', software rendering'}; load average ${load.toFixed(1)} before, ${loadavg()[0].toFixed(1)} after`,
  );
  const median = (runs, key) =>
    quantile(
      runs.map((run) => run[key]),
      0.5,
    );
  for (const [b, [name]] of builds.entries()) {
    console.log(
      `  ${name}`.padEnd(38) +
        'key→frame'.padStart(11) +
        'ratio'.padStart(8) +
        'trail'.padStart(11) +
        'CPU/key'.padStart(11) +
        'ratio'.padStart(8),
    );
    for (const [doc, results] of measured[b]) {
      const base = results.paragraph;
      for (const place of places) {
        const runs = results[place];
        if (runs.length === 0) continue;
        const keyMs = median(runs, 'median');
        const cpu = median(runs, 'cpuPerKey');
        console.log(
          `    ${`${doc.name} / ${place}`.padEnd(34)}${keyMs.toFixed(1).padStart(8)} ms${(keyMs / Math.max(1, median(base, 'median'))).toFixed(2).padStart(7)}×${median(runs, 'trail').toFixed(0).padStart(8)} ms${cpu.toFixed(1).padStart(8)} ms${(cpu / Math.max(0.1, median(base, 'cpuPerKey'))).toFixed(2).padStart(7)}×`,
        );
      }
    }
  }
  console.log(
    '  aim: a key in a formula costs at most 1.3× the processor time of a key in a paragraph of the same document, as a key in code does',
  );
} finally {
  stopDisplay();
}
