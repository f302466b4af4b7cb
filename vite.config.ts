import { readFileSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { defineConfig, searchForWorkspaceRoot, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

/** The file a package names for its "worker" condition at a subpath, if it names one. */
function workerEntry(packageRoot: string, subpath: string): string | null {
  let exported: unknown;
  try {
    exported = JSON.parse(readFileSync(join(packageRoot, 'package.json'), 'utf8')).exports;
  } catch {
    return null;
  }
  if (typeof exported !== 'object' || exported === null) return null;
  const map = exported as Record<string, unknown>;
  const conditions = Object.keys(map).some((key) => key.startsWith('.'))
    ? map[subpath]
    : subpath === '.'
      ? map
      : undefined;
  const target = (conditions as Record<string, unknown> | undefined)?.worker;
  return typeof target === 'string' ? join(packageRoot, target) : null;
}

/**
 * Resolves packages in worker bundles by their "worker" condition where
 * they have one. Vite resolves for browsers, and a few packages' browser
 * forms use the DOM, which a worker lacks (the decoder of character
 * references, the HTML reader behind KaTeX's output); their worker forms
 * do not.
 */
function workerCondition(): Plugin {
  return {
    name: 'vorlane-worker-condition',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      const name = /^(?:@[^/]+\/)?[^./@][^/:]*/.exec(source)?.[0];
      if (!name) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      const marker = `/node_modules/${name}/`;
      const at = resolved?.id.lastIndexOf(marker) ?? -1;
      if (!resolved || at === -1) return resolved;
      const packageRoot = resolved.id.slice(0, at + marker.length - 1);
      const entry = workerEntry(packageRoot, `.${source.slice(name.length)}`);
      return entry ? { ...resolved, id: entry } : resolved;
    },
  };
}

/**
 * Whether the build may inline a small asset as a data URL (undefined: by
 * Vite's size limit). KaTeX's fonts never: the exported page embeds each
 * face's WOFF2 file alone, and can pick it out only while the stylesheet
 * names every font file by URL; an inlined WOFF2 would bring its WOFF and
 * TrueType siblings into every export.
 */
function assetMayInline(file: string): boolean | undefined {
  return /\/katex\/dist\/fonts\//.test(file) ? false : undefined;
}

/**
 * The UI library (React and its renderer) as one chunk, shared by the
 * application's chunks and preloaded beside the first of them. It is not
 * preloaded from index.html: the page's first paint waits for its load to
 * finish, and such a preload is part of it.
 */
function uiLibraryChunk(id: string): string | undefined {
  return /\/node_modules\/(react|react-dom|scheduler)\//.test(id) ? 'react' : undefined;
}

// The page is built into dist/ and compiled into the program; files under
// web/public/ (pdf-export.html among them) are copied byte for byte. Module
// workers (the export's conversion of large documents) are built as ES
// modules.
export default defineConfig({
  root: 'web',
  base: './',
  plugins: [react()],
  worker: {
    format: 'es',
    plugins: () => [workerCondition()],
  },
  // node_modules may be a link to a shared install elsewhere; the dev server
  // and the tests may read files there too (KaTeX's stylesheet as text).
  server: {
    fs: { allow: [searchForWorkspaceRoot(process.cwd()), realpathSync('node_modules')] },
  },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'safari16',
    chunkSizeWarningLimit: 4096,
    // Sizes after gzip are not what the program ships (it compresses the
    // page itself, with Brotli): measuring them only slowed every build.
    reportCompressedSize: false,
    assetsInlineLimit: assetMayInline,
    rollupOptions: {
      output: {
        manualChunks: uiLibraryChunk,
      },
    },
  },
  test: {
    root: '.',
    include: ['web/**/*.test.{ts,tsx}', 'src/shell/bridge/*.test.ts', 'tools/**/*.test.mjs'],
    // Most page logic needs no DOM and runs about twice as fast without
    // one; a file that does names jsdom in its first line.
    environment: 'node',
    setupFiles: ['tools/vitestSetup.mjs'],
  },
});
