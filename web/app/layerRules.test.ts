// The layer rules of `make check` (.dependency-cruiser.cjs and
// tools/folderRules.mjs) run on a small page of a few folders: a sound one
// passes, and each kind of wrong import fails with its rule.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

const repo = resolve(__dirname, '../..');

/** A page whose folders import each other only down and through doors. */
const soundPage: Record<string, string> = {
  'web/base/index.ts': "export { idle } from './idle';",
  'web/base/idle.ts': 'export const idle = 1;',
  'web/base/testValues.ts': 'export const sample = 2;',
  'web/shell/index.ts': "export { bar } from './bar';",
  'web/shell/bar.ts': "import { idle } from '../base';\nexport const bar = idle;",
  'web/shell/bar.test.ts': "import { sample } from '../base/testValues';\nexport const b = sample;",
  'web/shell/lazy.ts': "export const load = () => import('../ai/AiDialog');",
  'web/ai/index.ts': 'export const ai = 1;',
  'web/ai/AiDialog.tsx': 'export const AiDialog = 1;',
  'web/workspace/index.ts': "export { store } from './documentStore';",
  'web/workspace/documentStore.ts': "import { idle } from '../base';\nexport const store = idle;",
  'web/workspace/tree/index.ts': "export { tree } from './tree';",
  'web/workspace/tree/tree.ts': "import { store } from '..';\nexport const tree = store;",
  'web/editor/index.ts': "export { core } from './core';",
  'web/editor/core/index.ts': "export { core } from './core';",
  'web/editor/core/core.ts': "import { idle } from '../../base';\nexport const core = idle;",
};

let page = '';
afterEach(() => {
  if (page) rmSync(page, { recursive: true, force: true });
  page = '';
});

/**
 * Runs a Node script in `cwd` and resolves with its exit status and output.
 * The child runs beside the test, never in place of it: a synchronous one
 * holds up the test worker's event loop, and on a loaded machine this
 * file's checks held it past the runner's minute for answering the
 * worker's messages, which failed the whole run.
 */
function runNode(args: string[], cwd: string) {
  return new Promise<{ status: number | null; stdout: string }>((resolve, reject) => {
    const child = spawn(process.execPath, args, { cwd, stdio: ['ignore', 'pipe', 'ignore'] });
    let stdout = '';
    child.stdout.setEncoding('utf8').on('data', (chunk: string) => (stdout += chunk));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, stdout }));
  });
}

/** The rules broken by the page with `changes`, and the folder check's verdict. */
async function check(changes: Record<string, string>) {
  page = mkdtempSync(join(tmpdir(), 'vorlane-layers-'));
  const files = {
    ...soundPage,
    ...changes,
    '.dependency-cruiser.cjs': `module.exports = require(${JSON.stringify(join(repo, '.dependency-cruiser.cjs'))});`,
    'tsconfig.json': JSON.stringify({ compilerOptions: { jsx: 'react-jsx' }, include: ['web'] }),
  };
  for (const [file, text] of Object.entries(files)) {
    mkdirSync(dirname(join(page, file)), { recursive: true });
    writeFileSync(join(page, file), text);
  }
  const depcruise = join(repo, 'node_modules/dependency-cruiser/bin/dependency-cruise.mjs');
  const [rules, folders] = await Promise.all([
    runNode(
      [depcruise, 'web', '--config', '.dependency-cruiser.cjs', '--output-type', 'json'],
      page,
    ),
    runNode([join(repo, 'tools/folderRules.mjs'), page], repo),
  ]);
  const { summary } = JSON.parse(rules.stdout) as {
    summary: { violations: { rule: { name: string } }[] };
  };
  return {
    broken: [...new Set(summary.violations.map((violation) => violation.rule.name))].sort(),
    folderRules: folders.status === 0 ? '' : folders.stdout,
  };
}

interface WrongImport {
  wrong: string;
  changes: Record<string, string>;
  broken: string[];
  /** What the folder check names: "no-folder-cycle: …" or "enter-sub-folders-through-their-parent: …". */
  folderRules?: string;
}

describe('the layer rules', () => {
  it('pass a page that imports down and through doors, test support and lazy modules included', async () => {
    expect(await check({})).toEqual({ broken: [], folderRules: '' });
  }, 120_000);

  it.each<WrongImport>([
    {
      wrong: 'two modules import each other',
      changes: {
        'web/base/a.ts': "import { b } from './b';\nexport const a = () => b;",
        'web/base/b.ts': "import { a } from './a';\nexport const b = () => a;",
      },
      broken: ['no-file-cycle'],
    },
    {
      wrong: "a module imports another folder's module around its door",
      changes: {
        'web/shell/other.ts': "import { idle } from '../base/idle';\nexport const o = idle;",
      },
      broken: ['enter-folders-by-their-door'],
    },
    {
      wrong: "a test imports another folder's module around its door",
      changes: {
        'web/shell/other.test.ts': "import { idle } from '../base/idle';\nexport const o = idle;",
      },
      broken: ['tests-enter-folders-by-their-door'],
    },
    {
      wrong: 'a lazily loaded module is imported from an unlisted module',
      changes: {
        'web/shell/lazy.ts': "export const load = () => import('../ai/AiPanel');",
        'web/ai/AiPanel.tsx': 'export const p = 1;',
      },
      broken: ['enter-folders-by-their-door'],
    },
    {
      wrong: "the editor's core imports the editor around it",
      changes: {
        'web/editor/core/host.ts': "import { core } from '..';\nexport const host = core;",
      },
      broken: ['editor-core-stays-below-the-editor'],
      folderRules: 'no-folder-cycle: web/editor, web/editor/core import',
    },
    {
      wrong: "the editor's host imports a part of the editor above core",
      changes: {
        'web/editor/blocks/index.ts': 'export const blocks = 1;',
        'web/editor/host/links.ts': "import { blocks } from '../blocks';\nexport const l = blocks;",
      },
      broken: ['editor-host-stays-above-core-only'],
    },
    {
      wrong: "a sub-folder of the editor imports a module of the editor's top level",
      changes: {
        'web/editor/features.ts':
          "import { panel } from './preview';\nexport const features = panel;",
        'web/editor/preview/index.ts': "export { panel } from './panel';",
        'web/editor/preview/panel.ts': 'export const panel = 1;',
        'web/editor/preview/links.ts':
          "import { features } from '../features';\nexport const l = features;",
      },
      broken: ['enter-folders-by-their-door'],
      folderRules: 'no-folder-cycle: web/editor, web/editor/preview import',
    },
    {
      wrong: "the workspace's model imports a folder above it",
      changes: {
        'web/workspace/recent.ts': "import { tree } from './tree';\nexport const recent = tree;",
      },
      broken: ['workspace-model-imports-no-higher-folder'],
      folderRules: 'no-folder-cycle: web/workspace, web/workspace/tree import',
    },
    {
      wrong: 'two folders import each other through modules that do not',
      changes: {
        'web/shell/panes.ts': "import { store } from '../workspace';\nexport const panes = store;",
        'web/workspace/chrome.ts': "import { bar } from '../shell';\nexport const chrome = bar;",
      },
      broken: [],
      folderRules: 'no-folder-cycle: web/shell, web/workspace import',
    },
    {
      wrong: "a feature enters a sub-folder of the editor instead of the editor's door",
      changes: {
        'web/shell/caret.ts': "import { core } from '../editor/core';\nexport const caret = core;",
      },
      broken: [],
      folderRules: 'enter-sub-folders-through-their-parent: web/shell/caret.ts → web/editor/core',
    },
    {
      wrong: "a sub-folder enters its sibling's sub-folder",
      changes: {
        'web/editor/core/marks/index.ts': 'export const marks = 1;',
        'web/editor/tables/index.ts':
          "import { marks } from '../core/marks';\nexport const t = marks;",
      },
      broken: [],
      folderRules:
        'enter-sub-folders-through-their-parent: web/editor/tables/index.ts → web/editor/core/marks',
    },
  ])(
    'fail when $wrong',
    async ({ changes, broken, folderRules }) => {
      const result = await check(changes);
      expect(result.broken).toEqual(broken);
      if (folderRules) expect(result.folderRules).toContain(folderRules);
      else expect(result.folderRules).toBe('');
    },
    120_000,
  );
});
