// Starts build/vorlane under WebKitWebDriver with a home of its own and
// gives the tests a WebDriver session on its main window.
//
// Each launch gets fresh HOME, XDG folders and TMPDIR, so runs never share
// settings, sessions or local storage. The program allows automation only
// because VORLANE_AUTOMATION=1 is in its environment; native dialogs then
// take their answers from the queue file (one JSON value per line), and the
// addresses it would hand to the desktop's opener are logged instead.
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
import WebDriver from 'webdriver';

export const root = resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '..');
// VORLANE_E2E_PROGRAM runs the suite on another build of the program (a
// sanitizer build, say); the default is the normal build.
export const program = process.env.VORLANE_E2E_PROGRAM
  ? resolve(process.env.VORLANE_E2E_PROGRAM)
  : join(root, 'build', 'vorlane');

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
function processesOf(home) {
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
  let left = await processesEnded(home, Date.now() + 20_000);
  for (const signal of ['SIGTERM', 'SIGKILL']) {
    if (left.length === 0) return;
    for (const pid of left) {
      try {
        process.kill(pid, signal);
      } catch {
        // already gone
      }
    }
    left = await processesEnded(home, Date.now() + 5_000);
  }
  if (left.length) throw new Error(`processes ${left.join(', ')} of ${home.home} did not end`);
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
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    cwd,
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverErrors = '';
  driverProcess.stderr.on('data', (chunk) => (driverErrors += chunk));
  // VORLANE_E2E_DRIVER_LOG=FILE keeps what the driver and the program print
  // on stderr, for a run that has to be looked into.
  if (process.env.VORLANE_E2E_DRIVER_LOG)
    driverProcess.stderr.pipe(
      createWriteStream(process.env.VORLANE_E2E_DRIVER_LOG, { flags: 'a' }),
    );
  try {
    await waitForDriver(port, Date.now() + 10_000);
    const driver = await WebDriver.newSession({
      hostname: '127.0.0.1',
      port,
      logLevel: 'warn',
      connectionRetryCount: 0,
      capabilities: {
        browserName: 'Vorlane',
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
      },
    });
    // `keepHome` leaves the home in place so a later launch can reuse it.
    const close = async ({ keepHome = false } = {}) => {
      try {
        await driver.deleteSession();
      } catch {
        // the program may already be gone
      }
      driverProcess.kill();
      await endProcessesOf(home);
      // Nothing the program started is left to write into the home; the
      // retries stay for a writer outside it.
      if (!keepHome)
        rmSync(home.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    };
    return { driver, home, env, close };
  } catch (error) {
    driverProcess.kill();
    throw new Error(`${error.message}\n${driverErrors}`);
  }
}

/** Calls a command through the page's bridge and returns {ok} or {err}. */
export async function invoke(driver, command, args = {}) {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__VORLANE__.invoke(command, args).then((ok) => done({ ok }), (err) => done({ err: String(err) }));`,
    [command, args],
  );
}

/** Waits until `predicate()` (run in the page) is truthy; returns its value. */
export async function waitInPage(driver, predicate, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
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
    }, 10_000);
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
 * { driver, close }.
 */
export async function launchBrowser() {
  if (!miniBrowser) throw new Error('WebKitGTK MiniBrowser not found');
  const port = await freePort();
  const env = { ...process.env, GTK_A11Y: 'none', NO_AT_BRIDGE: '1' };
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverErrors = '';
  driverProcess.stderr.on('data', (chunk) => (driverErrors += chunk));
  try {
    await waitForDriver(port, Date.now() + 10_000);
    const driver = await WebDriver.newSession({
      hostname: '127.0.0.1',
      port,
      logLevel: 'warn',
      connectionRetryCount: 0,
      capabilities: {
        browserName: 'MiniBrowser',
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      },
    });
    const close = async () => {
      await driver.deleteSession().catch(() => undefined);
      driverProcess.kill();
    };
    return { driver, close };
  } catch (error) {
    driverProcess.kill();
    throw new Error(`${error.message}\n${driverErrors}`);
  }
}
