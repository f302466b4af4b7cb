// Long texts between the page and the program, in pieces: with pieces of 8
// characters (VORLANE_BRIDGE_PIECE_LENGTH), documents whose piece edges fall
// between CR and LF, inside Chinese text, between the halves of an emoji
// and beside a lone surrogate are saved and read back byte for byte, and
// replies many pieces long reach the page whole.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome } from './harness.mjs';

const PIECE = 8;

// Calls a command from the page with `args` sent as JSON text, so that a
// lone surrogate reaches the page as one (WebDriver's own transport drops
// it); returns {ok} or {err}.
function invoke(driver, command, args) {
  return driver.executeAsyncScript(
    `const [command, json, done] = arguments;
     window.__VORLANE__.invoke(command, JSON.parse(json))
       .then((ok) => done({ ok }), (err) => done({ err: String(err) }));`,
    [command, JSON.stringify(args)],
  );
}

// `disk` is what the file must hold afterwards when it is not the text.
const texts = [
  { name: 'crlf', text: 'line one\r\nline two\r\n'.repeat(5), disk: null },
  { name: 'chinese', text: '中文的文字，'.repeat(9) + '\r\n', disk: null },
  { name: 'emoji', text: 'abcdefg😀hijklmn😀😀😀o\r\n'.repeat(4), disk: null },
  { name: 'quotes', text: '"\\"\\\\u0000\u2028\u2029\t'.repeat(6), disk: null },
  { name: 'marker', text: '\u0000vorlane-text:1', disk: null },
  {
    name: 'lone',
    text: 'abcdefg\ud800' + 'x'.repeat(9) + '\udfff',
    disk: 'abcdefg\ufffd' + 'x'.repeat(9) + '\ufffd',
  },
];

describe('long texts between page and program', () => {
  let app;
  let work;
  before(async () => {
    const home = makeHome();
    home.env.VORLANE_BRIDGE_PIECE_LENGTH = String(PIECE);
    work = join(home.home, 'work');
    mkdirSync(work, { recursive: true });
    app = await launch({ home, cwd: work });
  });
  after(async () => app?.close());

  test('a saved text is on disk byte for byte', async () => {
    for (const { name, text, disk } of texts) {
      for (const command of ['write_text_file', 'write_file']) {
        const path = join(work, `${name}-${command}.md`);
        const args = { path, content: text, encoding: { name: 'UTF-8', bom: false } };
        const reply = await invoke(app.driver, command, args);
        assert.equal(reply.err, undefined, `${name} ${command}: ${reply.err}`);
        assert.deepEqual(readFileSync(path), Buffer.from(disk ?? text, 'utf8'), name);
      }
    }
  });

  test('a document many pieces long is read whole, and compared whole when saved', async () => {
    for (const { name, text, disk } of texts) {
      if (disk !== null) continue;
      const path = join(work, `${name}-read.md`);
      writeFileSync(path, text);
      const read = await invoke(app.driver, 'read_text_file', { path });
      assert.equal(read.err, undefined, `${name}: ${read.err}`);
      assert.equal(read.ok.content, text, name);
      assert.equal((await invoke(app.driver, 'read_file', { path })).ok, text, name);
      // The text read is the expected content of the next save, both long.
      const saved = await invoke(app.driver, 'write_text_file', {
        path,
        content: text + 'more',
        encoding: read.ok.encoding,
        expectedContent: text,
      });
      assert.equal(saved.err, undefined, `${name}: ${saved.err}`);
      assert.equal(readFileSync(path, 'utf8'), text + 'more');
      const changed = await invoke(app.driver, 'write_text_file', {
        path,
        content: text,
        encoding: read.ok.encoding,
        expectedContent: text,
      });
      assert.deepEqual(changed, { err: 'file_changed' }, name);
    }
  });
});
