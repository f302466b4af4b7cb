import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');

// One small page holding every case, checked once with the project's
// configuration (each run of the checker costs seconds of CPU).
const page = {
  'web/editor/preview/widgets/index.ts': 'export const widget = 1;\n',
  'web/editor/preview/index.ts': "export { widget } from './widgets';\n",
  'web/editor/tables/index.ts': "import { widget } from '../preview';\nexport const t = widget;\n",
  'web/editor/index.ts': "export { t } from './tables';\n",
  'web/base/ui/index.ts': 'export const ui = 1;\n',
  // Accepted: the editor's own door, an open door of web/base.
  'web/shell/throughDoor.ts': "import { t } from '../editor';\nexport const s = t;\n",
  'web/shell/openDoor.ts': "import { ui } from '../base/ui';\nexport const s = ui;\n",
  // Refused: a sub-folder entered from outside its parent.
  'web/shell/intoSubFolder.ts':
    "import { widget } from '../editor/preview';\nexport const s = widget;\n",
  'web/editor/tables/intoNephew.ts':
    "import { widget } from '../preview/widgets';\nexport const s = widget;\n",
  // Refused: two folders importing each other.
  'web/ai/index.ts': "import { b } from '../settings';\nexport const a = 1 + b;\n",
  'web/settings/index.ts': "import { a } from '../ai/index';\nexport const b = () => a;\n",
};

let root;
let run;
beforeAll(() => {
  root = mkdtempSync(join(tmpdir(), 'vorlane-folders-'));
  copyFileSync(join(repo, '.dependency-cruiser.cjs'), join(root, '.dependency-cruiser.cjs'));
  writeFileSync(join(root, 'tsconfig.json'), '{}');
  for (const [path, source] of Object.entries(page)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), source);
  }
  run = spawnSync(process.execPath, [join(repo, 'tools/folderRules.mjs'), root], {
    encoding: 'utf8',
  });
}, 600_000);
afterAll(() => rmSync(root, { recursive: true, force: true }));

describe('folderRules', () => {
  it('names each sub-folder entered from outside its parent, and only those', () => {
    const breaches = run.stdout.match(/enter-sub-folders-through-their-parent: \S+/g);
    expect(breaches?.sort()).toEqual([
      'enter-sub-folders-through-their-parent: web/editor/tables/intoNephew.ts',
      'enter-sub-folders-through-their-parent: web/shell/intoSubFolder.ts',
    ]);
  });

  it('names two folders that import each other', () => {
    expect(run.stdout).toContain('error no-folder-cycle: web/ai, web/settings import each other');
  });

  it('fails the check', () => {
    expect(run.status).toBe(1);
  });
});
