// Updates, start at login and the default Markdown app on the real program.
//
// The program runs from a copy in a writable folder, its update endpoint on
// a loopback HTTPS server (node:https) with an authority made by openssl for
// this run, and the public key of a signing key made by build/update_sign.
// The "new version" is a signed shell script that records the arguments it
// was started with, so a finished update shows both the replaced file and
// the restart with the original arguments.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, makeHome, program, root, waitInPage } from './harness.mjs';
import { makeCertificates, startUpdateServer } from './updateServer.mjs';
import {
  clickWhenShown,
  englishSettings,
  eventually,
  Keys,
  menu,
  pressKeys,
  programWindow,
  waitForStartup,
  waitForToast,
  windowTitle,
  writeSettings,
} from './editorHelpers.mjs';

const signTool = join(root, 'build', 'update_sign');
const work = mkdtempSync(join(tmpdir(), 'vorlane-updates-'));

let secretKey;
let publicKey;
let server;

function sign(file, version) {
  return execFileSync(signTool, ['sign', secretKey, file, version], { encoding: 'utf8' }).trim();
}

/** A signed "new version": a script recording its arguments in `record`. */
function makePackage(name, record, version = '0.2.23') {
  const file = join(work, name);
  writeFileSync(
    file,
    `#!/bin/sh\n# the updated Vorlane of this test\nfor a in "$@"; do printf '%s\\n' "$a"; done > '${record}'\n`,
  );
  return { file, body: readFileSync(file), signature: sign(file, version) };
}

/** Serves a manifest offering `version` with the package at `packagePath`. */
function offer(manifestPath, version, packagePath, signature) {
  server.serve(manifestPath, {
    body: Buffer.from(
      JSON.stringify({
        version,
        notes: 'Test release',
        pub_date: '2026-12-01T00:00:00Z',
        platforms: { 'linux-x86_64': { url: server.url(packagePath), signature } },
      }),
    ),
  });
}

/** The process id of the copy started with this home, or null. */
function runningCopy(executable, home) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      const environment = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
      if (command === executable && environment.includes(`HOME=${home.home}`)) return Number(entry);
    } catch {
      // the process went away meanwhile
    }
  }
  return null;
}

/** A writable copy of the program: { folder, executable, digest }. */
function copyProgram() {
  const folder = mkdtempSync(join(work, 'app-'));
  const executable = join(folder, 'vorlane');
  copyFileSync(program, executable);
  execFileSync('chmod', ['0755', executable]);
  return { folder, executable, digest: digestOf(executable) };
}

function digestOf(file) {
  return createHash('sha256').update(readFileSync(file)).digest('hex');
}

async function startCopy(copy, manifestPath, options = {}) {
  const home = makeHome();
  writeSettings(home, englishSettings());
  const app = await launch({
    home,
    binary: copy.executable,
    extraEnv: {
      VORLANE_UPDATE_ENDPOINT: server.url(manifestPath),
      VORLANE_UPDATE_PUBKEY: publicKey,
      VORLANE_UPDATE_CA_FILE: join(work, 'ca.pem'),
    },
    ...options,
  });
  await waitForStartup(app.driver).catch(async (error) => {
    await app.close();
    throw error;
  });
  return app;
}

async function checkManually(driver) {
  await menu(driver, 'Help', 'Check for Updates');
}

/** The control's label in `phase`: what it says in a wide window and what is read out. */
async function controlText(driver, phase) {
  return waitInPage(
    driver,
    `() => document.querySelector('.update-control.${phase} .update-control-label')?.textContent`,
    20_000,
  );
}

before(async () => {
  makeCertificates(work);
  secretKey = join(work, 'test-update.key');
  publicKey = execFileSync(signTool, ['keygen', secretKey], { encoding: 'utf8' }).trim();
  server = await startUpdateServer(work);
});

after(() => {
  server?.server.close();
  rmSync(work, { recursive: true, force: true });
});

describe('checking for updates', () => {
  test('without a newer version a manual check says the program is up to date', async () => {
    const copy = copyProgram();
    offer('/none.json', '0.2.22', '/unused', 'unused');
    const { driver, close } = await startCopy(copy, '/none.json');
    try {
      await checkManually(driver);
      await waitForToast(driver, 'Vorlane is up to date');
      assert.equal(
        await driver.executeScript(`return !!document.querySelector('.update-control');`, []),
        false,
      );
    } finally {
      await close();
    }
  });

  test('a newer version shows the control and the ready message', async () => {
    const copy = copyProgram();
    offer('/newer.json', '0.2.23', '/unused', 'unused');
    const { driver, close } = await startCopy(copy, '/newer.json');
    try {
      await checkManually(driver);
      await waitForToast(driver, 'Version v0.2.23 is ready');
      assert.equal(await controlText(driver, 'available'), 'Update to v0.2.23');
    } finally {
      await close();
    }
  });
});

describe('a failed check in the Chinese interface', () => {
  test("shows the updater's own text after the Chinese lead-in", async () => {
    // The harness points the updater at a closed port: the check fails with
    // the network library's English text.
    const home = makeHome();
    writeSettings(home, { locale: 'zh' });
    const app = await launch({ home });
    try {
      await waitForStartup(app.driver);
      await menu(app.driver, '帮助', '检查更新');
      const toast = await waitForToast(app.driver, '^操作失败：');
      assert.match(toast, /^操作失败：[\x20-\x7e]+/);
    } finally {
      await app.close();
    }
  });
});

describe('the automatic check', () => {
  test('a newer version found after start shows the control and nothing else, asking once', async () => {
    const copy = copyProgram();
    offer('/automatic.json', '0.2.23', '/unused', 'unused');
    const { driver, close } = await startCopy(copy, '/automatic.json');
    try {
      // The first automatic check runs 8 s after the App shows.
      assert.equal(await controlText(driver, 'available'), 'Update to v0.2.23');
      assert.equal(
        await driver.executeScript(`return !!document.querySelector('.toast');`, []),
        false,
      );
      assert.equal(server.requests.filter((path) => path === '/automatic.json').length, 1);
    } finally {
      await close();
    }
  });
});

describe('installing an update', () => {
  for (const { name, announce } of [
    { name: 'with a known size', announce: true },
    { name: 'with an unknown size', announce: false },
  ]) {
    test(`${name} replaces the program and starts it again with the same arguments`, async () => {
      const copy = copyProgram();
      const modeBefore = statSync(copy.executable).mode;
      const record = join(work, `args-${announce}.txt`);
      const update = makePackage(`package-${announce}.sh`, record);
      const path = `/package-${announce}`;
      server.serve(path, { body: update.body, announce });
      offer(`/install-${announce}.json`, '0.2.23', path, update.signature);
      const documentPath = join(work, `note ${announce}.md`);
      writeFileSync(documentPath, '# Note\n');
      const { driver, close } = await startCopy(copy, `/install-${announce}.json`, {
        args: [documentPath],
      });
      try {
        await checkManually(driver);
        await controlText(driver, 'available');
        await clickWhenShown(driver, `return document.querySelector('.update-control.available');`);
        await eventually(() => existsSync(record), 30_000);
        assert.deepEqual(readFileSync(record, 'utf8').split('\n').filter(Boolean), [
          '--automation',
          documentPath,
        ]);
        assert.deepEqual(readFileSync(copy.executable), update.body);
        assert.equal(statSync(copy.executable).mode, modeBefore);
      } finally {
        await close();
      }
    });
  }

  test('a new program put in place comes back as the same process with the document', async () => {
    const copy = copyProgram();
    // The "new version" is a real program: the build itself, signed anew.
    const update = { body: readFileSync(program), signature: sign(program, '0.2.23') };
    server.serve('/real-program', { body: update.body });
    offer('/real.json', '0.2.23', '/real-program', update.signature);
    const documentPath = join(work, 'kept note.md');
    writeFileSync(documentPath, '# Kept\n');
    const app = await startCopy(copy, '/real.json', { args: [documentPath] });
    const pid = runningCopy(copy.executable, app.home);
    try {
      assert.ok(pid, 'the program copy runs');
      await checkManually(app.driver);
      await controlText(app.driver, 'available');
      await clickWhenShown(
        app.driver,
        `return document.querySelector('.update-control.available');`,
      );
      // Started again in place: the same process, running the new file (not
      // the deleted old one) with the same arguments, showing the document.
      await eventually(() => digestOf(copy.executable) === digestOf(program), 60_000);
      const title = await eventually(() => {
        if (readlinkSync(`/proc/${pid}/exe`) !== copy.executable) return null;
        const id = programWindow(pid);
        const text = id ? windowTitle(id) : null;
        return text && text.includes('kept note.md') ? text : null;
      }, 60_000);
      assert.match(title, /kept note\.md/);
      assert.deepEqual(readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean), [
        copy.executable,
        '--automation',
        documentPath,
      ]);
    } finally {
      await app.close();
      if (pid) {
        try {
          process.kill(pid);
        } catch {
          // already gone
        }
      }
    }
  });

  for (const { name, reply, signature } of [
    {
      name: 'a package signed with another key',
      reply: (body) => ({ body }),
      signature: () => {
        const otherKey = join(work, 'other.key');
        if (!existsSync(otherKey)) execFileSync(signTool, ['keygen', otherKey]);
        return execFileSync(signTool, ['sign', otherKey, join(work, 'package-bad.sh'), '0.2.23'], {
          encoding: 'utf8',
        }).trim();
      },
    },
    {
      name: 'a tampered package',
      reply: (body) => ({ body: Buffer.concat([body, Buffer.from('echo tampered\n')]) }),
      signature: (update) => update.signature,
    },
    {
      name: 'a cut-off download',
      reply: (body) => ({ body, cutAfter: 20 }),
      signature: (update) => update.signature,
    },
  ]) {
    test(`${name} changes nothing and leaves the control on available`, async () => {
      const copy = copyProgram();
      const record = join(work, 'never.txt');
      const update = makePackage('package-bad.sh', record);
      const slug = name.replace(/\W+/g, '-');
      server.serve(`/${slug}`, reply(update.body));
      offer(`/${slug}.json`, '0.2.23', `/${slug}`, signature(update));
      const { driver, close } = await startCopy(copy, `/${slug}.json`);
      try {
        await checkManually(driver);
        await controlText(driver, 'available');
        await clickWhenShown(driver, `return document.querySelector('.update-control.available');`);
        const toast = await waitInPage(
          driver,
          `() => document.querySelector('.toast')?.textContent.match(/signature|signed|cut off|match/) &&
                 document.querySelector('.toast').textContent`,
          30_000,
        );
        assert.match(toast, /update/);
        assert.equal(await controlText(driver, 'available'), 'Update to v0.2.23');
        assert.equal(digestOf(copy.executable), copy.digest);
        assert.deepEqual(
          execFileSync('ls', ['-A', copy.folder], { encoding: 'utf8' }).trim().split('\n'),
          ['vorlane'],
        );
        assert.equal(existsSync(record), false);
      } finally {
        await close();
      }
    });
  }

  test('an install the user may not write is left to its package manager', async (t) => {
    const copy = copyProgram();
    const mounted = join(work, 'read-only');
    mkdirSync(mounted, { recursive: true });
    try {
      execFileSync('mount', ['--bind', copy.folder, mounted], { stdio: 'ignore' });
    } catch (error) {
      t.skip(`a bind mount cannot be made here (${error.message}); needs root with mount rights`);
      return;
    }
    try {
      try {
        execFileSync('mount', ['-o', 'remount,bind,ro', mounted], { stdio: 'ignore' });
      } catch (error) {
        t.skip(`the bind mount cannot be made read-only here (${error.message})`);
        return;
      }
      offer('/readonly.json', '0.2.23', '/unused', 'unused');
      const before = server.requests.length;
      const { driver, close } = await startCopy(
        { ...copy, executable: join(mounted, 'vorlane') },
        '/readonly.json',
      );
      try {
        await checkManually(driver);
        await waitForToast(driver, 'Update DEB and RPM installs with your package manager');
        assert.equal(
          server.requests.slice(before).filter((url) => url === '/readonly.json').length,
          0,
        );
        assert.equal(
          await driver.executeScript(`return !!document.querySelector('.update-control');`, []),
          false,
        );
      } finally {
        await close();
      }
    } finally {
      execFileSync('umount', ['-l', mounted], { stdio: 'ignore' });
    }
  });
});

describe('system settings', () => {
  async function openGeneralSettings(driver) {
    await pressKeys(driver, Keys.Control, ',');
    await waitInPage(driver, `() => document.querySelector('.settings-panel')`);
    await clickWhenShown(
      driver,
      `return [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === 'General');`,
    );
  }

  test('the start-at-login switch creates and removes the autostart entry', async () => {
    const home = makeHome();
    writeSettings(home, englishSettings());
    const { driver, close } = await launch({ home });
    const entry = join(home.env.XDG_CONFIG_HOME, 'autostart', 'com.vorlane.desktop.desktop');
    try {
      await waitForStartup(driver);
      await openGeneralSettings(driver);
      const switchScript = `const s = document.querySelector('.settings-content [role=switch][aria-label="Launch at Login"]');
         if (s && !s.disabled) { s.scrollIntoView({ block: 'center' }); return s; } return null;`;
      await clickWhenShown(driver, switchScript);
      await waitForToast(driver, 'Launch at login is on');
      assert.equal(existsSync(entry), true);
      assert.match(readFileSync(entry, 'utf8'), /^Exec="[^"]+vorlane"$/m);
      await waitInPage(
        driver,
        `() => document.querySelector('.settings-content [role=switch][aria-label="Launch at Login"]')?.getAttribute('aria-checked') === 'true'`,
      );
      await clickWhenShown(driver, switchScript);
      await waitForToast(driver, 'Launch at login is off');
      assert.equal(existsSync(entry), false);
    } finally {
      await close();
    }
  });

  test('the default-app button makes mimeapps.list name our entry', async () => {
    const home = makeHome();
    writeSettings(home, englishSettings());
    const { driver, close } = await launch({ home });
    try {
      await waitForStartup(driver);
      await openGeneralSettings(driver);
      await clickWhenShown(
        driver,
        `return [...document.querySelectorAll('.settings-content button')].find((b) => b.textContent === 'Set as Default');`,
      );
      await waitForToast(driver, 'Vorlane is now the default app for Markdown files');
      const list = readFileSync(join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8');
      assert.match(list, /^text\/markdown=com\.vorlane\.desktop\.desktop;?$/m);
    } finally {
      await close();
    }
  });
});
