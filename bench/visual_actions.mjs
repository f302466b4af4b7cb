// Visual actions benchmark on the real program, a one-line formula (the
// baseline) beside a 300-node flowchart in the same run:
// - copy image: click to image on the clipboard, by step (fonts ready, font
//   CSS, rasterising, pixel read, transfer with the shell's pixbuf and
//   clipboard), the first copy of the page (which builds the font CSS, as a
//   copy without the cache would every time) beside later ones, the main
//   page's longest frame gap meanwhile, and what sending the pixels as a
//   JSON array of numbers would cost instead;
// - a viewer window: open_visual_preview to the drawing's first frame,
//   beside the main window's start-up to its first frame, and whether the
//   viewer loaded Mermaid;
// - wheel zoom in the viewer: frame p95 over a run of wheel notches.
// Starts its own Xvfb when no display is set.
//
//   dbus-run-session -- node bench/visual_actions.mjs
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { invoke, makeHome, waitInPage } from '../e2e/harness.mjs';
import { answerDialogs, englishSettings, menu, startEditor } from '../e2e/editorHelpers.mjs';
import { gpuPresent, ensureDisplay } from './display.mjs';
import { launchProgram } from './launch.mjs';

const copies = 5;
const opens = 3;
const wheelFrames = 120;

/** 300 nodes in 30 chains of 10, each chain hanging from the one before. */
function flowchart() {
  const lines = ['graph TD'];
  for (let i = 1; i < 300; i++) {
    const parent = i % 10 === 0 ? i - 10 : i - 1;
    lines.push(`  N${parent}[Step ${parent}] --> N${i}[Step ${i}]`);
  }
  return lines.join('\n');
}
const formula = 'E = mc^2';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const p95 = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))];
};

/** The main window's start-up to its first frame, by the program's own probe. */
async function mainStartup() {
  const figures = [];
  for (let i = 0; i < opens; i++) {
    const run = await launchProgram('vorlane', { exitAfterFrame: true });
    figures.push(run.reported);
    await run.stop();
  }
  return median(figures);
}

const copyProbe = (selector) => `
  const done = arguments[0];
  const host = document.querySelector(${JSON.stringify(selector)}).closest('.md-visual-actions-host');
  const button = host.querySelectorAll('.md-visual-actions button')[1];
  let longest = 0;
  let last = performance.now();
  let running = true;
  const frame = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    if (running) requestAnimationFrame(frame);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(frame); });
  setTimeout(() => {
    last = performance.now();
    button.click();
    const started = performance.now();
    const poll = () => {
      const at = (step) => performance.getEntriesByName('vorlane:copy-image:' + step).at(-1)?.startTime;
      const written = at('written');
      if (written === undefined || written < started) {
        if (performance.now() - started > 60000) { running = false; done(null); return; }
        setTimeout(poll, 20);
        return;
      }
      running = false;
      done({
        start: at('start'), fontsReady: at('fonts-ready'), fontCss: at('font-css'),
        canvas: at('canvas'), pixels: at('pixels'), written, longest,
      });
    };
    poll();
  }, 100);
`;

function clipboardPngSize() {
  const png = execFileSync('xclip', ['-selection', 'clipboard', '-t', 'image/png', '-o']);
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

async function measureCopies(driver, selector) {
  const runs = [];
  for (let i = 0; i <= copies; i++) {
    const marks = await driver.executeAsyncScript(copyProbe(selector), []);
    if (!marks) throw new Error(`the copy of ${selector} did not finish`);
    runs.push({
      total: marks.written - marks.start,
      fonts: marks.fontsReady - marks.start,
      fontCss: marks.fontCss - marks.fontsReady,
      raster: marks.canvas - marks.fontCss,
      read: marks.pixels - marks.canvas,
      transfer: marks.written - marks.pixels,
      longest: marks.longest,
    });
  }
  const size = clipboardPngSize();
  // What the pixels as a JSON array of numbers would cost the page alone.
  const json = await driver.executeScript(
    `const pixels = new Uint8ClampedArray(arguments[0] * arguments[1] * 4).fill(200);
     const started = performance.now();
     const text = JSON.stringify({ width: arguments[0], height: arguments[1], data: Array.from(pixels) });
     return { ms: performance.now() - started, mb: text.length / 1048576 };`,
    [size.width, size.height],
  );
  const warm = runs.slice(1);
  const pick = (key) => median(warm.map((run) => run[key]));
  return {
    size,
    first: runs[0].total,
    firstFontCss: runs[0].fontCss,
    total: pick('total'),
    fonts: pick('fonts'),
    fontCss: pick('fontCss'),
    raster: pick('raster'),
    read: pick('read'),
    transfer: pick('transfer'),
    longest: Math.max(...warm.map((run) => run.longest)),
    json,
  };
}

/** Opens a viewer `opens` times; the median to its first frame, Mermaid loaded or not, and the wheel's frame p95. */
async function measureViewer(driver, kind, source) {
  const main = await driver.getWindowHandle();
  const figures = [];
  const toData = [];
  const drawing = [];
  const loadingMermaid = [];
  let mermaidLoaded = false;
  let wheel = null;
  for (let i = 0; i < opens; i++) {
    const before = new Set(await driver.getWindowHandles());
    const asked = await driver.executeScript(
      'return performance.timeOrigin + performance.now();',
      [],
    );
    const reply = await invoke(driver, 'open_visual_preview', {
      data: { kind, source, locale: 'en', theme: 'light' },
    });
    if (reply.err) throw new Error(reply.err);
    let handle;
    while (!handle) handle = (await driver.getWindowHandles()).find((h) => !before.has(h));
    await driver.switchToWindow(handle);
    const frame = await waitInPage(
      driver,
      `() => { const m = performance.getEntriesByName('vorlane:first-frame')[0];
               return m ? performance.timeOrigin + m.startTime : null; }`,
      60_000,
    );
    figures.push(frame - asked);
    const steps = await driver.executeScript(
      `const at = (name) => performance.timeOrigin + (performance.getEntriesByName(name)[0]?.startTime ?? NaN);
       return { data: at('vorlane:viewer:data'), drawn: at('vorlane:viewer:drawn'),
                mermaid: at('vorlane:mermaid-loaded') };`,
      [],
    );
    toData.push(steps.data - asked);
    drawing.push(steps.drawn - steps.data);
    if (Number.isFinite(steps.mermaid)) loadingMermaid.push(steps.mermaid - steps.data);
    mermaidLoaded = await driver.executeScript(
      `return performance.getEntriesByName('vorlane:mermaid-loaded').length > 0;`,
      [],
    );
    if (i === 0) {
      wheel = await driver.executeAsyncScript(
        `const done = arguments[0];
         const viewport = document.querySelector('.visual-viewer-viewport');
         const gaps = [];
         let last = null;
         let count = 0;
         const frame = (now) => {
           if (last !== null) gaps.push(now - last);
           last = now;
           // Twenty notches in, twenty out: the zoom stays in range.
           const up = Math.floor(count / 20) % 2 === 0;
           viewport.dispatchEvent(new WheelEvent('wheel', { deltaY: up ? -100 : 100, bubbles: true, cancelable: true }));
           if (++count < ${wheelFrames}) requestAnimationFrame(frame);
           else done(gaps);
         };
         requestAnimationFrame(frame);`,
        [],
      );
    }
    await driver.closeWindow();
    await driver.switchToWindow(main);
  }
  return {
    open: median(figures),
    toData: median(toData),
    drawing: median(drawing),
    loadingMermaid: loadingMermaid.length ? median(loadingMermaid) : null,
    mermaidLoaded,
    wheelP95: p95(wheel),
  };
}

const stopDisplay = ensureDisplay();
try {
  const startup = await mainStartup();
  const home = makeHome();
  const docs = join(home.home, 'docs');
  mkdirSync(docs, { recursive: true });
  const path = join(docs, 'visual.md');
  writeFileSync(path, `# Visuals\n\n$$\n${formula}\n$$\n\n\`\`\`mermaid\n${flowchart()}\n\`\`\`\n`);
  const app = await startEditor({ home, settings: englishSettings() });
  try {
    const { driver } = app;
    answerDialogs(home, path);
    await menu(driver, 'File', 'Open…');
    await waitInPage(driver, `() => document.querySelector('.md-math-block .katex')`, 30_000);
    // The flowchart is drawn when it comes near the screen.
    await driver.executeScript(`document.querySelector('.md-mermaid-inner').scrollIntoView();`, []);
    await waitInPage(
      driver,
      `() => document.querySelector('.md-mermaid-inner[data-visual-ready="true"] > svg')`,
      120_000,
    );
    const copyFormula = await measureCopies(driver, '.md-math-block .katex');
    const copyChart = await measureCopies(driver, '.md-mermaid-inner');
    const viewFormula = await measureViewer(driver, 'math', formula);
    const viewChart = await measureViewer(driver, 'mermaid', flowchart());

    const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;
    console.log(
      `Visual actions${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
    );
    console.log(`  ${''.padEnd(44)}   formula    flowchart (300 nodes)`);
    const row = (name, a, b) => console.log(`  ${name.padEnd(44)}${a}${b}`);
    row(
      'image size (pixels)',
      `${copyFormula.size.width}×${copyFormula.size.height}`.padStart(11),
      `${copyChart.size.width}×${copyChart.size.height}`.padStart(14),
    );
    row('copy image: click to clipboard (median)', ms(copyFormula.total), ms(copyChart.total));
    row('  fonts ready', ms(copyFormula.fonts), ms(copyChart.fonts));
    row('  measure + font CSS (kept)', ms(copyFormula.fontCss), ms(copyChart.fontCss));
    row('  rasterising', ms(copyFormula.raster), ms(copyChart.raster));
    row('  pixel read', ms(copyFormula.read), ms(copyChart.read));
    row('  transfer + pixbuf + clipboard', ms(copyFormula.transfer), ms(copyChart.transfer));
    row('  main page longest frame gap', ms(copyFormula.longest), ms(copyChart.longest));
    row('first copy of the page (builds the font CSS)', ms(copyFormula.first), ms(copyChart.first));
    row('  of it: measure + font CSS', ms(copyFormula.firstFontCss), ms(copyChart.firstFontCss));
    row(
      'pixels as JSON instead (page only)',
      `${ms(copyFormula.json.ms)} ${copyFormula.json.mb.toFixed(1)} MB`,
      `${ms(copyChart.json.ms)} ${copyChart.json.mb.toFixed(1)} MB`,
    );
    row('viewer: open to first frame (median)', ms(viewFormula.open), ms(viewChart.open));
    row('  window built, page loaded, data read', ms(viewFormula.toData), ms(viewChart.toData));
    row(
      '  drawing (KaTeX or Mermaid, loaded on demand)',
      ms(viewFormula.drawing),
      ms(viewChart.drawing),
    );
    row(
      '    of it: loading Mermaid',
      viewFormula.loadingMermaid === null ? '          –' : ms(viewFormula.loadingMermaid),
      viewChart.loadingMermaid === null ? '             –' : ms(viewChart.loadingMermaid),
    );
    row('  main window start-up to first frame', ms(startup), ms(startup));
    row(
      '  loaded Mermaid',
      String(viewFormula.mermaidLoaded).padStart(11),
      String(viewChart.mermaidLoaded).padStart(14),
    );
    row('viewer: wheel zoom frame p95', ms(viewFormula.wheelP95), ms(viewChart.wheelP95));
    console.log(
      '  aims: viewer open ≤ 1× start-up; flowchart wheel p95 ≤ 1.5× the formula; a formula loads no Mermaid',
    );
  } finally {
    await app.close();
  }
} finally {
  stopDisplay();
}
