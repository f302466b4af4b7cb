// AI dialog benchmark on the real program against the fake provider of the
// end-to-end tests (127.0.0.1, the "ollama" row, no key):
//
// 1. Streaming: 2 MB of reply in 20,000 deltas of 100 characters. The page
//    records every frame and the result's length at it; it prints the page
//    time the first and the last 1,000 deltas took (a cost per delta that
//    grows with the text shows as a larger ratio), the longest frame, and
//    the whole stream beside the same 2 MB as one whole reply.
// 2. Opening the dialog on a 10 KB and a 1 MB document (the whole document
//    is the text), first and later openings, and the frame times while the
//    pointer rests on the preview, whose tooltip is the whole text.
// 3. Settings saves while 40 characters are typed into the endpoint field:
//    the writes of settings.json, beside the 40 × 8 = 320 saves a save per
//    stored key would queue.
//
// Starts its own Xvfb when no display is set.
//
//   dbus-run-session -- node bench/ai_dialog.mjs
import { mkdirSync, watch, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, waitInPage } from '../e2e/harness.mjs';
import { settingsPath, startEditor, writeSettings } from '../e2e/editorHelpers.mjs';
import { startFakeProvider } from '../e2e/fakeProvider.mjs';
import { gpuPresent, ensureDisplay } from './display.mjs';

const stopDisplay = ensureDisplay();

const deltaCount = 20_000;
const deltaLength = 100;
const windowSize = 1_000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

function settings(provider) {
  return {
    locale: 'en',
    preferences: {
      aiOutputLimitVersion: '2',
      aiEnabled: 'on',
      aiProvider: 'ollama',
      aiProtocol: 'openai',
      aiBaseUrl: `${provider.url}/v1`,
      aiModel: 'fake-chat',
      externalOpenReadOnly: 'off',
      defaultEditorMode: 'source',
    },
  };
}

/** A Markdown document of about `bytes` characters. */
function documentOf(bytes) {
  const paragraph = 'Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.\n\n';
  return `# Bench\n\n${paragraph.repeat(Math.ceil(bytes / paragraph.length))}`.slice(0, bytes);
}

// Opens the AI dialog through the editor's menu item (nothing selected: the
// whole document) and answers the time from the choice to the first frame
// that shows the dialog.
const openDialogScript = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const view = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content').cmTile.root.view;
    view.dispatch({ selection: { anchor: 0 } });
    const line = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-line');
    const box = line.getBoundingClientRect();
    line.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true,
      clientX: box.left + 10, clientY: box.top + 5 }));
    let item;
    while (!(item = [...document.querySelectorAll('.context-menu [role=menuitem]')]
      .find((i) => i.textContent.includes('Process with AI')))) await frame();
    const start = performance.now();
    item.click();
    while (!document.querySelector('.ai-dialog')) await frame();
    await frame();
    done(performance.now() - start);
  })();`;

// Runs one generation from the open dialog; records each frame's time and
// the result's length then. Answers { total, frames: [[time, length]] }.
const generateScript = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const frames = [];
    const start = performance.now();
    [...document.querySelectorAll('.ai-actions button')].find((b) => b.textContent === 'Generate').click();
    for (;;) {
      const now = await new Promise((r) => requestAnimationFrame(r));
      const field = document.querySelector('.ai-result-field textarea');
      // While streaming the result is blocks of 4,100 characters here (each
      // ends after the first line feed past 4,096), so the length is read
      // without reading the whole text at every frame.
      const stream = document.querySelector('.ai-stream-result');
      const length = field
        ? field.textLength
        : stream
          ? (stream.childElementCount - 1) * 4100 + stream.lastElementChild.textContent.length
          : 0;
      frames.push([now, length]);
      if (field && !document.querySelector('.ai-stream-status')) break;
    }
    done({ total: performance.now() - start, frames });
  })();`;

/** Page time of the deltas [from, from + count): from the frame that showed the first to the one that showed the last. */
function windowTime(frames, from, count) {
  const startLength = from * deltaLength;
  const endLength = (from + count) * deltaLength;
  const before = frames.filter(([, length]) => length <= startLength).at(-1) ?? frames[0];
  const after = frames.find(([, length]) => length >= endLength) ?? frames.at(-1);
  return after[0] - before[0];
}

async function closeDialog(driver) {
  await driver.executeScript(
    `[...document.querySelectorAll('.ai-actions button')].find((b) => b.textContent === 'Cancel').click();`,
    [],
  );
  await waitInPage(driver, `() => !document.querySelector('.ai-dialog')`);
}

async function streamBench(provider) {
  const home = makeHome();
  const docs = join(home.home, 'docs');
  mkdirSync(docs, { recursive: true });
  writeFileSync(join(docs, 'small.md'), documentOf(2_000));
  const app = await startEditor({
    home,
    cwd: docs,
    args: ['small.md'],
    settings: settings(provider),
  });
  const { driver } = app;
  try {
    await driver.setTimeouts(undefined, undefined, 600_000);
    const piece = 'x'.repeat(deltaLength - 1) + '\n';
    const events = Array.from({ length: deltaCount }, () => ({ text: piece }));
    // Paced: a rest after every 1,000 deltas lets frames run between them,
    // so each thousand's page time shows on its own.
    provider.nextReply({ events, pauseEvery: windowSize, pauseMs: 300 });
    await driver.executeAsyncScript(openDialogScript, []);
    const paced = await driver.executeAsyncScript(generateScript, []);
    await closeDialog(driver);
    provider.nextReply({ events });
    await driver.executeAsyncScript(openDialogScript, []);
    const streamed = await driver.executeAsyncScript(generateScript, []);
    await closeDialog(driver);
    provider.nextReply({ whole: piece.repeat(deltaCount) });
    await driver.executeAsyncScript(openDialogScript, []);
    const whole = await driver.executeAsyncScript(generateScript, []);
    await closeDialog(driver);
    const frames = streamed.frames;
    let longest = 0;
    for (let i = 1; i < frames.length; i++)
      longest = Math.max(longest, frames[i][0] - frames[i - 1][0]);
    const first = windowTime(paced.frames, 0, windowSize);
    const last = windowTime(paced.frames, deltaCount - windowSize, windowSize);
    console.log(`Streaming ${deltaCount} deltas of ${deltaLength} characters (2 MB), one run:`);
    console.log(
      `  paced (a 300 ms rest after each thousand, ${paced.frames.length} frames), page time of a thousand:`,
    );
    console.log(`  first ${windowSize} deltas  ${ms(first)}`);
    console.log(
      `  last ${windowSize} deltas   ${ms(last)}   (${(last / first).toFixed(2)}× the first)`,
    );
    console.log('  at full speed:');
    console.log(
      `  whole stream       ${ms(streamed.total)}   in ${frames.length} frames, longest frame ${ms(longest)}`,
    );
    console.log(`  one whole reply    ${ms(whole.total)}   (the same 2 MB without deltas)`);
  } finally {
    await app.close();
  }
}

async function openBench(provider) {
  const home = makeHome();
  const docs = join(home.home, 'docs');
  mkdirSync(docs, { recursive: true });
  const sizes = [
    ['10 KB', 'small.md', 10 * 1024],
    ['1 MB', 'large.md', 1024 * 1024],
  ];
  for (const [, name, bytes] of sizes) writeFileSync(join(docs, name), documentOf(bytes));
  console.log(
    'Opening the dialog (choice of the menu item to the first frame showing it), whole document:',
  );
  for (const [label, name] of sizes) {
    const app = await startEditor({ home, cwd: docs, args: [name], settings: settings(provider) });
    const { driver } = app;
    try {
      await waitInPage(driver, `() => document.querySelector('.cm-line')`, 30_000);
      const times = [];
      for (let round = 0; round < 6; round++) {
        times.push(await driver.executeAsyncScript(openDialogScript, []));
        await closeDialog(driver);
      }
      // The pointer on the preview: its tooltip is the whole text, drawn by GTK.
      await driver.executeAsyncScript(openDialogScript, []);
      const preview = await driver.executeScript(
        `return document.querySelector('.ai-source-preview');`,
        [],
      );
      await driver.performActions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [{ type: 'pointerMove', origin: preview, x: 0, y: 0, duration: 0 }],
        },
      ]);
      const hover = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         (async () => {
           const gaps = [];
           let last = await new Promise((r) => requestAnimationFrame(r));
           const end = last + 2500;
           while (last < end) {
             const now = await new Promise((r) => requestAnimationFrame(r));
             gaps.push(now - last);
             last = now;
           }
           done({ frames: gaps.length, longest: Math.max(...gaps) });
         })();`,
        [],
      );
      const started = Date.now();
      await driver.executeScript('return 1;', []);
      const roundTrip = Date.now() - started;
      await driver.releaseActions();
      await closeDialog(driver);
      console.log(
        `  ${label.padEnd(6)} first ${ms(times[0])}, then median ${ms(median(times.slice(1)))}; ` +
          `pointer on the preview 2.5 s: ${hover.frames} frames, longest ${ms(hover.longest)}, ` +
          `a driver round trip after it ${roundTrip} ms`,
      );
    } finally {
      await app.close({ keepHome: true });
    }
  }
}

async function saveBench(provider) {
  const home = makeHome();
  writeSettings(home, settings(provider));
  const app = await startEditor({ home });
  const { driver } = app;
  const folder = join(settingsPath(home), '..');
  let writes = 0;
  const watcher = watch(folder, (_event, file) => {
    if (file === 'settings.json') writes++;
  });
  try {
    await driver.executeScript(
      `window.dispatchEvent(new KeyboardEvent('keydown', { key: ',', code: 'Comma', ctrlKey: true, bubbles: true, cancelable: true }));`,
      [],
    );
    await waitInPage(driver, `() => document.querySelector('.settings-panel')`);
    await driver.executeScript(
      `[...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === 'AI Assistant').click();`,
      [],
    );
    await waitInPage(
      driver,
      `() => document.querySelector('.settings-content [aria-label="Endpoint"]')`,
    );
    const field = Object.values(
      await driver.executeScript(
        `const f = document.querySelector('.settings-content [aria-label="Endpoint"]');
         f.scrollIntoView({ block: 'center' }); f.focus(); f.select(); return f;`,
        [],
      ),
    )[0];
    await new Promise((r) => setTimeout(r, 1000));
    writes = 0;
    const typed = 'http://127.0.0.1:1/v1/endpoint/typing/40';
    await driver.elementSendKeys(field, typed.slice(0, 40));
    // Let the last saves land.
    await new Promise((r) => setTimeout(r, 2000));
    console.log(
      `Typing 40 characters into the endpoint: ${writes} writes of settings.json ` +
        `(a whole-file save per stored key would queue 40 × 8 = 320)`,
    );
  } finally {
    watcher.close();
    await app.close();
  }
}

const provider = await startFakeProvider();
try {
  console.log(`AI dialog benchmark${gpuPresent() ? '' : ', software rendering'}`);
  await streamBench(provider);
  await openBench(provider);
  await saveBench(provider);
} finally {
  await provider.close();
  stopDisplay();
}
