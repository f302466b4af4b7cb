// One table of back-end answers, run against the page tests' fake back end
// (web/platform/testing/fakeBackend.test.ts) and against the real program
// (e2e/backend-conformance.test.mjs), so the fake cannot drift from what
// the back end answers. Plain JavaScript, so both Vitest and Node run it.
//
// The steps run in order on one fixture folder; each sends a command with
// its arguments and expects its reply (`reply`) or its error string
// (`error`). In strings, "{root}" stands for the fixture folder. In an
// expected reply, "{identity:NAME}" is a file identity ("unix:DEV:HI:LO"):
// its first appearance records it, later ones must equal it, and
// "{new-identity:NAME}" must differ from the recorded one. In arguments,
// "{identity:NAME}" is the recorded value.

/** The fixture below the root: text files, binary files (byte lists) and folders (null). */
export const fixture = {
  'docs/a.md': 'alpha\n',
  'docs/B.md': 'beta\n',
  'docs/pic.png': [137, 80, 78, 71],
  'docs/sub': null,
};

const utf8 = { name: 'UTF-8', bom: false };
const missing = 'No such file or directory (os error 2)';

export const steps = [
  // Reading, and saving in place: the identity stays.
  {
    command: 'read_text_file',
    args: { path: '{root}/docs/a.md' },
    reply: { content: 'alpha\n', encoding: utf8, fileIdentity: '{identity:a}' },
  },
  { command: 'read_file', args: { path: '{root}/docs/a.md' }, reply: 'alpha\n' },
  { command: 'read_text_file', args: { path: '{root}/docs/none.md' }, error: 'file_not_found' },
  // A stamp is asked before reading; only its errors are fixed (a file just
  // written has none on a real disk, its times being too recent to vouch).
  { command: 'file_stamp', args: { path: '{root}/docs/none.md' }, error: 'file_not_found' },
  { command: 'file_stamp', args: { path: '{root}/docs/sub' }, error: 'not_a_regular_file' },
  { command: 'read_file', args: { path: '{root}/docs/none.md' }, error: 'file_not_found' },
  {
    command: 'write_text_file',
    args: {
      path: '{root}/docs/a.md',
      content: 'alpha 2\n',
      encoding: utf8,
      expectedContent: 'alpha\n',
    },
    reply: '{identity:a}',
  },
  {
    command: 'write_text_file',
    args: { path: '{root}/docs/a.md', content: 'x\n', encoding: utf8, expectedContent: 'alpha\n' },
    error: 'file_changed',
  },
  {
    command: 'write_text_file',
    args: { path: '{root}/docs/gone.md', content: 'x\n', encoding: utf8, expectedContent: '' },
    error: 'file_not_found',
  },
  // A new document: its folders are made; its encoding and mark are kept.
  {
    command: 'write_text_file',
    args: {
      path: '{root}/new/deeper/n.md',
      content: 'neu\n',
      encoding: { name: 'UTF-16LE', bom: true },
    },
    reply: '{identity:n}',
  },
  {
    command: 'read_text_file',
    args: { path: '{root}/new/deeper/n.md' },
    reply: {
      content: 'neu\n',
      encoding: { name: 'UTF-16LE', bom: true },
      fileIdentity: '{identity:n}',
    },
  },
  // write_file replaces the file: a new identity.
  { command: 'write_file', args: { path: '{root}/docs/a.md', content: 'replaced\n' }, reply: null },
  {
    command: 'read_text_file',
    args: { path: '{root}/docs/a.md' },
    reply: { content: 'replaced\n', encoding: utf8, fileIdentity: '{new-identity:a}' },
  },
  // Binary files are only ever created.
  {
    command: 'write_binary',
    args: { path: '{root}/docs/pic.png', data: [1] },
    error: 'file_exists',
  },
  {
    command: 'write_binary',
    args: { path: '{root}/docs/more/new.png', data: [1, 2] },
    reply: null,
  },
  // Listings: folders first, then by lower-cased name.
  {
    command: 'list_dir',
    args: { path: '{root}/docs' },
    reply: [
      { name: 'more', path: '{root}/docs/more', is_dir: true },
      { name: 'sub', path: '{root}/docs/sub', is_dir: true },
      { name: 'a.md', path: '{root}/docs/a.md', is_dir: false },
      { name: 'B.md', path: '{root}/docs/B.md', is_dir: false },
      { name: 'pic.png', path: '{root}/docs/pic.png', is_dir: false },
    ],
  },
  { command: 'list_dir', args: { path: '{root}/docs/none' }, error: missing },
  // A listing's head: its first entries and the folder's total.
  {
    command: 'list_dir_head',
    args: { path: '{root}/docs', count: 3 },
    reply: {
      entries: [
        { name: 'more', path: '{root}/docs/more', is_dir: true },
        { name: 'sub', path: '{root}/docs/sub', is_dir: true },
        { name: 'a.md', path: '{root}/docs/a.md', is_dir: false },
      ],
      total: 5,
    },
  },
  { command: 'list_dir_head', args: { path: '{root}/docs/none', count: 3 }, error: missing },
  { command: 'is_directory', args: { path: '{root}/docs/sub' }, reply: true },
  { command: 'is_directory', args: { path: '{root}/docs/a.md' }, reply: false },
  { command: 'is_directory', args: { path: '{root}/docs/none' }, error: missing },
  // New folders and files.
  {
    command: 'create_dir',
    args: { parentDir: '{root}/docs', name: 'sub' },
    error: 'directory_exists',
  },
  {
    command: 'create_dir',
    args: { parentDir: '{root}/docs/none', name: 'x' },
    error: 'parent_directory_missing',
  },
  {
    command: 'create_dir',
    args: { parentDir: '{root}/docs', name: 'a:b' },
    error: 'invalid_file_name',
  },
  { command: 'create_dir', args: { parentDir: '{root}/docs', name: 'made' }, reply: null },
  {
    command: 'create_file',
    args: { parentDir: '{root}/docs', name: 'a.md', content: '' },
    error: 'file_exists',
  },
  {
    command: 'create_file',
    args: { parentDir: '{root}/docs', name: 'c.md', content: 'gamma\n' },
    reply: null,
  },
  { command: 'read_file', args: { path: '{root}/docs/c.md' }, reply: 'gamma\n' },
  // Copies: a free numbered name, strict, overwrite; a missing source.
  {
    command: 'copy_file_to_dir',
    args: { src: '{root}/docs/a.md', destDir: '{root}/docs/sub' },
    reply: '{root}/docs/sub/a.md',
  },
  {
    command: 'copy_file_to_dir',
    args: { src: '{root}/docs/a.md', destDir: '{root}/docs/sub' },
    reply: '{root}/docs/sub/a (1).md',
  },
  {
    command: 'copy_file_to_dir_strict',
    args: { src: '{root}/docs/a.md', destDir: '{root}/docs/sub' },
    error: 'file_exists',
  },
  {
    command: 'copy_file_to_dir_overwrite',
    args: { src: '{root}/docs/c.md', destDir: '{root}/docs/sub' },
    reply: '{root}/docs/sub/c.md',
  },
  {
    command: 'copy_file_to_dir_overwrite',
    args: { src: '{root}/docs/c.md', destDir: '{root}/docs' },
    error: 'invalid_source_file',
  },
  {
    command: 'copy_file_to_dir',
    args: { src: '{root}/docs/none.md', destDir: '{root}/docs/sub' },
    error: missing,
  },
  {
    command: 'move_file_to_dir',
    args: { src: '{root}/docs/c.md', destDir: '{root}/docs/sub' },
    reply: '{root}/docs/sub/c (1).md',
  },
  { command: 'read_file', args: { path: '{root}/docs/c.md' }, error: 'file_not_found' },
  // Renames, and finding a renamed file by its identity.
  {
    command: 'read_text_file',
    args: { path: '{root}/docs/B.md' },
    reply: { content: 'beta\n', encoding: utf8, fileIdentity: '{identity:b}' },
  },
  {
    command: 'rename_path',
    args: { oldPath: '{root}/docs/B.md', newName: 'a.md' },
    error: 'file_exists',
  },
  { command: 'rename_path', args: { oldPath: '{root}/docs/B.md', newName: 'b2.md' }, reply: null },
  {
    command: 'find_renamed_file',
    args: { path: '{root}/docs/B.md', identity: '{identity:b}' },
    reply: '{root}/docs/b2.md',
  },
  {
    command: 'find_renamed_file',
    args: { path: '{root}/docs/a.md', identity: '{identity:b}' },
    reply: null,
  },
  {
    command: 'rename_path',
    args: { oldPath: '{root}/docs/none.md', newName: 'x.md' },
    error: missing,
  },
  // Removal.
  { command: 'remove_path', args: { path: '{root}/docs/sub' }, reply: null },
  { command: 'is_directory', args: { path: '{root}/docs/sub' }, error: missing },
  { command: 'remove_path', args: { path: '{root}/docs/sub' }, error: missing },
  // Watching answers null; an unknown name is refused.
  { command: 'watch_file', args: { paths: ['{root}/docs/a.md'] }, reply: null },
  { command: 'unwatch_file', args: {}, reply: null },
  { command: 'no_such_command', args: {}, error: 'Command no_such_command not found' },
  // Regular-expression search: the name first (line 1), then every line;
  // a pattern RE2 refuses is "invalid_regex".
  {
    command: 'search_regex',
    args: { name: 'ab.md', text: 'xb\n\nbb', query: 'b', filenameOnly: false },
    reply: [
      { line: 1, lineText: 'ab.md', matchStart: 1, matchEnd: 2 },
      { line: 1, lineText: 'xb', matchStart: 1, matchEnd: 2 },
      { line: 3, lineText: 'bb', matchStart: 0, matchEnd: 1 },
      { line: 3, lineText: 'bb', matchStart: 1, matchEnd: 2 },
    ],
  },
  {
    command: 'search_regex',
    args: { name: 'ab.md', text: 'b', query: 'b', filenameOnly: true },
    reply: [{ line: 1, lineText: 'ab.md', matchStart: 1, matchEnd: 2 }],
  },
  {
    command: 'search_regex',
    args: { name: 'x.md', text: 'ab', query: '(?<=a)b', filenameOnly: false },
    error: 'invalid_regex',
  },
];

const identityPattern = /^unix:[0-9a-f]+:[0-9a-f]+:[0-9a-f]+$/;

function substitute(value, root, identities) {
  if (typeof value === 'string') {
    return value
      .replaceAll('{root}', root)
      .replace(/^\{identity:(\w+)\}$/, (_all, name) => identities.get(name) ?? _all);
  }
  if (Array.isArray(value)) return value.map((item) => substitute(item, root, identities));
  if (value && typeof value === 'object') {
    return Object.fromEntries(
      Object.entries(value).map(([key, item]) => [key, substitute(item, root, identities)]),
    );
  }
  return value;
}

/** Compares `actual` with `expected`, recording identities; returns a mismatch text or null. */
function compare(actual, expected, root, identities, where) {
  if (typeof expected === 'string') {
    const token = /^\{(new-)?identity:(\w+)\}$/.exec(expected);
    if (token) {
      if (typeof actual !== 'string' || !identityPattern.test(actual)) {
        return `${where}: ${JSON.stringify(actual)} is no file identity`;
      }
      const [, isNew, name] = token;
      const known = identities.get(name);
      if (isNew) {
        if (actual === known) return `${where}: the identity stayed ${actual}`;
        identities.set(name, actual);
      } else if (known === undefined) identities.set(name, actual);
      else if (known !== actual) return `${where}: identity ${actual}, expected ${known}`;
      return null;
    }
    const text = expected.replaceAll('{root}', root);
    return actual === text
      ? null
      : `${where}: ${JSON.stringify(actual)}, expected ${JSON.stringify(text)}`;
  }
  if (Array.isArray(expected)) {
    if (!Array.isArray(actual) || actual.length !== expected.length) {
      return `${where}: ${JSON.stringify(actual)}, expected ${expected.length} items`;
    }
    for (let i = 0; i < expected.length; i += 1) {
      const mismatch = compare(actual[i], expected[i], root, identities, `${where}[${i}]`);
      if (mismatch) return mismatch;
    }
    return null;
  }
  if (expected && typeof expected === 'object') {
    if (!actual || typeof actual !== 'object') return `${where}: ${JSON.stringify(actual)}`;
    const keys = Object.keys(expected);
    const extra = Object.keys(actual).filter((key) => !keys.includes(key));
    if (extra.length > 0) return `${where}: unexpected members ${extra.join(', ')}`;
    for (const key of keys) {
      const mismatch = compare(actual[key], expected[key], root, identities, `${where}.${key}`);
      if (mismatch) return mismatch;
    }
    return null;
  }
  return Object.is(actual, expected)
    ? null
    : `${where}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`;
}

/**
 * Runs every step through `call(command, args)`, which resolves with
 * `{ ok: reply }` or `{ err: errorString }`, with the fixture already made
 * under `root`. Resolves with the mismatches, one text each (none: agreed).
 */
export async function runConformance(root, call) {
  const identities = new Map();
  const mismatches = [];
  for (const [index, step] of steps.entries()) {
    const where = `step ${index + 1} ${step.command}`;
    const answer = await call(step.command, substitute(step.args, root, identities));
    const mismatch =
      'error' in step
        ? 'err' in answer
          ? compare(answer.err, step.error, root, identities, `${where} error`)
          : `${where}: answered ${JSON.stringify(answer.ok)}, expected the error ${JSON.stringify(step.error)}`
        : 'ok' in answer
          ? compare(answer.ok, step.reply, root, identities, `${where} reply`)
          : `${where}: failed with ${JSON.stringify(answer.err)}`;
    if (mismatch) mismatches.push(mismatch);
  }
  return mismatches;
}
