// What the page's script heap holds: starts the program on the welcome page
// or with a generated document, lets it idle, takes a heap snapshot of the
// page through WebKit's remote inspector (the program turns the page's
// developer extras on under VORLANE_INSPECTOR=1 with automation, and WebKit
// serves the inspector on the loopback port named by
// WEBKIT_INSPECTOR_HTTP_SERVER) and prints what is live after the
// snapshot's full collection: the size by kind of cell, the strings by what
// holds them, and the largest cells with a path from a root to each.
//
// Strings: a slice of a string is a view into the one it was cut from, and
// the engine charges each view a share of that string's characters, so a
// document split into lines or headings shows as many small strings whose
// shares add up to the document (one copy), while a string charged the
// whole document's size on its own is a copy of it nothing else shares.
// Not in `make bench`; the figures are those of one run.
//
//   dbus-run-session -- node bench/heap_snapshot.mjs [welcome|10k|1m|5m] [settle-seconds]
//       [--save FILE] [--top N]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from 'ws';
import { withDisplay } from './display.mjs';
import { documentState, option, positionalArguments } from './arguments.mjs';
import { launchProgram, loadGenerator } from './launch.mjs';

const positional = positionalArguments();
const { state, size: documentSize } = documentState(positional[0]);
const settleMs = Number(positional[1] ?? 35) * 1000;
const saveTo = option('save');
const top = Number(option('top', 12));

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/**
 * The page's heap snapshot (JavaScriptCore's JSON) from the inspector at
 * `address`: the page is a target inside the connection, so each command
 * travels wrapped in Target.sendMessageToTarget.
 */
async function takeSnapshot(address) {
  const listing = await (await fetch(`http://${address}/`)).text();
  const socketPath = /socket\/\d+\/\d+\/WebPage/.exec(listing)?.[0];
  if (!socketPath) throw new Error('the inspector lists no page');
  const socket = new WebSocket(`ws://${address}/${socketPath}`);
  try {
    let nextId = 1;
    const replies = new Map();
    let resolveTarget;
    const target = new Promise((resolve) => (resolveTarget = resolve));
    socket.on('message', (data) => {
      const message = JSON.parse(data.toString());
      if (message.method === 'Target.targetCreated')
        resolveTarget(message.params.targetInfo.targetId);
      if (message.method !== 'Target.dispatchMessageFromTarget') return;
      const inner = JSON.parse(message.params.message);
      replies.get(inner.id)?.(inner);
    });
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    const targetId = await Promise.race([
      target,
      new Promise((_, reject) => setTimeout(() => reject(new Error('no page target')), 10_000)),
    ]);
    const id = nextId++;
    const reply = new Promise((resolve) => replies.set(id, resolve));
    socket.send(
      JSON.stringify({
        id: nextId++,
        method: 'Target.sendMessageToTarget',
        params: { targetId, message: JSON.stringify({ id, method: 'Heap.snapshot', params: {} }) },
      }),
    );
    const { result, error } = await reply;
    if (error) throw new Error(`Heap.snapshot: ${error.message}`);
    return result.snapshotData;
  } finally {
    socket.close();
  }
}

/** The snapshot as cells (id → { size, kind }) and edges both ways, with each edge's name. */
function readSnapshot(text) {
  const snapshot = JSON.parse(text);
  const cells = new Map();
  for (let i = 0; i < snapshot.nodes.length; i += 4)
    cells.set(snapshot.nodes[i], {
      size: snapshot.nodes[i + 1],
      kind: snapshot.nodeClassNames[snapshot.nodes[i + 2]],
    });
  const holders = new Map();
  const held = new Map();
  const { edges, edgeTypes, edgeNames } = snapshot;
  for (let i = 0; i < edges.length; i += 4) {
    const [from, to, type, data] = [edges[i], edges[i + 1], edgeTypes[edges[i + 2]], edges[i + 3]];
    const name =
      type === 'Property' || type === 'Variable' ? edgeNames[data] : type === 'Index' ? '[]' : '';
    if (!holders.has(to)) holders.set(to, []);
    holders.get(to).push({ from, name });
    if (!held.has(from)) held.set(from, []);
    held.get(from).push({ to, name });
  }
  return { cells, holders, held };
}

const megabytes = (bytes) => (bytes / 1048576).toFixed(2).padStart(7);

function report({ cells, holders, held }) {
  let total = 0;
  const byKind = new Map();
  for (const { size, kind } of cells.values()) {
    total += size;
    const entry = byKind.get(kind) ?? { size: 0, count: 0 };
    entry.size += size;
    entry.count += 1;
    byKind.set(kind, entry);
  }
  console.log(
    `  live after a full collection: ${megabytes(total).trim()} MB in ${cells.size} cells`,
  );
  console.log('  by kind of cell (MB, count):');
  for (const [kind, { size, count }] of [...byKind]
    .sort((a, b) => b[1].size - a[1].size)
    .slice(0, top))
    console.log(`    ${megabytes(size)} ${String(count).padStart(8)}  ${kind}`);

  // Strings by their first holder and its holder: "Object.text <- Array[]".
  const label = (id, name) =>
    `${cells.get(id)?.kind ?? '?'}${name ? (name === '[]' ? '[]' : `.${name}`) : ''}`;
  const stringsByHolder = new Map();
  for (const [id, { size, kind }] of cells) {
    if (kind !== 'string') continue;
    const first = holders.get(id)?.[0];
    const second = first && holders.get(first.from)?.[0];
    const key = first
      ? `${label(first.from, first.name)}${second ? ` <- ${label(second.from, second.name)}` : ''}`
      : '(no holder)';
    const entry = stringsByHolder.get(key) ?? { size: 0, count: 0 };
    entry.size += size;
    entry.count += 1;
    stringsByHolder.set(key, entry);
  }
  console.log('  strings by what holds them (MB, count):');
  for (const [key, { size, count }] of [...stringsByHolder]
    .sort((a, b) => b[1].size - a[1].size)
    .slice(0, top))
    console.log(`    ${megabytes(size)} ${String(count).padStart(8)}  ${key}`);

  // The shortest path from the root (cell 0) to each of the largest cells.
  const previous = new Map([[0, null]]);
  const queue = [0];
  for (let at = 0; at < queue.length; at += 1)
    for (const { to, name } of held.get(queue[at]) ?? [])
      if (!previous.has(to)) {
        previous.set(to, { from: queue[at], name });
        queue.push(to);
      }
  console.log('  largest cells, from a root:');
  const largest = [...cells].sort((a, b) => b[1].size - a[1].size).slice(0, top);
  for (const [id, { size, kind }] of largest) {
    const path = [];
    for (let step = previous.get(id); step && step.from !== 0; step = previous.get(step.from))
      path.push(label(step.from, step.name));
    console.log(`    ${megabytes(size)}  ${kind} <- ${path.slice(0, 8).join(' <- ') || 'root'}`);
  }
}

const { env, stop: stopDisplay } = withDisplay();
const folder = mkdtempSync(join(tmpdir(), 'vorlane-bench-heap-'));
try {
  const args = [];
  if (documentSize > 0) {
    const { generateMarkdown } = await loadGenerator();
    const file = join(folder, 'document.md');
    writeFileSync(file, generateMarkdown(documentSize));
    args.push(file);
  }
  const address = `127.0.0.1:${await freePort()}`;
  const run = await launchProgram('vorlane', {
    args,
    env: { ...env, VORLANE_INSPECTOR: '1', WEBKIT_INSPECTOR_HTTP_SERVER: address },
  });
  let text;
  try {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    text = await takeSnapshot(address);
  } finally {
    await run.stop();
  }
  if (saveTo) writeFileSync(saveTo, text);
  console.log(`Script heap of the page, ${state}, after ${settleMs / 1000} s idle`);
  report(readSnapshot(text));
} finally {
  rmSync(folder, { recursive: true, force: true });
  stopDisplay();
}
