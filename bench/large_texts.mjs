// Large texts between the page and the program, in the real program: the
// longest frame gap while the page saves a document (a new file, then the
// same file in place expecting the text it holds) and while it reads it
// back, for a large document (100 MiB by default) beside a 10 KB one in the
// same run, rounds interleaved. A requestAnimationFrame loop in the page
// measures the frames from the call to its answer; the call's own time is
// printed beside. The texts are made in the page before the clock starts.
// Starts its own Xvfb when no display is set.
//
//   dbus-run-session -- node bench/large_texts.mjs [size-in-bytes] [rounds]
import { mkdirSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { launch, makeHome } from '../e2e/harness.mjs';
import { ensureDisplay, gpuPresent } from './display.mjs';

const largeSize = Number(process.argv[2] ?? 100 * 1024 * 1024);
const rounds = Math.max(1, Number(process.argv[3] ?? 3));
const baselineSize = 10 * 1024;
const settleMs = 3000;

// Runs in the page: makes a text of about `size` UTF-8 bytes (Markdown
// lines with some Chinese, CR/LF endings), then times `steps` one after
// another, each with the longest gap between frames while it ran.
function measureInPage(path, size, done) {
  const line = '- item with **bold** text, `code` and 中文的文字 in it\r\n';
  const lineBytes = new TextEncoder().encode(line).length;
  let text = line.repeat(Math.max(1, Math.floor(size / lineBytes)));
  // Flattened now, so no step pays for joining the repeated string.
  if (text.indexOf('\u0001') >= 0) text = '';
  const edited = text + 'edited\r\n';
  const { invoke } = window.__VORLANE__;
  const encoding = { name: 'UTF-8', bom: false };
  const steps = [
    ['save new', () => invoke('write_text_file', { path, content: text, encoding })],
    [
      'save in place',
      () => invoke('write_text_file', { path, content: edited, encoding, expectedContent: text }),
    ],
    ['read', () => invoke('read_text_file', { path }).then((read) => read.content.length)],
  ];
  const results = {};
  const run = async () => {
    for (const [name, step] of steps) {
      let last = performance.now();
      let longest = 0;
      let running = true;
      const frame = (now) => {
        longest = Math.max(longest, now - last);
        last = now;
        if (running) requestAnimationFrame(frame);
      };
      await new Promise((resolve) => requestAnimationFrame(resolve));
      last = performance.now();
      requestAnimationFrame(frame);
      const start = performance.now();
      await step();
      const took = performance.now() - start;
      running = false;
      longest = Math.max(longest, performance.now() - last);
      results[name] = { took, longest };
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    return results;
  };
  run().then(done, (error) => done({ error: String(error) }));
}

async function measure(size) {
  const home = makeHome();
  const work = join(home.home, 'work');
  mkdirSync(work, { recursive: true });
  const app = await launch({ home, cwd: work });
  try {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    // Started, then polled: one WebDriver request may not last minutes.
    await app.driver.executeScript(
      `const [path, size] = arguments;
       (${measureInPage})(path, size, (results) => { window.__largeTexts = results; });`,
      [join(work, 'document.md'), size],
    );
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const results = await app.driver.executeScript('return window.__largeTexts ?? null;', []);
      if (results?.error) throw new Error(results.error);
      if (results) return results;
    }
  } finally {
    await app.close({ keepHome: true });
    rmSync(home.home, { recursive: true, force: true });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const stopDisplay = ensureDisplay();
try {
  const baseline = [];
  const large = [];
  for (let round = 0; round < rounds; round += 1) {
    baseline.push(await measure(baselineSize));
    large.push(await measure(largeSize));
  }
  const mb = (largeSize / 1048576).toFixed(0);
  console.log(
    `Large texts through the bridge${gpuPresent() ? '' : ', software rendering'}; ` +
      `median of ${rounds} rounds; load average ${loadavg()[0].toFixed(1)}`,
  );
  console.log(
    `  ${''.padEnd(16)} ${'10 KB frame'.padStart(12)} ${`${mb} MiB frame`.padStart(14)}` +
      ` ${'10 KB call'.padStart(11)} ${`${mb} MiB call`.padStart(13)}`,
  );
  for (const step of Object.keys(large[0])) {
    const figure = (results, key) => `${median(results.map((r) => r[step][key])).toFixed(0)} ms`;
    console.log(
      `  ${step.padEnd(16)} ${figure(baseline, 'longest').padStart(12)} ` +
        `${figure(large, 'longest').padStart(14)} ${figure(baseline, 'took').padStart(11)} ` +
        `${figure(large, 'took').padStart(13)}   aim: ${mb} MiB frame ≤ 100 ms`,
    );
  }
} finally {
  stopDisplay();
}
