// Fuzzes the command bridge from the page: for every command, a few hundred
// calls with random argument shapes (wrong types, nulls, deep nesting,
// strings up to and past the bridge's size limit, lone surrogates) through
// window.__VORLANE__.invoke in the real program. The run fails when the
// program dies, when a call is never answered, or when an error text echoes
// a whole argument back.
//
// The seed is fixed, so a failure repeats. The bridge's size limit is
// lowered for this launch (VORLANE_BRIDGE_MESSAGE_LIMIT), so messages and
// replies on both sides of the limit cost megabytes, not gigabytes.
//
// Every path the calls use lies in the launch's own temporary home: path
// arguments are generated inside its work folder, every other random string
// is free of "/" and is never "." or "..", and the program runs with the
// work folder as its working directory, so a relative name lands there too.
//
// Not fuzzed, because one well-formed call would leave the test or the
// machine: plugin:window|close and destroy (end the main window and so the
// run), plugin:opener|open_url and reveal_item_in_dir (start the desktop's
// browser or file manager), open_visual_preview (opens a window per call),
// set_ai_api_key (storing a key may raise the keyring's password prompt,
// which waits for a person), plugin:process|restart (starts the program
// again in place of the one under test).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  closeSync,
  existsSync,
  ftruncateSync,
  mkdirSync,
  openSync,
  readFileSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome, invoke, scaled } from './harness.mjs';

// VORLANE_FUZZ_SEED explores other inputs while debugging; the suite uses
// the fixed one.
const SEED = Number(process.env.VORLANE_FUZZ_SEED ?? 0x5eed);
const CALLS_PER_COMMAND = Number(process.env.VORLANE_FUZZ_CALLS ?? 200);
// The bridge's size limit for this launch, in characters.
const MESSAGE_LIMIT = Number(process.env.VORLANE_FUZZ_MESSAGE_LIMIT ?? 4 * 1024 * 1024);
// An error text quotes at most 100 characters of an argument; with the
// command's own words around it no error comes near this.
const MAX_ERROR_LENGTH = 1000;

// Argument kinds per command: a well-typed value of the kind is sent about
// half of the time, a random shape otherwise.
const PROGRAM_COMMANDS = {
  list_dir: { path: 'dir' },
  read_file: { path: 'readPath' },
  write_file: { path: 'path', content: 'text' },
  write_binary: { path: 'path', data: 'bytes' },
  read_text_file: { path: 'readPath' },
  write_text_file: {
    path: 'path',
    content: 'text',
    encoding: 'encoding',
    expectedContent: 'text',
  },
  find_renamed_file: { path: 'path', identity: 'text' },
  is_directory: { path: 'readPath' },
  create_dir: { parentDir: 'dir', name: 'name' },
  create_file: { parentDir: 'dir', name: 'name', content: 'text' },
  rename_path: { oldPath: 'path', newName: 'name' },
  remove_path: { path: 'path' },
  copy_file_to_dir: { src: 'readPath', destDir: 'dir' },
  move_file_to_dir: { src: 'path', destDir: 'dir' },
  copy_file_to_dir_strict: { src: 'readPath', destDir: 'dir' },
  copy_file_to_dir_overwrite: { src: 'readPath', destDir: 'dir' },
  search_regex: { name: 'text', text: 'text', query: 'text', filenameOnly: 'bool' },
  search_workspace: {
    roots: 'dirs',
    recent: 'paths',
    query: 'text',
    filenameOnly: 'bool',
    useRegex: 'bool',
    searchId: 'text',
    onMatches: 'channel',
  },
  cancel_workspace_search: { searchId: 'text' },
  watch_file: { paths: 'paths' },
  unwatch_file: {},
  watch_dirs: { paths: 'dirs' },
  unwatch_dir: {},
  load_session_backup: {},
  save_session_backup: { snapshot: 'any' },
  get_startup_file: {},
  load_app_settings: {},
  save_app_settings: { settings: 'any' },
  supports_in_app_update: {},
  configure_markdown_default_app: {},
  get_visual_preview: {},
  has_ai_api_key: { provider: 'text' },
  list_ai_models: { request: 'aiModels' },
  generate_ai_text: { request: 'aiGenerate', requestId: 'text', onDelta: 'channel' },
  cancel_ai_request: { requestId: 'text' },
  export_pdf: { path: 'pdfPath', html: 'text' },
};

const PLATFORM_COMMANDS = {
  'plugin:window|minimize': {},
  'plugin:window|toggle_maximize': {},
  'plugin:window|internal_toggle_maximize': {},
  'plugin:window|is_maximized': {},
  'plugin:window|is_fullscreen': {},
  'plugin:window|set_fullscreen': { value: 'bool' },
  'plugin:window|set_title': { value: 'text' },
  'plugin:window|start_dragging': {},
  'plugin:window|scale_factor': {},
  'plugin:app|version': {},
  'plugin:os|platform': {},
  'plugin:os|locale': {},
  'plugin:os|arch': {},
  'plugin:os|version': {},
  'plugin:os|family': {},
  'plugin:os|os_type': {},
  'plugin:os|exe_extension': {},
  'plugin:dialog|open': { options: 'dialogOptions' },
  'plugin:dialog|save': { options: 'dialogOptions' },
  'plugin:dialog|message': { message: 'text', title: 'text', kind: 'text', okLabel: 'text' },
  'plugin:clipboard-manager|read_text': {},
  'plugin:clipboard-manager|write_text': { text: 'text' },
  'plugin:clipboard-manager|read_image': {},
  'plugin:event|listen': { event: 'text' },
  'plugin:event|unlisten': { event: 'text' },
  'plugin:updater|check': {},
  'plugin:updater|schedule_checks': { firstDelay: 'any', interval: 'any', timeout: 'any' },
  'plugin:autostart|enable': {},
  'plugin:nothing|here': {},
  // A random command name on each call: the not-found text must not echo
  // a name of megabytes.
  '*random*': {},
};

// Fewer calls where each well-formed one costs real work (a print).
const CALLS = { export_pdf: 24 };

// Runs in the page: makes `count` calls of `command` and reports how they
// were answered. Everything random comes from the seeded generator, so a
// run repeats exactly.
function fuzzInPage(command, kinds, count, seed, work, specials, limit, maxErrorLength, done) {
  let state = seed >>> 0;
  const random = () => {
    // mulberry32
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n) => Math.floor(random() * n);
  const pick = (list) => list[below(list.length)];
  const { Channel } = window.__VORLANE__;

  // Characters of random strings: never "/", so no random string names a
  // place outside the work folder.
  const pieces = [
    'a',
    'b',
    'z',
    'Q',
    '0',
    '9',
    ' ',
    '.',
    '-',
    '_',
    '*',
    '(',
    '[',
    '\\',
    '"',
    "'",
    '\n',
    '\r',
    '\t',
    '\0',
    '\u0001',
    '\u007f',
    'é',
    'ß',
    '中',
    '文',
    '😀',
    '\u2028',
    '\u2029',
    '\ufeff',
    '\ud800',
    '\udfff',
    '\udbff\udfff',
    '$',
    '^',
    '+',
    '?',
    '{',
    '}',
    '|',
    '#',
    '%',
    '~',
  ];
  const smallString = () => {
    let text = '';
    const length = below(24);
    for (let i = 0; i < length; i += 1) text += pick(pieces);
    return text === '.' || text === '..' ? 'dot' : text;
  };
  const loneSurrogateString = () =>
    'lone ' + pick(['\ud800', '\udc00', '\udbff', '\udfff']) + ' end' + pick(['', '\ud83d']);
  // Sizes around the limit: the message carries the string escaped, so NUL
  // characters count six times.
  const bigString = () => {
    const size = pick([
      limit >> 4,
      limit >> 1,
      limit - 4096,
      limit + 4096,
      Math.floor(limit / 6) - 1024,
      Math.floor(limit / 6) + 1024,
      below(limit),
    ]);
    const unit = size % 2 === 0 ? 'ab' : 'a\0';
    const perUnit = unit === 'ab' ? 2 : 7;
    return unit.repeat(Math.max(1, Math.floor(size / perUnit))) + pick(['', '\ud800', '中']);
  };
  const names = ['a.md', 'b.txt', 'sub', 'sub/c.md', 'new.md', 'x y.md', '中文.md'];
  const path = () => (below(8) === 0 ? work : `${work}/${pick(names)}`);
  const dir = () => (below(3) === 0 ? work : `${work}/sub`);
  const deep = () => {
    let value = below(2) ? [] : {};
    const depth = 100 + below(200);
    for (let i = 0; i < depth; i += 1) value = below(2) ? [value] : { k: value };
    return value;
  };

  const anyValue = (level = 0) => {
    const r = random();
    if (r < 0.1) return null;
    if (r < 0.17) return random() < 0.5;
    if (r < 0.27) return pick([0, -1, 1.5, 2 ** 32, 2 ** 53 + 2, -(2 ** 63), 1e308, 4294967296]);
    if (r < 0.5) return smallString();
    if (r < 0.58 && level < 4) return Array.from({ length: below(5) }, () => anyValue(level + 1));
    if (r < 0.66 && level < 4) {
      const object = {};
      for (let i = below(5); i > 0; i -= 1) object[smallString()] = anyValue(level + 1);
      return object;
    }
    if (r < 0.72) return deep();
    if (r < 0.77) return new Channel();
    if (r < 0.85) return loneSurrogateString();
    if (r < 0.88) return bigString();
    return smallString();
  };

  const wellTyped = {
    dir,
    path,
    readPath: () => (below(2) ? pick(specials) : path()),
    pdfPath: () => `${work}/out-${below(4)}.pdf`,
    name: smallString,
    text: () => {
      const r = random();
      if (r < 0.1) return bigString();
      if (r < 0.2) return loneSurrogateString();
      return smallString();
    },
    bool: () => random() < 0.5,
    bytes: () => Array.from({ length: below(40) }, () => below(300) - 20),
    paths: () => Array.from({ length: below(4) }, () => (below(2) ? path() : pick(specials))),
    dirs: () => Array.from({ length: below(3) }, dir),
    any: anyValue,
    channel: () => new Channel(),
    encoding: () =>
      below(2)
        ? {
            name: pick(['UTF-8', 'UTF-16LE', 'GBK', 'windows-1252', smallString()]),
            bom: random() < 0.5,
          }
        : [pick(['UTF-8', 'Big5']), random() < 0.5],
    aiModels: () => ({
      provider: pick(['openai', 'anthropic', smallString()]),
      protocol: pick(['openai', 'anthropic', smallString()]),
      // A closed port on this machine: nothing leaves it.
      baseUrl: pick(['http://127.0.0.1:9/v1', smallString()]),
      apiKey: pick([null, smallString()]),
      requiresKey: false,
    }),
    aiGenerate: () => ({
      provider: pick(['openai', smallString()]),
      protocol: pick(['openai', 'anthropic', smallString()]),
      baseUrl: pick(['http://127.0.0.1:9/v1', smallString()]),
      model: smallString(),
      instruction: smallString(),
      content: below(4) ? smallString() : bigString(),
      temperature: pick([null, 0.5, 9, 'x']),
      maxTokens: pick([null, 10, -1]),
      requiresKey: false,
    }),
    dialogOptions: () => ({
      title: smallString(),
      defaultPath: path(),
      filters: [{ name: smallString(), extensions: ['md', smallString()] }],
      multiple: random() < 0.5,
      directory: random() < 0.5,
    }),
  };

  const makeArgs = () => {
    const r = random();
    if (r < 0.04) return pick([null, [], smallString(), 5, [anyValue()]]);
    const args = {};
    for (const [key, kind] of Object.entries(kinds)) {
      const roll = random();
      if (roll < 0.08) continue; // missing
      args[key] = roll < 0.55 ? wellTyped[kind]() : anyValue();
    }
    if (random() < 0.2) args[smallString()] = anyValue();
    return args;
  };

  const commandName = () =>
    command !== '*random*' ? command : below(10) ? smallString() : 'plugin:' + bigString();

  const report = { calls: count, answered: 0, unanswered: [], longErrors: [], rejected: 0 };
  const pending = new Map();
  let issued = 0;
  let lastIssue = Date.now();
  let finished = false;
  const finish = () => {
    if (finished) return;
    finished = true;
    clearInterval(watchdog);
    done(report);
  };
  const describe = (name, args) => {
    try {
      const text = JSON.stringify(args) ?? String(args);
      return `${name.slice(0, 60)} ${text.slice(0, 200)} (${text.length} chars)`;
    } catch (error) {
      return `${name.slice(0, 60)} (unprintable: ${error})`;
    }
  };
  const next = () => {
    if (issued >= count) {
      if (report.answered === count) finish();
      return;
    }
    const index = issued;
    issued += 1;
    lastIssue = Date.now();
    const name = commandName();
    const args = makeArgs();
    const label = describe(name, args);
    let answered = false;
    const settle = (error) => {
      if (answered) return;
      answered = true;
      report.answered += 1;
      pending.delete(index);
      if (error !== undefined) {
        report.rejected += 1;
        const text = String(error);
        if (text.length > maxErrorLength && report.longErrors.length < 5)
          report.longErrors.push(`${label}: ${text.slice(0, 300)}… (${text.length} chars)`);
      }
      next();
    };
    pending.set(index, label);
    let call;
    try {
      call = window.__VORLANE__.invoke(name, args);
    } catch (error) {
      settle(`invoke threw: ${error}`);
      return;
    }
    call.then(
      () => settle(undefined),
      (error) => settle(error),
    );
  };
  // Calls still open this long after the last one was made were never
  // answered.
  const watchdog = setInterval(() => {
    if (issued === count && Date.now() - lastIssue > scaled(20_000)) {
      report.unanswered = Array.from(pending.values());
      finish();
    }
  }, 500);
  // A few calls in flight at once, as the page makes them.
  for (let i = 0; i < 8; i += 1) next();
}

describe('the command bridge under random arguments', () => {
  let app;
  let work;
  let specials;
  before(async () => {
    const home = makeHome();
    home.env.VORLANE_BRIDGE_MESSAGE_LIMIT = String(MESSAGE_LIMIT);
    // Each PDF export gives up quickly; the fuzz only needs the answers.
    home.env.VORLANE_PDF_EXPORT_TIMEOUT_MS = '3000';
    work = join(home.home, 'work');
    mkdirSync(join(work, 'sub'), { recursive: true });
    writeFileSync(join(work, 'a.md'), '# A\n');
    writeFileSync(join(work, 'b.txt'), 'b\n');
    writeFileSync(join(work, 'sub', 'c.md'), 'c\n');
    // Files no call may read whole: a FIFO without a writer, a link to a
    // device, a sparse file past the document limit, and NUL bytes whose
    // reply is six times their size.
    execFileSync('mkfifo', [join(work, 'fifo')]);
    symlinkSync('/dev/zero', join(work, 'zero-link'));
    const huge = openSync(join(work, 'huge.md'), 'w');
    ftruncateSync(huge, 300 * 1024 * 1024);
    closeSync(huge);
    const nul = openSync(join(work, 'nul.md'), 'w');
    ftruncateSync(nul, Math.ceil(MESSAGE_LIMIT / 5));
    closeSync(nul);
    specials = ['fifo', 'zero-link', 'huge.md', 'nul.md'].map((name) => join(work, name));
    specials.push('/dev/zero', '/dev/null', work);
    // VORLANE_FUZZ_PLAIN_FILES=1 leaves the special files out (for a build
    // that would still read them whole).
    if (process.env.VORLANE_FUZZ_PLAIN_FILES === '1') specials = [join(work, 'a.md'), work];
    app = await launch({ home, cwd: work });
    await app.driver.setTimeouts(undefined, undefined, scaled(240_000));
  });
  after(async () => app?.close());

  // The rules the fuzz relies on, checked exactly before it starts.
  test('special files and a file past the document limit are refused unread', async () => {
    const cases = [
      ['fifo', 'not_a_regular_file'],
      ['zero-link', 'not_a_regular_file'],
      ['huge.md', 'file_too_large'],
    ];
    for (const [name, error] of cases)
      for (const command of ['read_text_file', 'read_file'])
        assert.deepEqual(await invoke(app.driver, command, { path: join(work, name) }), {
          err: error,
        });
    assert.deepEqual(await invoke(app.driver, 'read_file', { path: '/dev/zero' }), {
      err: 'not_a_regular_file',
    });
  });

  test('a message over the limit is refused, one just under it is carried', async () => {
    const over = await app.driver.executeAsyncScript(
      `const [path, size, done] = arguments;
       window.__VORLANE__.invoke('write_file', { path, content: 'a'.repeat(size) })
         .then((ok) => done({ ok }), (err) => done({ err: String(err) }));`,
      [join(work, 'over.md'), MESSAGE_LIMIT],
    );
    assert.match(
      over.err,
      new RegExp(`^invalid message: \\d+ characters, more than the limit of ${MESSAGE_LIMIT}$`),
    );
    assert.equal(existsSync(join(work, 'over.md')), false);

    const under = await app.driver.executeAsyncScript(
      `const [path, size, done] = arguments;
       window.__VORLANE__.invoke('write_file', { path, content: 'a'.repeat(size) })
         .then((ok) => done({ ok }), (err) => done({ err: String(err) }));`,
      [join(work, 'under.md'), MESSAGE_LIMIT - 1024],
    );
    assert.deepEqual(under, { ok: null });
    assert.equal(statSync(join(work, 'under.md')).size, MESSAGE_LIMIT - 1024);
  });

  test('a reply too long for the page answers an error', async () => {
    // Each NUL byte is six characters in the reply.
    const reply = await invoke(app.driver, 'read_file', { path: join(work, 'nul.md') });
    assert.match(
      reply.err,
      /^the reply is too large for the page \(\d+ bytes; the limit is \d+\)$/,
    );
  });

  test('a document holding a lone surrogate is saved with U+FFFD in its place', async () => {
    const path = join(work, 'cut-emoji.md');
    const reply = await app.driver.executeAsyncScript(
      `const [path, done] = arguments;
       window.__VORLANE__.invoke('write_text_file', {
         path, content: 'cut ' + String.fromCharCode(0xd83d) + ' here',
         encoding: { name: 'UTF-8', bom: false } })
         .then((ok) => done({ ok }), (err) => done({ err: String(err) }));`,
      [path],
    );
    assert.equal(typeof reply.ok, 'string', JSON.stringify(reply));
    assert.equal(readFileSync(path, 'utf8'), 'cut \ufffd here');
  });

  test('an argument error quotes at most 100 characters of the value', async () => {
    const reply = await invoke(app.driver, 'watch_file', { paths: 'p'.repeat(1_000_000) });
    assert.equal(
      reply.err,
      'invalid args `paths` for command `watch_file`: invalid type: string "' +
        'p'.repeat(100) +
        '…", expected a sequence',
    );
  });

  // VORLANE_FUZZ_ONLY=a,b narrows a run to some commands while debugging.
  const only = process.env.VORLANE_FUZZ_ONLY?.split(',');
  const commands = Object.fromEntries(
    Object.entries({ ...PROGRAM_COMMANDS, ...PLATFORM_COMMANDS }).filter(
      ([name]) => !only || only.includes(name),
    ),
  );
  let seed = SEED;
  for (const [command, kinds] of Object.entries(commands)) {
    const callSeed = seed++;
    test(`${command}: every call is answered, no error echoes an argument`, async (t) => {
      const count = CALLS[command] ?? CALLS_PER_COMMAND;
      const started = Date.now();
      const report = await app.driver.executeAsyncScript(
        `return (${fuzzInPage.toString()})(...arguments);`,
        [command, kinds, count, callSeed, work, specials, MESSAGE_LIMIT, MAX_ERROR_LENGTH],
      );
      t.diagnostic(
        `${report.answered}/${report.calls} answered (${report.rejected} errors) in ${Date.now() - started} ms`,
      );
      assert.deepEqual(report.unanswered, [], 'calls never answered');
      assert.deepEqual(report.longErrors, [], `error texts longer than ${MAX_ERROR_LENGTH}`);
      assert.equal(report.answered, report.calls);
    });
  }

  test('the program is still up and answers after the whole run', async () => {
    assert.deepEqual(await invoke(app.driver, 'plugin:app|version'), { ok: '0.2.22' });
  });
});
