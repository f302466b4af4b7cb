// The page kept to itself, on the real program: only the window's own page
// may run commands (frames of another origin, about:blank and srcdoc frames
// are refused even through the message handler they can reach), the window
// cannot be navigated to about:blank or about:srcdoc, a link clicked by
// script opens no browser, commands outside a window's capability answer
// their refusal, and the image scheme serves images only, links followed.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { invoke, openedUrls } from './harness.mjs';
import { clickWhere, eventually, startEditor } from './editorHelpers.mjs';

const refusal = "message refused: it does not come from the window's page";

/** A 1×1 PNG. */
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==',
  'base64',
);

/**
 * Puts a link to `url` on top of the page, where a click reaches it (in
 * place of the previous one), and returns the script that finds it.
 */
async function addLink(driver, id, url, target = '') {
  await driver.executeScript(
    `const [id, url, target] = arguments;
     document.querySelectorAll('a[data-test-link]').forEach((old) => old.remove());
     const link = document.createElement('a');
     link.dataset.testLink = '';
     link.id = id;
     link.href = url;
     if (target) link.target = target;
     link.textContent = id;
     link.style.cssText = 'position:fixed;left:40%;top:40%;z-index:2147483647;padding:20px;background:#fff;';
     document.body.append(link);`,
    [id, url, target],
  );
  return `return document.getElementById(${JSON.stringify(id)});`;
}

/**
 * Clicks a fresh outside link as a person would and waits until the opener
 * has logged it. Navigation decisions are made in order, so everything the
 * page asked for before is decided by then.
 */
async function userOpensMarker(app, id) {
  const url = `https://example.com/${id}`;
  const find = await addLink(app.driver, id, url);
  await clickWhere(app.driver, find);
  await eventually(() => openedUrls(app.home).includes(url));
}

describe('a page with frames of its own', () => {
  let app;
  let work;

  before(async () => {
    app = await startEditor();
    work = join(app.home.home, 'work');
    mkdirSync(work);
  });
  after(async () => app?.close());

  // Each frame tries a command with a visible effect: creating a folder.
  // The srcdoc documents themselves never load (navigation to about:srcdoc
  // is refused); the frames keep their first, empty document, which can
  // still reach the message handler.
  const frames = [
    {
      name: 'a sandboxed srcdoc frame (origin "null")',
      html: `<iframe sandbox="allow-scripts" srcdoc="<p>sandboxed</p>"></iframe>`,
      origin: 'null',
    },
    {
      name: 'a srcdoc frame',
      html: `<iframe srcdoc="<p>srcdoc</p>"></iframe>`,
      origin: 'vorlane://localhost',
    },
    {
      name: 'an about:blank frame',
      html: `<iframe></iframe>`,
      origin: 'vorlane://localhost',
    },
  ];

  for (const [index, frame] of frames.entries()) {
    test(`${frame.name} cannot run a command through the message handler`, async () => {
      const folder = join(work, `from-frame-${index}`);
      const id = `frame-${index}`;
      await app.driver.executeScript(
        `const [id, html] = arguments;
         const holder = document.createElement('div');
         holder.id = id;
         holder.innerHTML = html;
         document.body.append(holder);`,
        [id, frame.html],
      );
      const element = await app.driver.findElement('css selector', `#${id} iframe`);
      await app.driver.switchToFrame(element);
      try {
        const result = await app.driver.executeAsyncScript(
          `const [args, done] = arguments;
           const port = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vorlane;
           if (!port) return done({ origin: self.origin, replies: null });
           const message = JSON.stringify({ cmd: 'create_dir', args });
           const forged = '0'.repeat(32) + message;
           Promise.all([message, forged].map((text) => port.postMessage(text).then(String, (e) => 'threw: ' + e)))
             .then((replies) => done({ origin: self.origin, replies }));`,
          [{ parentDir: work, name: basename(folder) }],
        );
        assert.equal(result.origin, frame.origin);
        assert.deepEqual(result.replies, [
          JSON.stringify({ err: refusal }),
          JSON.stringify({ err: refusal }),
        ]);
      } finally {
        await app.driver.switchToParentFrame();
      }
      assert.equal(existsSync(folder), false);
      // The window's own page still runs commands.
      assert.deepEqual(
        await invoke(app.driver, 'create_dir', { parentDir: work, name: basename(folder) }),
        { ok: null },
      );
      assert.equal(existsSync(folder), true);
    });
  }

  test('the bridge is not injected into frames', async () => {
    const has = await app.driver.executeScript(
      `const frame = document.createElement('iframe');
       document.body.append(frame);
       return frame.contentWindow.__VORLANE__ !== undefined;`,
      [],
    );
    assert.equal(has, false);
  });
});

describe('navigation and outside links', () => {
  let app;

  before(async () => {
    app = await startEditor();
  });
  after(async () => app?.close());

  for (const address of ['about:blank', 'about:srcdoc']) {
    test(`the window cannot be navigated to ${address}`, async () => {
      await app.driver.executeScript(`window.__stillHere = true; location.href = arguments[0];`, [
        address,
      ]);
      await userOpensMarker(app, `after-${address.replace(':', '-')}`);
      assert.deepEqual(
        await app.driver.executeScript(`return [location.href, window.__stillHere === true];`, []),
        ['vorlane://localhost/index.html', true],
      );
      assert.deepEqual(await invoke(app.driver, 'plugin:os|platform'), { ok: 'linux' });
    });
  }

  test('a link clicked by script opens nothing; a link clicked by a person opens', async () => {
    // Both links stay in the page while the script clicks them.
    await app.driver.executeScript(
      `for (const [id, target] of [['scripted-plain', ''], ['scripted-blank', '_blank']]) {
         const link = document.createElement('a');
         link.id = id;
         link.href = 'https://example.com/' + id;
         link.target = target;
         document.body.append(link);
       }`,
      [],
    );
    await app.driver.executeScript(
      `document.getElementById('scripted-plain').click();
       document.getElementById('scripted-blank').click();
       document.getElementById('scripted-blank').dispatchEvent(
         new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));`,
      [],
    );
    await userOpensMarker(app, 'after-script-clicks');
    assert.deepEqual(
      openedUrls(app.home).filter((url) => url.includes('scripted')),
      [],
    );

    for (const [id, target] of [
      ['clicked-blank', '_blank'],
      ['clicked-plain', ''],
    ]) {
      const url = `https://example.com/${id}`;
      await clickWhere(app.driver, await addLink(app.driver, id, url, target));
      await eventually(() => openedUrls(app.home).includes(url));
    }
  });

  test('a command outside the window capability answers its refusal text', async () => {
    const cases = [
      ['plugin:process|exit', 'plugin:process|exit not allowed on window "main"'],
      ['plugin:autostart|bogus', 'plugin:autostart|bogus not allowed on window "main"'],
      // Granted, but not offered: the module's own text, not the refusal.
      [
        'plugin:updater|install',
        'the updater downloads and installs in one step (download_and_install), so a package is only put in place right after its checks',
      ],
    ];
    for (const [command, error] of cases)
      assert.deepEqual(await invoke(app.driver, command), { err: error }, command);
  });
});

describe('the image scheme', () => {
  let app;
  let files;

  before(async () => {
    app = await startEditor();
    files = join(app.home.home, 'images');
    mkdirSync(files);
    mkdirSync(join(files, 'folder.png'));
    writeFileSync(join(files, 'real.png'), png);
    writeFileSync(join(files, 'notes.txt'), 'my password is hunter2\n');
    writeFileSync(join(files, 'notes.PNG'), 'my password is hunter2\n');
    writeFileSync(
      join(files, 'drawing.svg'),
      '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>\n',
    );
    writeFileSync(
      join(files, 'settings.svg'),
      '<?xml version="1.0"?>\n<settings><key>secret</key></settings>\n',
    );
    execFileSync('mkfifo', [join(files, 'pipe.png')]);
    symlinkSync(join(files, 'real.png'), join(files, 'link-to-real.png'));
    symlinkSync('/etc/passwd', join(files, 'passwd-link.png'));
    symlinkSync(join(files, 'notes.txt'), join(files, 'secret-link.PNG'));
    symlinkSync('/proc/self/environ', join(files, 'environ.png'));
    symlinkSync(join(files, 'gone.png'), join(files, 'dangling.png'));
  });
  after(async () => app?.close());

  test('serves images only, links followed to what they point at', async () => {
    const cases = [
      ['real.png', 200],
      ['link-to-real.png', 200],
      ['drawing.svg', 200],
      ['passwd-link.png', 403],
      ['secret-link.PNG', 403],
      ['environ.png', 403],
      ['notes.PNG', 403],
      ['notes.txt', 403],
      ['settings.svg', 403],
      ['folder.png', 403],
      ['pipe.png', 403],
      ['missing.png', 404],
      ['dangling.png', 404],
    ];
    const results = await app.driver.executeAsyncScript(
      `const [paths, done] = arguments;
       Promise.all(paths.map((path) =>
         fetch(window.__VORLANE__.convertFileSrc(path)).then(
           async (response) => [response.status, response.headers.get('content-type'), (await response.arrayBuffer()).byteLength],
           (error) => ['failed: ' + error, null, 0])))
         .then(done);`,
      [cases.map(([name]) => join(files, name))],
    );
    const statuses = Object.fromEntries(cases.map(([name], i) => [name, results[i][0]]));
    assert.deepEqual(statuses, Object.fromEntries(cases));
    assert.deepEqual(results[0], [200, 'image/png', png.length]);
  });
});
