// The page's folder rules that dependency-cruiser's rules cannot express,
// run by `npm run check:layers` after the rules in .dependency-cruiser.cjs,
// from the same configuration:
//
// - No cycle between folders (its rules follow modules, and two folders can
//   import each other through modules that never reach one another): each
//   folder is a node (a sub-folder is a folder of its own), each import
//   between folders an edge. Tests are left out: nothing imports a test, so
//   its imports cannot make the folders circular.
// - A sub-folder's door is its parent's business: a module enters
//   web/editor/preview/index.ts only from inside web/editor; from anywhere
//   else it goes through web/editor/index.ts. (The rules can only say "some
//   index.ts"; which one depends on where the importer sits.) The doors open
//   to every importer are listed in `openDoors`; lazily loaded modules (`lazyDoors`) and test support
//   stay open as in the rules. Tests obey this rule too.
//
// Usage: node tools/folderRules.mjs [directory]  (default: the current one,
// which holds web/ and .dependency-cruiser.cjs). Exits 1 on a breach.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = resolve(process.argv[2] ?? '.');
const depcruise = fileURLToPath(
  new URL('../node_modules/dependency-cruiser/bin/dependency-cruise.mjs', import.meta.url),
);

const run = spawnSync(
  process.execPath,
  [depcruise, 'web', '--config', '.dependency-cruiser.cjs', '--output-type', 'json'],
  { cwd: root, encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 },
);
if (!run.stdout) {
  process.stderr.write(run.stderr);
  process.exit(2);
}
const { modules } = JSON.parse(run.stdout);
const { lazyDoors } = require(resolve(root, '.dependency-cruiser.cjs'));

// Doors any module may enter directly: the sub-folders of web/base are
// what every feature uses (messages, settings, ui, markdown, drawing),
// web/workspace's are the layers the window composes (documentIo, session,
// tree, ...), and web/platform/testing is the one fake back end of every
// test.
const openDoors = [/^web\/base\/[^/]+$/, /^web\/workspace\/[^/]+$/, /^web\/platform\/testing$/];

const folderOf = (file) => file.slice(0, file.lastIndexOf('/'));

/** folder -> folder it imports -> one import that shows it ("from → to"). */
const edges = new Map();
for (const { source, dependencies } of modules) {
  if (!source.startsWith('web/') || /\.test\.tsx?$/.test(source)) continue;
  for (const { resolved } of dependencies) {
    const from = folderOf(source);
    const to = folderOf(resolved);
    if (!resolved.startsWith('web/') || from === to) continue;
    if (!edges.has(from)) edges.set(from, new Map());
    if (!edges.get(from).has(to)) edges.get(from).set(to, `${source} → ${resolved}`);
  }
}

// Tarjan's strongly connected components: every component of more than
// one folder is a cycle.
const index = new Map();
const low = new Map();
const stack = [];
const cycles = [];
let next = 0;
function visit(folder) {
  index.set(folder, next);
  low.set(folder, next++);
  stack.push(folder);
  for (const to of edges.get(folder)?.keys() ?? []) {
    if (!index.has(to)) {
      visit(to);
      low.set(folder, Math.min(low.get(folder), low.get(to)));
    } else if (stack.includes(to)) {
      low.set(folder, Math.min(low.get(folder), index.get(to)));
    }
  }
  if (low.get(folder) !== index.get(folder)) return;
  const component = [];
  let member;
  do {
    member = stack.pop();
    component.push(member);
  } while (member !== folder);
  if (component.length > 1) cycles.push(component.sort());
}
for (const folder of edges.keys()) if (!index.has(folder)) visit(folder);

for (const cycle of cycles) {
  console.log(`  error no-folder-cycle: ${cycle.join(', ')} import each other:`);
  for (const from of cycle)
    for (const [to, example] of edges.get(from) ?? [])
      if (cycle.includes(to)) console.log(`      ${from} → ${to}  (${example})`);
}
/** Whether `folder` is `ancestor` or lies inside it. */
const within = (folder, ancestor) => folder === ancestor || folder.startsWith(`${ancestor}/`);

const doorBreaches = [];
for (const { source, dependencies } of modules) {
  if (!source.startsWith('web/')) continue;
  const from = folderOf(source);
  for (const { resolved } of dependencies) {
    if (!/^web\/.+\/index\.tsx?$/.test(resolved)) continue;
    const door = folderOf(resolved);
    const parent = folderOf(door);
    if (within(from, door) || within(from, parent)) continue;
    if (openDoors.some((open) => open.test(door))) continue;
    if (lazyDoors.some((pattern) => new RegExp(pattern).test(resolved))) continue;
    doorBreaches.push(`${source} → ${resolved}`);
  }
}
for (const breach of doorBreaches)
  console.log(`  error enter-sub-folders-through-their-parent: ${breach}`);

if (cycles.length) console.log(`\nx ${cycles.length} cycle(s) between folders.`);
if (doorBreaches.length)
  console.log(
    `\nx ${doorBreaches.length} import(s) of a sub-folder's door from outside its parent.`,
  );
if (cycles.length || doorBreaches.length) process.exit(1);
console.log("✔ no cycle between folders, sub-folders entered through their parent's door");
