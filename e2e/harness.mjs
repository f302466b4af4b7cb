// Starts build/vorlane under WebKitWebDriver with a home of its own and
// gives the tests a WebDriver session on its main window.
//
// Each launch gets fresh HOME, XDG folders and TMPDIR, so runs never share
// settings, sessions or local storage. The program allows automation only
// because VORLANE_AUTOMATION=1 is in its environment; native dialogs then
// take their answers from the queue file (one JSON value per line), and the
// addresses it would hand to the desktop's opener are logged instead.
//
// Every wait of the end-to-end tests is multiplied by VORLANE_E2E_WAIT_SCALE
// (a number, default 1): a loaded machine raises it instead of each test
// raising its own caps. A launch that fails part-way ends what it started,
// and so does a test file that ends (or is ended) with programs still
// running, so a failed start never leaves a test file waiting on them.
import { spawn } from 'node:child_process';
import {
  createWriteStream,
  mkdtempSync,
  mkdirSync,
  writeFileSync,
  readFileSync,
  readdirSync,
  existsSync,
  rmSync,
} from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, beforeEach } from 'node:test';
import WebDriver from 'webdriver';

export const root = resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '..');
// VORLANE_E2E_PROGRAM runs the suite on another build of the program (a
// sanitizer build, say); the default is the normal build.
export const program = process.env.VORLANE_E2E_PROGRAM
  ? resolve(process.env.VORLANE_E2E_PROGRAM)
  : join(root, 'build', 'vorlane');

/** How much longer than on an idle machine every wait may take (VORLANE_E2E_WAIT_SCALE). */
export const waitScale = (() => {
  const raw = process.env.VORLANE_E2E_WAIT_SCALE;
  if (raw === undefined || raw === '') return 1;
  const value = Number(raw);
  if (!(value > 0)) throw new Error(`VORLANE_E2E_WAIT_SCALE must be a positive number, not ${raw}`);
  return value;
})();

/** `ms`, a wait's length on an idle machine, scaled by VORLANE_E2E_WAIT_SCALE. */
export function scaled(ms) {
  return Math.round(ms * waitScale);
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.unref();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

async function waitForDriver(port, deadline) {
  while (Date.now() < deadline) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('WebKitWebDriver did not start');
}

/** A fresh home for one launch: HOME, XDG folders and TMPDIR. */
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'vorlane-e2e-'));
  const env = {
    HOME: home,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_STATE_HOME: join(home, 'state'),
    TMPDIR: join(home, 'tmp'),
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true });
  return {
    home,
    env,
    queue: join(home, 'dialog-queue.jsonl'),
    openerLog: join(home, 'opener.jsonl'),
  };
}

/**
 * The processes started with this home in their environment: the driver,
 * the program, WebKit's web and network processes (which outlive the
 * program for a moment, writing local storage and caches into the home)
 * and anything they started. Zombies have no environment left to read and
 * write nothing, so they are not counted.
 */
export function processesOf(home) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (environment.includes(`HOME=${home.home}`)) pids.push(Number(entry));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return pids;
}

/** Resolves once no process of this home is left, or with those left at the deadline. */
async function processesEnded(home, deadline) {
  for (;;) {
    const left = processesOf(home);
    if (left.length === 0 || Date.now() > deadline) return left;
    await new Promise((r) => setTimeout(r, 50));
  }
}

/**
 * Waits until every process of this home has ended, so nothing writes into
 * the home once a test goes on (to remove it, or to start the program on it
 * again). A loaded machine may take seconds to let them exit; one still
 * there after that is ended, and one that ignores that is killed.
 */
async function endProcessesOf(home) {
  let left = await processesEnded(home, Date.now() + scaled(20_000));
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    if (left.length === 0) return;
    for (const pid of left) {
      try {
        process.kill(pid, signal);
      } catch {
        // already gone
      }
    }
    left = await processesEnded(home, Date.now() + scaled(5_000));
  }
  if (left.length) throw new Error(`processes ${left.join(', ')} of ${home.home} did not end`);
}

/**
 * The homes whose programs are running (or starting): a test file that ends
 * with one still here, because a test failed before closing it or the
 * file's time limit ended it, kills its processes on the way out.
 */
const runningHomes = new Set();

/** Kills every process of the running homes at once, and with `removeHomes` removes them. */
function killRunningPrograms({ removeHomes = false } = {}) {
  for (const home of runningHomes) {
    for (const pid of processesOf(home)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    if (removeHomes) rmSync(home.home, { recursive: true, force: true, maxRetries: 10 });
  }
  runningHomes.clear();
}

process.on('exit', () => killRunningPrograms({ removeHomes: true }));
// The test runner ends a file past its time limit with SIGTERM; so may a
// person with ^C. The handlers replace the default exit, so they exit too.
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.once(signal, () => process.exit(signal === 'SIGTERM' ? 143 : 130));
}

/**
 * Ends every process of a home and removes it (unless `keepHome`): the
 * common end of a launch's close and of a launch that failed part-way.
 */
async function endLaunch(home, driverProcess, { keepHome = false } = {}) {
  driverProcess.kill();
  try {
    await endProcessesOf(home);
  } finally {
    runningHomes.delete(home);
  }
  // Nothing the program started is left to write into the home; the
  // retries stay for a writer outside it.
  if (!keepHome)
    rmSync(home.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

// A test that runs far past what any test needs is stuck: say which one, and
// end the programs it started, so its next call to them fails and the test
// is reported instead of holding the file until its time limit. Only under
// the test runner: the benchmarks launch through this module too.
const testLimitMs = scaled(10 * 60_000);
if (process.env.NODE_TEST_CONTEXT) {
  let watchdog = null;
  beforeEach((context) => {
    watchdog = setTimeout(() => {
      console.error(
        `"${context.name}" ran past ${testLimitMs / 1000} s: ending the programs it started`,
      );
      killRunningPrograms();
    }, testLimitMs);
    watchdog.unref();
  });
  afterEach(() => clearTimeout(watchdog));
}

/**
 * Where the program's update checks go unless a test serves updates: a
 * closed loopback port, so the automatic check fails at once and quietly.
 */
export const closedUpdateEndpoint = 'https://127.0.0.1:1/downloads/latest/latest.json';

/**
 * Launches the program with `args` and returns { driver, home, env, close }.
 * `dialogAnswers` fills the dialog queue before start; `binary` runs
 * another copy of the program; `extraEnv` adds to its environment.
 */
export async function launch({
  args = [],
  cwd = root,
  dialogAnswers = [],
  home = makeHome(),
  binary = program,
  extraEnv = {},
} = {}) {
  writeFileSync(home.queue, dialogAnswers.map((a) => JSON.stringify(a) + '\n').join(''));
  const port = await freePort();
  const env = {
    ...process.env,
    ...home.env,
    VORLANE_AUTOMATION: '1',
    VORLANE_DIALOG_QUEUE: home.queue,
    VORLANE_OPENER_LOG: home.openerLog,
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
    VORLANE_UPDATE_ENDPOINT: closedUpdateEndpoint,
    ...extraEnv,
  };
  runningHomes.add(home);
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    cwd,
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  // A test file that ends without closing the program (a test failed before
  // its close) is not held open by the driver: its exit ends the program.
  driverProcess.unref();
  driverProcess.stderr.unref();
  let driverErrors = '';
  driverProcess.stderr.on('data', (chunk) => (driverErrors += chunk));
  // VORLANE_E2E_DRIVER_LOG=FILE keeps what the driver and the program print
  // on stderr, for a run that has to be looked into.
  if (process.env.VORLANE_E2E_DRIVER_LOG)
    driverProcess.stderr.pipe(
      createWriteStream(process.env.VORLANE_E2E_DRIVER_LOG, { flags: 'a' }),
    );
  try {
    await waitForDriver(port, Date.now() + scaled(10_000));
    const driver = await newSession(port, {
      browserName: 'Vorlane',
      'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
    });
    // `keepHome` leaves the home in place so a later launch can reuse it.
    const close = async ({ keepHome = false } = {}) => {
      try {
        await driver.deleteSession();
      } catch {
        // the program may already be gone
      }
      await endLaunch(home, driverProcess, { keepHome });
    };
    return { driver, home, env, close };
  } catch (error) {
    await endLaunch(home, driverProcess).catch(() => undefined);
    throw new Error(`${error.message}\n${driverErrors}`);
  }
}

/**
 * A WebDriver session on the driver at `port` starting the browser that
 * `capabilities` name. The driver's script time-out and the client's wait
 * for an answer scale with the other waits.
 */
function newSession(port, capabilities) {
  return WebDriver.newSession({
    hostname: '127.0.0.1',
    port,
    logLevel: 'warn',
    connectionRetryCount: 0,
    connectionRetryTimeout: scaled(120_000),
    capabilities: {
      'wdio:enforceWebDriverClassic': true,
      timeouts: { script: scaled(30_000) },
      ...capabilities,
    },
  });
}

/** Calls a command through the page's bridge and returns {ok} or {err}. */
export async function invoke(driver, command, args = {}) {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__VORLANE__.invoke(command, args).then((ok) => done({ ok }), (err) => done({ err: String(err) }));`,
    [command, args],
  );
}

/**
 * Waits until `predicate()` (run in the page) is truthy; returns its value.
 * The time-out is an idle machine's, scaled by VORLANE_E2E_WAIT_SCALE.
 */
export async function waitInPage(driver, predicate, timeoutMs = 10_000) {
  const deadline = Date.now() + scaled(timeoutMs);
  for (;;) {
    const value = await driver.executeScript(`return (${predicate})();`, []);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${predicate}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Runs the program a second time, as a user would, and resolves with its exit code. */
export function secondLaunch(home, args, cwd) {
  return new Promise((done, fail) => {
    const child = spawn(program, args, {
      cwd,
      env: { ...process.env, ...home.env },
      stdio: 'ignore',
    });
    const timer = setTimeout(() => {
      child.kill();
      fail(new Error('second launch did not exit'));
    }, scaled(10_000));
    child.on('exit', (code) => {
      clearTimeout(timer);
      done(code);
    });
  });
}

/** The addresses the program handed to the desktop's opener, as the test hook logged them. */
export function openedUrls(home) {
  if (!existsSync(home.openerLog)) return [];
  return readFileSync(home.openerLog, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line).url);
}

/** The dialogs the program showed, as the test hook logged them. */
export function shownDialogs(home) {
  const log = home.queue + '.log';
  if (!existsSync(log)) return [];
  return readFileSync(log, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}

const miniBrowser = [
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/libexec/webkit2gtk-4.1/MiniBrowser',
].find((path) => existsSync(path));

/**
 * Starts WebKitGTK's MiniBrowser under WebKitWebDriver, outside the program,
 * for looking at what the program wrote (an exported page). Resolves with
 * { driver, close }. The browser gets a home of its own, so that closing it,
 * or a start that fails, ends every process it started.
 */
export async function launchBrowser() {
  if (!miniBrowser) throw new Error('WebKitGTK MiniBrowser not found');
  const home = makeHome();
  const port = await freePort();
  const env = { ...process.env, ...home.env, GTK_A11Y: 'none', NO_AT_BRIDGE: '1' };
  runningHomes.add(home);
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  driverProcess.unref();
  driverProcess.stderr.unref();
  let driverErrors = '';
  driverProcess.stderr.on('data', (chunk) => (driverErrors += chunk));
  try {
    await waitForDriver(port, Date.now() + scaled(10_000));
    const driver = await newSession(port, {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
    });
    const close = async () => {
      await driver.deleteSession().catch(() => undefined);
      await endLaunch(home, driverProcess);
    };
    return { driver, close };
  } catch (error) {
    await endLaunch(home, driverProcess).catch(() => undefined);
    throw new Error(`${error.message}\n${driverErrors}`);
  }
}
