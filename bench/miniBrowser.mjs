// What the page benchmarks share: a built bench page served on loopback, and
// WebKitGTK's MiniBrowser driven by WebKitWebDriver under the same drawing
// conditions as the program (no accelerated compositing without a GPU; a
// private X server when there is no display).
import { spawn } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { gpuPresent, withDisplay } from './display.mjs';

/** The MiniBrowser executable of WebKitGTK. */
export const miniBrowser = [
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/libexec/webkit2gtk-4.1/MiniBrowser',
].find((path) => existsSync(path));
if (!miniBrowser)
  throw new Error(
    'WebKitGTK MiniBrowser not found (package webkit2gtk-driver / libwebkit2gtk-4.1)',
  );

const contentTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
};

/** Serves the files of `dir` on a free loopback port; resolves to the server. */
export function serve(dir) {
  const server = createServer((request, response) => {
    const path = normalize(join(dir, new URL(request.url, 'http://x').pathname));
    if (!path.startsWith(dir) || !existsSync(path) || !statSync(path).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'content-type': contentTypes[extname(path)] ?? 'application/octet-stream',
    });
    createReadStream(path).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function waitForDriver(port) {
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('WebKitWebDriver did not start');
}

/**
 * Starts WebKitWebDriver (and an X server when there is no display);
 * resolves to its `port`, its `pid` and `stop()`, which ends both. A driver that does
 * not start is stopped before the error is thrown.
 */
export async function startBrowserDriver() {
  const { env, stop: stopDisplay } = withDisplay({
    ...process.env,
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
  });
  // The program draws without accelerated compositing where there is no GPU;
  // the browser under test does the same, so the figures match the program's.
  if (!gpuPresent()) env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
  const stop = () => {
    driverProcess.kill();
    stopDisplay();
  };
  try {
    await waitForDriver(port);
  } catch (error) {
    stop();
    throw error;
  }
  // The driver's process tree holds the browser and its web processes.
  return { port, stop, pid: driverProcess.pid };
}
