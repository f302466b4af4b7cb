// Large texts between the page and the program, in the real program: the
// longest frame gap while the page saves a document (a new file, then the
// same file in place expecting the text it holds) and while it reads it
// back, for a large document (100 MiB by default) beside a 10 KB one in the
// same run, rounds interleaved. A requestAnimationFrame loop in the page
// measures the frames from the call to its answer; the call's own time is
// printed beside, and the processor time the two window threads (the
// program's main thread and the web page's) spent on the step: frames wait
// for those threads, and a busy machine inflates their time less than it
// does the frame gaps. The texts are made in the page before the clock
// starts.
// Starts its own Xvfb when no display is set.
//
//   dbus-run-session -- node bench/large_texts.mjs [size-in-bytes] [rounds]
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { basename, join } from 'node:path';
import { launch, makeHome, processesOf, program } from '../e2e/harness.mjs';
import { ensureDisplay, gpuPresent } from './display.mjs';

const largeSize = Number(process.argv[2] ?? 100 * 1024 * 1024);
const rounds = Math.max(1, Number(process.argv[3] ?? 3));
const baselineSize = 10 * 1024;
const settleMs = 3000;

// Runs in the page: makes a text of about `size` UTF-8 bytes (Markdown
// lines with some Chinese, CR/LF endings) and the steps that save and read
// it, kept in the page for `runStepInPage`.
function prepareInPage(path, size) {
  const line = '- item with **bold** text, `code` and 中文的文字 in it\r\n';
  const lineBytes = new TextEncoder().encode(line).length;
  let text = line.repeat(Math.max(1, Math.floor(size / lineBytes)));
  let edited = text + 'edited\r\n';
  // Flattened now, so no step pays for joining the repeated strings.
  if (text.indexOf('\u0001') >= 0 || edited.indexOf('\u0001') >= 0) text = edited = '';
  const { invoke } = window.__VORLANE__;
  const encoding = { name: 'UTF-8', bom: false };
  window.__largeTextSteps = {
    'save new': () => invoke('write_text_file', { path, content: text, encoding }),
    'save in place': () =>
      invoke('write_text_file', { path, content: edited, encoding, expectedContent: text }),
    read: () => invoke('read_text_file', { path }).then((read) => read.content.length),
  };
}

// Runs in the page: times one step, with the longest gap between frames
// while it ran, into window.__largeTextResult.
function runStepInPage(name) {
  window.__largeTextResult = null;
  const step = window.__largeTextSteps[name];
  const run = async () => {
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
    return { took, longest };
  };
  run().then(
    (result) => (window.__largeTextResult = result),
    (error) => (window.__largeTextResult = { error: String(error) }),
  );
}

const stepNames = ['save new', 'save in place', 'read'];

/**
 * The processor time (ms) the main thread of process `pid` has used: the
 * window's thread of the program, and of its web process.
 */
function mainThreadMs(pid) {
  const fields = readFileSync(`/proc/${pid}/task/${pid}/stat`, 'utf8')
    .replace(/^.*\) /s, '')
    .split(' ');
  // utime and stime, the 14th and 15th fields, in clock ticks of 10 ms.
  return (Number(fields[11]) + Number(fields[12])) * 10;
}

/** The program's process and its web process, by their names. */
function windowProcesses(home) {
  const named = (name) =>
    processesOf(home).find((pid) => {
      try {
        return readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === name;
      } catch {
        return false;
      }
    });
  // The kernel keeps 15 characters of a process's name.
  return { shell: named(basename(program).slice(0, 15)), page: named('WebKitWebProces') };
}

async function measure(size) {
  const home = makeHome();
  const work = join(home.home, 'work');
  mkdirSync(work, { recursive: true });
  const app = await launch({ home, cwd: work });
  try {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    await app.driver.executeScript(
      `const [path, size] = arguments; (${prepareInPage})(path, size);`,
      [join(work, 'document.md'), size],
    );
    const { shell, page } = windowProcesses(home);
    const results = {};
    for (const name of stepNames) {
      const before = [mainThreadMs(shell), mainThreadMs(page)];
      // Started, then polled: one WebDriver request may not last minutes.
      await app.driver.executeScript(`(${runStepInPage})(arguments[0]);`, [name]);
      let result = null;
      while (!result) {
        await new Promise((resolve) => setTimeout(resolve, 200));
        result = await app.driver.executeScript('return window.__largeTextResult;', []);
      }
      if (result.error) throw new Error(result.error);
      result.shellCpu = mainThreadMs(shell) - before[0];
      result.pageCpu = mainThreadMs(page) - before[1];
      results[name] = result;
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    return results;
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
      ` ${'10 KB call'.padStart(11)} ${`${mb} MiB call`.padStart(13)}` +
      ` ${'window threads, 10 KB'.padStart(22)} ${`${mb} MiB`.padStart(16)}`,
  );
  for (const step of stepNames) {
    const figure = (results, key) => `${median(results.map((r) => r[step][key])).toFixed(0)} ms`;
    const threads = (results) => `${figure(results, 'shellCpu')} + ${figure(results, 'pageCpu')}`;
    console.log(
      `  ${step.padEnd(16)} ${figure(baseline, 'longest').padStart(12)} ` +
        `${figure(large, 'longest').padStart(14)} ${figure(baseline, 'took').padStart(11)} ` +
        `${figure(large, 'took').padStart(13)} ${threads(baseline).padStart(22)} ` +
        `${threads(large).padStart(16)}   aim: ${mb} MiB frame ≤ 100 ms`,
    );
  }
  console.log(
    "  (window threads: processor time of the program's main thread + the web page's, " +
      'which a busy machine inflates less than the frame gaps)',
  );
} finally {
  stopDisplay();
}
