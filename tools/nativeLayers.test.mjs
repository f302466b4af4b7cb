import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { nativeLayerBreaches } from './nativeLayers.mjs';

let root;
afterEach(() => rmSync(root, { recursive: true, force: true }));

function breachesOf(files) {
  root = mkdtempSync(join(tmpdir(), 'vorlane-layers-'));
  for (const [path, source] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), source);
  }
  return nativeLayerBreaches(root);
}

describe('nativeLayerBreaches', () => {
  it.each([
    [
      'a command module using base and core',
      'src/watch/w.cc',
      '#include "base/fd.h"\n#include "core/runtime.h"\n',
    ],
    [
      'the session reading texts as documents do',
      'src/session/s.cc',
      '#include "documents/read_text.h"\n',
    ],
    [
      'the shell using any module',
      'src/shell/app.cc',
      '#include "session/session_file.h"\n#include "config/app_config.h"\n',
    ],
    ['a header beside the source', 'src/documents/d.cc', '#include "legacy_codec.h"\n'],
  ])('accepts %s', (_name, path, source) => {
    expect(breachesOf({ [path]: source })).toEqual([]);
  });

  it.each([
    [
      'documents reaching up to the session',
      'src/documents/d.cc',
      '#include "session/session_file.h"\n',
      'src/documents/d.cc: includes session/session_file.h',
    ],
    [
      'base including a module',
      'src/base/b.h',
      '#include "core/args.h"\n',
      'src/base/b.h: includes core/args.h',
    ],
    [
      'core including the shell',
      'src/core/c.cc',
      '#include "shell/app.h"\n',
      'src/core/c.cc: includes shell/app.h',
    ],
    [
      'the configuration including core',
      'config/a.cc',
      '#include "core/args.h"\n',
      'config/a.cc: includes core/args.h',
    ],
    [
      'a module without a place',
      'src/spelling/s.cc',
      '',
      'src/spelling/s.cc: module "spelling" has no place in tools/nativeLayers.mjs',
    ],
  ])('refuses %s', (_name, path, source, breach) => {
    expect(breachesOf({ [path]: source })).toEqual([breach]);
  });
});
