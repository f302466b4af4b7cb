// The back end's layers, checked by `npm run check:layers`: each module of
// src/ (and config/) may include the headers of the modules listed for it
// below and nothing else; a module missing from the table fails too, so a
// new one states its place here.
//
// The order, from the bottom: base (no other module); config (the fixed
// configuration); core (the dispatcher and the interfaces the command
// modules are given: application state, shell host, runtime, argument
// decoding); the command modules, which use base and core's interfaces;
// the shell on top, which composes them all. Among the command modules a
// few lean on another one, each for a stated reason, in one direction only.
//
// Usage: node tools/nativeLayers.mjs [directory]  (default: the current
// one, which holds src/ and config/). Exits 1 on a breach.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

const commandModule = ['base', 'core'];

/** module → the modules whose headers it may include, with the reason of each extra one. */
export const allowedIncludes = {
  base: [],
  config: ['base'],
  core: ['base', 'config'],
  documents: commandModule,
  watch: commandModule,
  ai: commandModule,
  export: commandModule,
  visual_preview: commandModule,
  app: commandModule,
  update: ['base'],
  // Searching reads files as opening them does (encoding detection, listing).
  search: [...commandModule, 'documents'],
  // The installer's facts are a setting the page reads.
  settings: [...commandModule, 'update'],
  // The session file is a JSON file as settings are, and its texts are read
  // and stamped as documents are.
  session: [...commandModule, 'documents', 'settings'],
  shell: null, // the top: any module
};

/** The breaches under `root`, as "file: includes module/header". */
export function nativeLayerBreaches(root) {
  const breaches = [];
  const sources = [];
  const walk = (dir) => {
    for (const entry of readdirSync(join(root, dir), { withFileTypes: true })) {
      const path = `${dir}/${entry.name}`;
      if (entry.isDirectory()) walk(path);
      else if (/\.(cc|h|inc)$/.test(entry.name)) sources.push(path);
    }
  };
  for (const top of ['src', 'config']) if (existsSync(join(root, top))) walk(top);
  for (const path of sources) {
    const module = path.startsWith('config/') ? 'config' : path.split('/')[1];
    if (!(module in allowedIncludes)) {
      breaches.push(`${path}: module "${module}" has no place in tools/nativeLayers.mjs`);
      continue;
    }
    const allowed = allowedIncludes[module];
    if (allowed === null) continue;
    const text = readFileSync(join(root, path), 'utf8');
    for (const [, header, target] of text.matchAll(/^#include "(([a-z_]+)\/[^"]+)"/gm)) {
      if (target === module || allowed.includes(target)) continue;
      if (!(target in allowedIncludes)) continue; // a header beside it, not a module
      breaches.push(`${path}: includes ${header}`);
    }
  }
  return breaches;
}

if (resolve(process.argv[1] ?? '') === resolve(new URL(import.meta.url).pathname)) {
  const root = resolve(process.argv[2] ?? '.');
  const breaches = nativeLayerBreaches(root);
  for (const breach of breaches) console.log(`  error native-layers: ${breach}`);
  if (breaches.length) {
    console.log(`\nx ${breaches.length} include(s) across the back end's layers.`);
    process.exit(1);
  }
  console.log(
    `✔ the back end's modules include only the layers below them (${relative(process.cwd(), root) || '.'})`,
  );
}
