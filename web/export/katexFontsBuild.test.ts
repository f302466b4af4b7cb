// @vitest-environment node
// The build's handling of KaTeX's fonts, checked on a build of KaTeX's
// stylesheet made with the program's own Vite configuration: the exported
// page embeds each face's WOFF2 file, which it can only pick out while the
// stylesheet names every font by URL.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import type { RollupOutput } from 'rollup';
import { build, type Plugin } from 'vite';
import { describe, expect, it } from 'vitest';
import { keepWoff2Sources } from './katexFonts';

const entry = '\0katex-stylesheet-entry';

/** An entry whose one chunk exports KaTeX's stylesheet as the editor imports it. */
function stylesheetEntry(): Plugin {
  return {
    name: 'katex-stylesheet-entry',
    resolveId: (id) => (id === entry ? id : null),
    load: (id) =>
      id === entry
        ? "import css from 'katex/dist/katex.min.css?inline'; export default css;"
        : null,
  };
}

/** KaTeX's stylesheet as the built page holds it at run time. */
async function builtStylesheet(): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), 'vorlane-katex-build-'));
  try {
    const output = (await build({
      configFile: resolve('vite.config.ts'),
      logLevel: 'silent',
      plugins: [stylesheetEntry()],
      build: {
        outDir,
        emptyOutDir: true,
        rollupOptions: { input: entry, preserveEntrySignatures: 'strict' },
      },
    })) as RollupOutput;
    const chunk = output.output.find((file) => file.type === 'chunk');
    if (!chunk) throw new Error('the build gave no chunk');
    // The chunk is a module that exports the text: run as a function, with
    // an address standing in for its own.
    const body = chunk.code
      .replaceAll('import.meta.url', JSON.stringify('file:///page/assets/'))
      .replace(/export\s*\{\s*(\w+) as default\s*\};?/, 'return $1;');
    return new Function(body)() as string;
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}

describe("KaTeX's fonts in the build", () => {
  it(
    'stay files, so that every face of an export keeps one WOFF2 source',
    { timeout: 60_000 },
    async () => {
      const css = keepWoff2Sources(await builtStylesheet());
      const faces = Array.from(css.matchAll(/@font-face\{[^}]*\}/g), (m) => m[0]);
      expect(faces.length).toBeGreaterThan(15);
      for (const face of faces) {
        const sources = Array.from(face.matchAll(/url\(([^)]*)\)/g), (m) => m[1]);
        expect(sources, face.slice(0, 120)).toHaveLength(1);
        expect(sources[0]).toMatch(/^file:.*\.woff2$/);
      }
    },
  );
});
