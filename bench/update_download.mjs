// Update download benchmark on the real program: a 50 MB signed package from
// a loopback HTTPS server, downloaded, verified (BLAKE2b hash and minisign
// signature) and put in place by the updater, against `curl -o` fetching the
// same file from the same server in the same run (the baseline). A
// requestAnimationFrame loop runs in the page throughout each install and
// reports its frame rate and longest frame (the title bar's progress must
// not stall the window). Starts its own Xvfb when no display is set.
//
//   dbus-run-session -- node bench/update_download.mjs [runs] [size-in-MB]
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { chmodSync, copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, makeHome, program, root, waitInPage } from '../e2e/harness.mjs';
import { makeCertificates, startUpdateServer } from '../e2e/updateServer.mjs';
import { ensureDisplay } from './display.mjs';

const runs = Number(process.argv[2] ?? 5);
const sizeMb = Number(process.argv[3] ?? 50);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const stopDisplay = ensureDisplay();

const work = mkdtempSync(join(tmpdir(), 'vorlane-update-bench-'));
makeCertificates(work);
const server = await startUpdateServer(work);
const signTool = join(root, 'build', 'update_sign');
const secretKey = join(work, 'bench.key');
const publicKey = execFileSync(signTool, ['keygen', secretKey], { encoding: 'utf8' }).trim();

const packageFile = join(work, 'package.bin');
const body = randomBytes(sizeMb * 1024 * 1024);
writeFileSync(packageFile, body);
const signature = execFileSync(signTool, ['sign', secretKey, packageFile, '0.2.23'], {
  encoding: 'utf8',
}).trim();
server.serve('/package', { body });
server.serve('/latest.json', {
  body: Buffer.from(
    JSON.stringify({
      version: '0.2.23',
      platforms: { 'linux-x86_64': { url: server.url('/package'), signature } },
    }),
  ),
});

// The program runs from a copy that the updates replace.
const folder = mkdtempSync(join(work, 'app-'));
const executable = join(folder, 'vorlane');
copyFileSync(program, executable);
chmodSync(executable, 0o755);

const app = await launch({
  home: makeHome(),
  binary: executable,
  extraEnv: {
    VORLANE_UPDATE_ENDPOINT: server.url('/latest.json'),
    VORLANE_UPDATE_PUBKEY: publicKey,
    VORLANE_UPDATE_CA_FILE: join(work, 'ca.pem'),
  },
});
const { driver } = app;
await waitInPage(
  driver,
  `() => document.querySelector('.app')?.getAttribute('aria-busy') === 'false'`,
  20_000,
);

/** One check and install in the page: { ms, events, frames, longestFrameMs }. */
async function installOnce() {
  return driver.executeAsyncScript(
    `const done = arguments[0];
     const bridge = window.__VORLANE__;
     bridge.invoke('plugin:updater|check', { timeout: 30000 }).then((update) => {
       if (!update) return done({ error: 'no update offered' });
       const channel = new bridge.Channel();
       let events = 0;
       channel.onmessage = () => events++;
       let frames = 0;
       let longest = 0;
       let last = performance.now();
       let running = true;
       const frame = (now) => {
         frames++;
         longest = Math.max(longest, now - last);
         last = now;
         if (running) requestAnimationFrame(frame);
       };
       requestAnimationFrame(frame);
       const start = performance.now();
       bridge.invoke('plugin:updater|download_and_install', { onEvent: channel }).then(
         () => {
           running = false;
           done({ ms: performance.now() - start, events, frames, longestFrameMs: longest });
         },
         (error) => {
           running = false;
           done({ error: String(error) });
         },
       );
     }, (error) => done({ error: String(error) }));`,
    [],
  );
}

/** One `curl -o` of the package, in ms. Asynchronous: the server runs in this process. */
function curlOnce() {
  const out = join(work, 'curl.bin');
  const start = process.hrtime.bigint();
  return new Promise((done, fail) => {
    const child = spawn(
      'curl',
      ['-sS', '--cacert', join(work, 'ca.pem'), '-o', out, server.url('/package')],
      { stdio: ['ignore', 'ignore', 'pipe'] },
    );
    let errors = '';
    child.stderr.on('data', (chunk) => (errors += chunk));
    child.on('exit', (code) => {
      const ms = Number(process.hrtime.bigint() - start) / 1e6;
      rmSync(out, { force: true });
      if (code === 0) done(ms);
      else fail(new Error(`curl failed: ${errors}`));
    });
  });
}

const program_ms = [];
const curl_ms = [];
const fps = [];
const longest = [];
try {
  for (let i = 0; i < runs; i++) {
    // Interleaved, so both see the same machine load.
    curl_ms.push(await curlOnce());
    const result = await installOnce();
    if (result.error) throw new Error(result.error);
    program_ms.push(result.ms);
    fps.push((result.frames * 1000) / result.ms);
    longest.push(result.longestFrameMs);
  }
} finally {
  await app.close();
  server.server.close();
  stopDisplay();
  rmSync(work, { recursive: true, force: true });
}

const ratio = median(program_ms) / median(curl_ms);
console.log(
  `update download of ${sizeMb} MB from loopback HTTPS, ${runs} runs, load ${loadavg()[0].toFixed(2)}`,
);
console.log(
  `  curl -o (baseline)           median ${median(curl_ms).toFixed(0)} ms   runs ${curl_ms.map((v) => v.toFixed(0)).join(' ')}`,
);
console.log(
  `  download, verify and replace median ${median(program_ms).toFixed(0)} ms   runs ${program_ms.map((v) => v.toFixed(0)).join(' ')}`,
);
console.log(`  ratio to curl                ${ratio.toFixed(2)}x (aim <= 1.3x)`);
console.log(
  `  page frames during install   median ${median(fps).toFixed(1)} fps, longest frame median ${median(longest).toFixed(0)} ms`,
);
