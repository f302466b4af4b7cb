// The AI writing assistant on the real program, against a fake provider on
// 127.0.0.1: the editor's menu item, the dialog streaming a reply in,
// stopping, applying and undoing it, provider errors, a local model without
// a key, and the AI page of the settings dialog (provider, endpoint, model
// listing, the key in the keyring, the connection test), and a provider
// over HTTPS whose certificate the system does not trust.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { invoke, makeHome, waitInPage } from './harness.mjs';
import {
  clickWhenShown,
  docsFolder,
  editorText,
  eventually,
  Keys,
  pressKeys,
  settingsPath,
  startEditor,
  tabs,
  typeAtEnd,
  waitForEditorText,
} from './editorHelpers.mjs';
import { startFakeProvider } from './fakeProvider.mjs';
import { makeCertificates } from './updateServer.mjs';

const original = '# Notes\n\nfirst line\nsecond line\n';

function aiSettings(provider, overrides = {}) {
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
      ...overrides,
    },
  };
}

async function startWithDocument(provider, overrides) {
  const home = makeHome();
  const docs = docsFolder(home, { 'notes.md': original });
  const app = await startEditor({
    home,
    cwd: docs,
    args: ['notes.md'],
    settings: aiSettings(provider, overrides),
  });
  await waitForEditorText(app.driver, original).catch(async (error) => {
    await app.close();
    throw error;
  });
  return app;
}

const activeView = `document.querySelector('.document-editor-panel:not(.is-inactive) .cm-content').cmTile.root.view`;

/** Selects [from, to) in the active editor (an empty range: nothing selected). */
async function select(driver, from, to) {
  await driver.executeScript(
    `const view = ${activeView};
     view.dispatch({ selection: { anchor: arguments[0], head: arguments[1] } });
     view.focus();`,
    [from, to],
  );
}

/** Replaces [from, to) of the active editor's document, as an edit would. */
async function edit(driver, from, to, insert) {
  await driver.executeScript(
    `${activeView}.dispatch({ changes: { from: arguments[0], to: arguments[1], insert: arguments[2] } });`,
    [from, to, insert],
  );
}

/** Opens the editor's context menu; answers the labels of its items. */
async function openEditorMenu(driver) {
  await driver.executeScript(
    `const line = document.querySelector('.document-editor-panel:not(.is-inactive) .cm-line');
     const box = line.getBoundingClientRect();
     line.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true,
       clientX: box.left + 10, clientY: box.top + 5 }));`,
    [],
  );
  return waitInPage(
    driver,
    `() => { const items = [...document.querySelectorAll('.context-menu [role=menuitem]')];
             return items.length ? items.map((i) => i.querySelector('.context-menu-item-label').textContent) : null; }`,
  );
}

async function openAiDialog(driver) {
  const items = await openEditorMenu(driver);
  assert.ok(items.includes('Process with AI…'), `menu: ${items}`);
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.context-menu [role=menuitem]')]
       .find((i) => i.querySelector('.context-menu-item-label').textContent === 'Process with AI…');`,
  );
  await waitInPage(driver, `() => document.querySelector('.ai-dialog')`);
}

async function dialogState(driver) {
  return driver.executeScript(
    `const dialog = document.querySelector('.ai-dialog');
     if (!dialog) return null;
     const text = (selector) => dialog.querySelector(selector)?.textContent ?? null;
     return {
       header: text('.ai-dialog-header p'),
       scope: [...dialog.querySelectorAll('.ai-scope-note span')].map((s) => s.textContent),
       status: text('.ai-stream-status'),
       reasoning: text('.ai-reasoning-text'),
       reasoningOpen: dialog.querySelector('.ai-reasoning')?.open ?? null,
       // The text area once the run ends, the streaming view while it runs.
       result: dialog.querySelector('.ai-result-field textarea')?.value
         ?? dialog.querySelector('.ai-stream-result')?.textContent ?? null,
       notice: [...dialog.querySelectorAll('.ai-notice')].map((n) => n.textContent),
       // Not "error": a returned member of that name reads to the driver as a failure.
       errorLine: text('.ai-error'),
       buttons: [...dialog.querySelectorAll('.ai-actions button')].map((b) => (b.disabled ? '(' + b.textContent + ')' : b.textContent)),
     };`,
    [],
  );
}

async function dialogButton(driver, label) {
  await clickWhenShown(
    driver,
    `return [...document.querySelectorAll('.ai-dialog .ai-actions button')]
       .find((b) => b.textContent === arguments[0] && !b.disabled);`,
    [label],
  );
}

async function waitForDialog(driver, probe) {
  return eventually(async () => {
    const state = await dialogState(driver);
    return state && probe(state) ? state : null;
  }, 20_000);
}

async function dialogClosed(driver) {
  await waitInPage(driver, `() => !document.querySelector('.ai-dialog')`);
}

describe('the AI dialog', () => {
  let provider;
  let app;
  before(async () => {
    provider = await startFakeProvider();
    app = await startWithDocument(provider);
  });
  after(async () => {
    await app?.close();
    await provider?.close();
  });
  beforeEach(async () => {
    provider.reset();
    // A failed case may have left its dialog open.
    if (await dialogState(app.driver)) await pressKeys(app.driver, '\uE00C');
    await dialogClosed(app.driver);
    await edit(app.driver, 0, (await editorText(app.driver)).length, original);
  });

  test('opens for a selection and for the whole document', async () => {
    const { driver } = app;
    await select(driver, 9, 19);
    await openAiDialog(driver);
    let state = await dialogState(driver);
    assert.equal(state.header, 'Ollama（本地） · fake-chat');
    assert.deepEqual(state.scope, ['Process selected text', '10 characters']);
    await dialogButton(driver, 'Cancel');
    await dialogClosed(driver);

    await select(driver, 3, 3);
    await openAiDialog(driver);
    state = await dialogState(driver);
    assert.deepEqual(state.scope, ['Process the whole document', `${original.length} characters`]);
    await pressKeys(driver, '\uE00C');
    await dialogClosed(driver);
  });

  test('reasoning, then text stream in; the final text replaces the stream; replace, one undo', async () => {
    const { driver } = app;
    provider.nextReply({
      events: [{ reasoning: 'Weighing words' }, { text: '  Fresh ' }, { text: 'line\n' }],
      holdAfter: 1,
    });
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await provider.held();
    let state = await waitForDialog(driver, (s) => s.status === 'The model is thinking…');
    assert.equal(state.reasoning, 'Weighing words');
    assert.equal(state.reasoningOpen, true);
    assert.deepEqual(state.buttons, ['Cancel', 'Stop generating', '(Processing…)']);
    const request = provider.of('generate')[0];
    assert.equal(request.path, '/v1/chat/completions');
    assert.equal(request.headers.authorization, undefined);
    assert.equal(request.body.model, 'fake-chat');
    assert.match(JSON.stringify(request.body), /first line/);

    provider.release();
    state = await waitForDialog(driver, (s) => s.result === 'Fresh line' && s.status === null);
    assert.deepEqual(state.buttons, ['Cancel', 'Copy Result', 'Insert Below', 'Replace Original']);
    assert.equal(state.reasoningOpen, false);
    await dialogButton(driver, 'Replace Original');
    await dialogClosed(driver);
    await waitForEditorText(driver, '# Notes\n\nFresh line\nsecond line\n');
    await select(driver, 0, 0);
    await pressKeys(driver, Keys.Control, 'z');
    await waitForEditorText(driver, original);
  });

  test('insert below: two line feeds after a line end, one after a line feed', async () => {
    const { driver } = app;
    provider.nextReply({ events: [{ text: 'Added' }] });
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await waitForDialog(driver, (s) => s.result === 'Added' && s.status === null);
    await dialogButton(driver, 'Insert Below');
    await waitForEditorText(driver, '# Notes\n\nfirst line\n\nAdded\nsecond line\n');

    await edit(driver, 0, (await editorText(driver)).length, original);
    provider.nextReply({ events: [{ text: 'Added' }] });
    await select(driver, 9, 20);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await waitForDialog(driver, (s) => s.result === 'Added' && s.status === null);
    await dialogButton(driver, 'Insert Below');
    await waitForEditorText(driver, '# Notes\n\nfirst line\n\nAddedsecond line\n');
  });

  test('one undo restores the text also right after typing', async () => {
    const { driver } = app;
    await typeAtEnd(driver, 'typed');
    const typed = original + 'typed';
    await waitForEditorText(driver, typed);
    provider.nextReply({ events: [{ text: 'Other' }] });
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await waitForDialog(driver, (s) => s.result === 'Other' && s.status === null);
    await dialogButton(driver, 'Replace Original');
    await waitForEditorText(driver, typed.replace('first line', 'Other'));
    await pressKeys(driver, Keys.Control, 'z');
    await waitForEditorText(driver, typed);
  });

  test('Stop keeps the text with the notice, and the provider sees the connection closed', async () => {
    const { driver } = app;
    provider.nextReply({ events: [{ text: 'Partial ' }, { text: 'never' }], holdAfter: 1 });
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await provider.held();
    await waitForDialog(driver, (s) => s.result === 'Partial ');
    await dialogButton(driver, 'Stop generating');
    const state = await waitForDialog(driver, (s) => s.status === null);
    assert.deepEqual(state.notice, ['Stopped. Received text is preserved and may be incomplete.']);
    assert.equal(state.result, 'Partial ');
    assert.equal(state.errorLine, null);
    await provider.waitForHangUp(provider.of('generate')[0]);
    await dialogButton(driver, 'Cancel');
  });

  test('Escape while running cancels the request and closes', async () => {
    const { driver } = app;
    provider.nextReply({ events: [{ reasoning: 'hmm' }, { text: 'never' }], holdAfter: 1 });
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await provider.held();
    await waitForDialog(driver, (s) => s.status === 'The model is thinking…');
    await pressKeys(driver, '\uE00C');
    await dialogClosed(driver);
    await provider.waitForHangUp(provider.of('generate')[0]);
  });

  test('an edit inside the range while running refuses the result', async () => {
    const { driver } = app;
    provider.nextReply({ events: [{ text: 'Late' }], holdAfter: 1 });
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await provider.held();
    await edit(driver, 10, 11, 'X');
    provider.release();
    await waitForDialog(driver, (s) => s.result === 'Late' && s.status === null);
    await dialogButton(driver, 'Replace Original');
    const state = await waitForDialog(driver, (s) => s.errorLine !== null);
    assert.equal(
      state.errorLine,
      'The document changed while the request was running, so the original text cannot be replaced safely.',
    );
    assert.equal(await editorText(driver), '# Notes\n\nfXrst line\nsecond line\n');
    await dialogButton(driver, 'Cancel');
  });

  for (const [name, reply, message, partial] of [
    [
      '401',
      { status: 401, body: { error: { message: 'bad key' } } },
      'The API key is invalid or lacks permission',
    ],
    [
      '429',
      { status: 429, body: { error: { message: 'slow down' } } },
      'The provider rate limit or account quota was reached. Try again later.',
    ],
    [
      '500',
      { status: 500, body: { error: { message: 'upstream broke' } } },
      'ai_http_500: upstream broke',
    ],
    [
      'a stream without end marker',
      { events: [{ text: 'Half a reply' }], end: false },
      'The response was interrupted or reached a model limit. Received text is preserved; check it for completeness.',
      'Half a reply',
    ],
  ]) {
    test(`provider error: ${name}`, async () => {
      const { driver } = app;
      provider.nextReply(reply);
      await select(driver, 9, 19);
      await openAiDialog(driver);
      await dialogButton(driver, 'Generate');
      const state = await waitForDialog(driver, (s) => s.errorLine !== null);
      assert.equal(state.errorLine, `AI request failed: ${message}`);
      if (partial) {
        assert.equal(state.result, partial);
        await dialogButton(driver, 'Replace Original');
        await waitForEditorText(driver, original.replace('first line', partial));
      } else {
        assert.deepEqual(state.buttons, ['Cancel', 'Generate']);
        await dialogButton(driver, 'Cancel');
      }
    });
  }

  // Last: it closes the document. Window shortcuts keep working while the
  // dialog shows, so the tab can be closed under it.
  test('a tab closed while running leaves only Copy', async () => {
    const { driver } = app;
    provider.nextReply({ events: [{ text: 'Kept for copying' }], holdAfter: 0 });
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    await provider.held();
    await pressKeys(driver, Keys.Control, 'w');
    await eventually(async () => !(await tabs(driver)).some((tab) => tab.name === 'notes.md'));
    provider.release();
    const state = await waitForDialog(
      driver,
      (s) => s.result === 'Kept for copying' && s.status === null,
    );
    assert.deepEqual(state.buttons, [
      'Cancel',
      'Copy Result',
      '(Insert Below)',
      '(Replace Original)',
    ]);
    assert.deepEqual(state.notice, ['This document is read-only. You can still copy the result.']);
    await dialogButton(driver, 'Cancel');
  });
});

describe('the AI page of the settings dialog', () => {
  let provider;
  let app;
  before(async () => {
    provider = await startFakeProvider();
    app = await startWithDocument(provider, { aiEnabled: 'off' });
  });
  after(async () => {
    // One keyring serves the whole run: leave no key behind.
    if (app) await invoke(app.driver, 'set_ai_api_key', { provider: 'custom', apiKey: '' });
    await app?.close();
    await provider?.close();
  });

  async function openAiPage(driver) {
    if (!(await driver.executeScript(`return !!document.querySelector('.settings-panel');`, []))) {
      await pressKeys(driver, Keys.Control, ',');
      await waitInPage(driver, `() => document.querySelector('.settings-panel')`);
    }
    await clickWhenShown(
      driver,
      `return [...document.querySelectorAll('.settings-nav-item')].find((b) => b.textContent === 'AI Assistant');`,
    );
    await waitInPage(driver, `() => document.querySelector('.ai-model-picker')`);
  }

  const control = (label) =>
    `return document.querySelector('.settings-content [aria-label="${label}"]');`;

  /** Picks an option of a select as a choice in its list would. */
  async function choose(driver, selector, value) {
    await driver.executeScript(
      `const select = document.querySelector(arguments[0]);
       select.scrollIntoView({ block: 'center' });
       const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
       setter.call(select, arguments[1]);
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
      [selector, value],
    );
  }

  /** Clicks the enabled test button, scrolled into view. */
  async function testConnection(driver) {
    await clickWhenShown(
      driver,
      `const button = document.querySelector('.settings-ai-test button');
       if (!button || button.disabled) return null;
       button.scrollIntoView({ block: 'center' });
       return button;`,
    );
  }

  async function closeSettings(driver) {
    await pressKeys(driver, '\uE00C');
    await waitInPage(driver, `() => !document.querySelector('.settings-panel')`);
  }

  const stored = () => JSON.parse(readFileSync(settingsPath(app.home), 'utf8')).preferences;

  test("the switch adds and removes the editor's AI item", async () => {
    const { driver } = app;
    await select(driver, 9, 19);
    assert.ok(!(await openEditorMenu(driver)).includes('Process with AI…'));
    await pressKeys(driver, '\uE00C');
    await openAiPage(driver);
    await clickWhenShown(driver, control('Enable AI Assistant'));
    await eventually(() => stored().aiEnabled === 'on');
    await closeSettings(driver);
    assert.ok((await openEditorMenu(driver)).includes('Process with AI…'));
    await pressKeys(driver, '\uE00C');
  });

  test('a local model: lists and generates with no key and no authorization header', async () => {
    const { driver } = app;
    await openAiPage(driver);
    // Stored as ollama pointed at the fake server: one listing when shown.
    const listing = await provider.waitForRequest((r) => r.kind === 'models');
    assert.equal(listing.headers.authorization, undefined);
    assert.equal(
      await driver.executeScript(
        `return document.querySelector('.settings-content [aria-label="API Key"]');`,
        [],
      ),
      null,
    );
    await eventually(() =>
      driver.executeScript(
        `const s = document.querySelector('.ai-model-picker select');
         return !s.disabled && s.value === 'fake-chat';`,
        [],
      ),
    );
    await testConnection(driver);
    await waitInPage(
      driver,
      `() => document.querySelector('.settings-ai-test [role=status]')?.textContent === 'Connection successful'`,
    );
    const generation = provider.of('generate')[0];
    assert.equal(generation.headers.authorization, undefined);
    assert.match(JSON.stringify(generation.body), /Reply with OK only\./);
    await closeSettings(driver);
  });

  test('custom: empty endpoint, one listing per committed endpoint, key stored and sent, never in the page', async () => {
    const { driver } = app;
    provider.reset();
    await openAiPage(driver);
    await choose(driver, '.settings-content [aria-label="Model Provider"]', 'custom');
    await waitInPage(
      driver,
      `() => document.querySelector('.settings-content [aria-label="API Protocol"]')`,
    );
    await eventually(() => stored().aiProvider === 'custom' && stored().aiBaseUrl === '');
    const endpoint = Object.values(await driver.executeScript(control('Endpoint'), []))[0];
    assert.equal(await driver.getElementProperty(endpoint, 'value'), '');
    assert.equal(
      await driver.executeScript(
        `return [...document.querySelectorAll('.ai-model-picker button, .settings-ai-test button')].every((b) => b.disabled);`,
        [],
      ),
      true,
    );

    const key = 'sk-e2e-secret-4711';
    const keyField = Object.values(await driver.executeScript(control('API Key'), []))[0];
    await driver.elementSendKeys(keyField, key);
    await driver.elementSendKeys(endpoint, `${provider.url}/v1`);
    await eventually(() => stored().aiBaseUrl === `${provider.url}/v1`);
    // Nothing is listed for a half-typed endpoint, however long it rests.
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(provider.of('models').length, 0);
    await driver.elementSendKeys(endpoint, '\uE007');
    const listing = await provider.waitForRequest((r) => r.kind === 'models');
    assert.equal(listing.headers.authorization, `Bearer ${key}`);
    await eventually(() =>
      driver.executeScript(
        `return document.querySelector('.ai-model-picker select').options.length === 3;`,
        [],
      ),
    );
    assert.equal(provider.of('models').length, 1);
    assert.ok(
      !(await driver.executeScript(`return document.documentElement.outerHTML;`, [])).includes(key),
    );

    await clickWhenShown(
      driver,
      `return [...document.querySelectorAll('.settings-content .settings-text-btn')].find((b) => b.textContent === 'Save Key');`,
    );
    await waitInPage(
      driver,
      `() => document.querySelector('.settings-ai-test [role=status]')?.textContent === 'Key saved'`,
    );
    assert.deepEqual(await invoke(driver, 'has_ai_api_key', { provider: 'custom' }), { ok: true });
    assert.equal(await driver.getElementProperty(keyField, 'value'), '');
    assert.ok(
      !(await driver.executeScript(`return document.documentElement.outerHTML;`, [])).includes(key),
    );

    // Choose a model once the list is back, then test: the stored key goes out.
    await eventually(() =>
      driver.executeScript(
        `const s = document.querySelector('.ai-model-picker select');
         return !s.disabled && s.options.length === 3;`,
        [],
      ),
    );
    await choose(driver, '.ai-model-picker select', 'fake-reasoner');
    await eventually(() => stored().aiModel === 'fake-reasoner');
    await testConnection(driver);
    await waitInPage(
      driver,
      `() => document.querySelector('.settings-ai-test [role=status]')?.textContent === 'Connection successful'`,
    );
    const generation = provider.of('generate').at(-1);
    assert.equal(generation.headers.authorization, `Bearer ${key}`);
    assert.equal(generation.body.model, 'fake-reasoner');
    await closeSettings(driver);
  });
});

describe('a provider over HTTPS with a certificate the system does not trust', () => {
  // The certificate is made here, signed by an authority of this test's own
  // that no trust store holds.
  const work = mkdtempSync(join(tmpdir(), 'vorlane-ai-tls-'));
  let provider;
  let app;
  before(async () => {
    makeCertificates(work);
    provider = await startFakeProvider({
      tls: {
        key: readFileSync(join(work, 'server.key')),
        cert: readFileSync(join(work, 'server.pem')),
      },
    });
    app = await startWithDocument(provider);
  });
  after(async () => {
    await app?.close();
    await provider?.close();
    rmSync(work, { recursive: true, force: true });
  });

  test('is refused during the handshake, sent nothing, and the dialog says it could not reach it', async () => {
    const { driver } = app;
    await select(driver, 9, 19);
    await openAiDialog(driver);
    await dialogButton(driver, 'Generate');
    const state = await waitForDialog(driver, (s) => s.errorLine !== null);
    assert.equal(
      state.errorLine,
      'AI request failed: Could not reach the provider. Check the endpoint and network.',
    );
    assert.deepEqual(provider.requests, []);
    assert.ok(provider.refusedHandshakes > 0, 'the program never reached the server');
    await dialogButton(driver, 'Cancel');
  });
});
