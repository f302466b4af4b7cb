// The command table's check on a copy of the tree: the tree as it is
// passes, and a command edited in one place only, or a generated file
// edited by hand, fails with a message that names what to mend.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const generator = join(repo, 'tools/commands/generate.mjs');

/** The tree's files the generator reads, copied as they are on disk. */
function copyTree() {
  const copy = mkdtempSync(join(tmpdir(), 'vorlane-command-table-'));
  const listed = execFileSync(
    'git',
    ['ls-files', '--cached', '--others', '--exclude-standard', 'src', 'tests', 'web', 'docs'],
    { cwd: repo, encoding: 'utf8' },
  );
  for (const path of [...listed.split('\n'), 'tools/commands/commands.json', '.prettierrc.json']) {
    if (path === '' || !existsSync(join(repo, path)) || path.startsWith('tests/documents/data/'))
      continue;
    cpSync(join(repo, path), join(copy, path));
  }
  return copy;
}

/**
 * The check on `root`: its exit status and what it wrote to stderr. It runs
 * beside the test, never in its place: a synchronous child holds the test
 * worker's event loop, and on a loaded machine this file's checks together
 * come near the runner's minute for answering the worker's messages.
 */
const check = (root) =>
  new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [generator, '--check', '--root', root], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    child.stderr.setEncoding('utf8').on('data', (chunk) => (stderr += chunk));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, stderr }));
  });

/** A change of one file: its new text from the old one (null: the file is new). */
const table = (edit) => (text) => {
  const data = JSON.parse(text);
  edit(data);
  return JSON.stringify(data, null, 2);
};
const row = (data, name) => data.commands.find((c) => c.name === name);

const cases = [
  [
    'a body without a row',
    'src/watch/watch_commands.cc',
    (text) =>
      `${text}\nnamespace vorlane::commands {\nReply watch_everything(CommandContext&, const Args&) { return Json(nullptr); }\n}\n`,
    'watch_everything: a body in src/watch/watch_commands.cc without a row in the table',
  ],
  [
    'a row without a body',
    'tools/commands/commands.json',
    table((data) => data.commands.push({ ...row(data, 'unwatch_dir'), name: 'unwatch_all' })),
    'unwatch_all: no body `Reply unwatch_all(CommandContext&, ...)` in src/watch/watch_commands.cc',
  ],
  [
    'a platform command registered without a row',
    'src/shell/plugins/app_plugin.cc',
    (text) =>
      text.replace('{{"version", &version}}', '{{"version", &version}, {"name", &version}}'),
    'plugin:app|name: registered by the shell without a row in the table',
  ],
  [
    'a row of a platform command the shell does not register',
    'src/shell/plugins/event_plugin.cc',
    (text) => text.replace(', {"unlisten", &unlisten}', ''),
    'plugin:event|unlisten: the shell registers no such command',
  ],
  [
    'the fake back end answering a command that does not exist',
    'web/platform/testing/fakeBackend.ts',
    (text) => text.replace("case 'unwatch_dir':", "case 'unwatch_dir':\n      case 'unwatch_all':"),
    'web/platform/testing/fakeBackend.ts answers unwatch_all, which is no command',
  ],
  [
    'the fake back end missing a command',
    'web/platform/testing/fakeBackend.ts',
    (text) => text.replace("      case 'unwatch_dir':\n", ''),
    'unwatch_dir: the fake back end does not answer it',
  ],
  [
    'a test that does not exist',
    'tools/commands/commands.json',
    table((data) => (row(data, 'watch_dirs').test = 'tests/watch/watching_test.cc')),
    'watch_dirs: the test tests/watch/watching_test.cc does not exist',
  ],
  [
    'a test that never calls its command',
    'tools/commands/commands.json',
    table((data) => (row(data, 'cancel_ai_request').test = 'tests/ai/ai_models_test.cc')),
    'cancel_ai_request: the test tests/ai/ai_models_test.cc never calls it',
  ],
  [
    'an error code the back end never writes',
    'tools/commands/commands.json',
    table((data) => row(data, 'remove_path').errors.push('path_vanished')),
    'remove_path: the error code path_vanished appears nowhere in src/',
  ],
  [
    'the documentation table edited by hand',
    'docs/commands.md',
    (text) => text.replace('| `list_dir` | synchronous |', '| `list_dir` | sync |'),
    'docs/commands.md is stale',
  ],
  [
    'a generated file edited by hand',
    'web/platform/commandMap.generated.ts',
    (text) => text.replace("  'list_dir',\n", ''),
    'web/platform/commandMap.generated.ts is stale',
  ],
  [
    'a generated wrapper written by hand too',
    'web/platform/commands.ts',
    (text) => `${text}\nexport function listDir() {}\n`,
    'list_dir: listDir is generated; remove it from web/platform/commands.ts',
  ],
];

describe("the command table's check", () => {
  let root;
  beforeAll(() => {
    root = copyTree();
  }, 120_000);
  afterAll(() => rmSync(root, { recursive: true, force: true }));

  it('passes on the tree as it is', async () => {
    const result = await check(root);
    expect(result.stderr).toBe('');
    expect(result.status).toBe(0);
  }, 60_000);

  it.each(cases)(
    'fails on %s',
    async (_name, path, change, message) => {
      const file = join(root, path);
      const before = existsSync(file) ? readFileSync(file, 'utf8') : null;
      const after = change(before ?? '');
      expect(after).not.toBe(before);
      writeFileSync(file, after);
      try {
        const result = await check(root);
        expect(result.status).toBe(1);
        expect(result.stderr).toContain(message);
      } finally {
        if (before === null) rmSync(file);
        else writeFileSync(file, before);
      }
    },
    60_000,
  );
});

describe("the command table's page callers", () => {
  let root;
  beforeAll(() => {
    root = copyTree();
  }, 120_000);
  afterAll(() => rmSync(root, { recursive: true, force: true }));

  const callersOf = (name) => {
    const doc = readFileSync(join(root, 'docs/commands.md'), 'utf8');
    const row = doc.split('\n').find((line) => line.startsWith(`| \`${name}\` |`));
    return row.split(/(?<!\\)\|/)[9].trim();
  };
  const generate = () =>
    new Promise((resolve, reject) => {
      const child = spawn(process.execPath, [generator, '--root', root], { stdio: 'ignore' });
      child.on('error', reject);
      child.on('close', resolve);
    });

  it('does not fail the check when a call moves, and is written again by the generator', async () => {
    const forget = join(root, 'web/workspace/tree/forgetFolder.ts');
    writeFileSync(
      forget,
      "import { removePath as remove } from '../../platform';\nexport const forget = (p: string) => remove(p);\n",
    );
    const result = await check(root);
    expect(result.stderr).toBe('');
    expect(result.status).toBe(0);
    await generate();
    expect(callersOf('remove_path')).toContain('tree/{forgetFolder,treeCommands}.ts');
  }, 120_000);

  it('names only modules that import the wrapper from the platform and use it', async () => {
    writeFileSync(
      join(root, 'web/shell/mentions.ts'),
      "// moveFileToDir is named here only\nexport const label = 'moveFileToDir';\n",
    );
    writeFileSync(
      join(root, 'web/shell/importsOnly.ts'),
      "import { moveFileToDir } from '../platform';\nexport {};\n",
    );
    await generate();
    expect(callersOf('move_file_to_dir')).toBe('–');
  }, 120_000);
});
