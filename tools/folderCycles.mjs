// Cycles between the page's folders, which dependency-cruiser's rules cannot
// express (they follow modules, and two folders can import each other
// through modules that never reach one another). Run by `npm run
// check:layers` after the rules in .dependency-cruiser.cjs, from the same
// configuration: each folder is a node (a sub-folder is a folder of its
// own), each import between folders an edge. Tests are left out: nothing
// imports a test, so its imports cannot make the folders circular (they
// still obey the door rules).
//
// Usage: node tools/folderCycles.mjs [directory]  (default: the current
// one, which holds web/ and .dependency-cruiser.cjs). Exits 1 on a cycle.
import { spawnSync } from 'node:child_process';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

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
if (cycles.length) {
  console.log(`\nx ${cycles.length} cycle(s) between folders.`);
  process.exit(1);
}
console.log('✔ no cycle between folders');
