import { readFileSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, searchForWorkspaceRoot, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { asciiScripts } from './tools/asciiScripts';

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

/**
 * The modules Mermaid shares with the rest of the page: the bundler's
 * helpers (the loader of a chunk's dependencies, the reader of CommonJS
 * exports) and KaTeX, each as a chunk of their own. Left to the bundler they
 * land in a chunk the page loaded first (its entry, the UI library's chunk,
 * a bench page's entry), and the export's diagram frame, which imports
 * Mermaid's chunks into a window of its own, would load and start that
 * chunk's program there with them.
 */
function sharedWithMermaidChunk(id: string): string | undefined {
  if (id === '\0vite/preload-helper.js' || id === '\0commonjsHelpers.js') return 'helpers';
  return /\/node_modules\/katex\/dist\/[^?]*\.m?js$/.test(id) ? 'katex' : undefined;
}

/**
 * The program's pages: its window's, and that of the hidden views that draw
 * an export's diagrams on other cores (Mermaid alone, from the same
 * chunks). A build of something else with this configuration (the export
 * benchmark's page under a root of its own, a test's entry) keeps its own.
 */
function programPages(): Plugin {
  return {
    name: 'vorlane-program-pages',
    config(config) {
      if (config.root !== 'web' || config.build?.rollupOptions?.input) return undefined;
      const page = (name: string) => fileURLToPath(new URL(`./web/${name}`, import.meta.url));
      return {
        build: {
          rollupOptions: {
            input: { index: page('index.html'), 'diagram-view': page('diagram-view.html') },
          },
        },
      };
    },
  };
}

/** Mermaid's own module, which a bundle holds once when it holds Mermaid. */
const mermaidCore = /\/node_modules\/mermaid\/dist\/mermaid\.core\.mjs$/;

/** The module the page and the diagram frame both load Mermaid through. */
const mermaidLibrary = /\/web\/base\/drawing\/mermaidLibrary\.ts$/;

/**
 * Fails the page's build when Mermaid would ship twice or when its chunks
 * would bring the program along. The export's diagram frame imports the
 * page's Mermaid chunks into a window of its own: every chunk that the
 * library's module reaches (statically or on demand) may hold library code
 * only; a chunk holding the program's own modules or the UI library would
 * run them in the frame. A worker bundle holding Mermaid is a second copy
 * of it in the program (one did: 3.5 MB of the page).
 */
function oneMermaid(place: 'page' | 'worker'): Plugin {
  return {
    name: 'vorlane-one-mermaid',
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).filter((output) => output.type === 'chunk');
      const holdingCore = chunks.filter((chunk) =>
        chunk.moduleIds.some((id) => mermaidCore.test(id)),
      );
      if (place === 'worker') {
        if (holdingCore.length > 0)
          this.error(
            `A worker bundle holds a copy of Mermaid (${holdingCore[0].fileName}); Mermaid is loaded from the page's chunks only`,
          );
        return;
      }
      if (holdingCore.length > 1)
        this.error(
          `Mermaid is built ${holdingCore.length} times: ${holdingCore.map((chunk) => chunk.fileName).join(', ')}`,
        );
      const library = chunks.find(
        (chunk) => chunk.facadeModuleId !== null && mermaidLibrary.test(chunk.facadeModuleId),
      );
      if (!library) {
        if (holdingCore.length > 0)
          this.error(
            'Mermaid is built, but not as a chunk of its own reached through web/base/drawing/mermaidLibrary.ts',
          );
        return;
      }
      const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
      const reached = new Set<string>([library.fileName]);
      const pending = [library];
      for (let chunk = pending.pop(); chunk; chunk = pending.pop()) {
        for (const id of chunk.moduleIds) {
          const program =
            !id.startsWith('\0') && !id.includes('/node_modules/') && !mermaidLibrary.test(id);
          if (program || uiLibraryChunk(id))
            this.error(
              `The diagram frame would load ${id} with Mermaid (in ${chunk.fileName}, reached from ${library.fileName})`,
            );
        }
        for (const name of [...chunk.imports, ...chunk.dynamicImports]) {
          const next = byName.get(name);
          if (next && !reached.has(name)) {
            reached.add(name);
            pending.push(next);
          }
        }
      }
    },
  };
}

// The page is built into dist/ and compiled into the program; files under
// web/public/ (pdf-export.html among them) are copied byte for byte. Module
// workers (the export's conversion of large documents) are built as ES
// modules.
export default defineConfig({
  root: 'web',
  base: './',
  plugins: [react(), programPages(), oneMermaid('page'), asciiScripts()],
  worker: {
    format: 'es',
    plugins: () => [workerCondition(), oneMermaid('worker'), asciiScripts()],
  },
  // node_modules may be a link to a shared install elsewhere; the dev server
  // and the tests may read files there too (KaTeX's stylesheet as text).
  server: {
    fs: { allow: [searchForWorkspaceRoot(process.cwd()), realpathSync('node_modules')] },
  },
  // Scripts are minified to ASCII: see tools/asciiScripts.ts.
  esbuild: { charset: 'ascii' },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'safari16',
    chunkSizeWarningLimit: 4096,
    // Sizes after gzip are not what the program ships (it compresses the
    // page itself, with Brotli): measuring them only slowed every build.
    reportCompressedSize: false,
    assetsInlineLimit: assetMayInline,
    // WebKit preloads modules itself. With two pages the polyfill would be
    // a chunk of its own, one more file the program's first paint waits on.
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        manualChunks: (id) => uiLibraryChunk(id) ?? sharedWithMermaidChunk(id),
      },
    },
  },
  test: {
    root: '.',
    include: [
      'web/**/*.test.{ts,tsx}',
      'src/shell/bridge/*.test.ts',
      'tools/**/*.test.mjs',
      'scripts/*.test.mjs',
    ],
    // Most page logic needs no DOM and runs about twice as fast without
    // one; a file that does names jsdom in its first line.
    environment: 'node',
    setupFiles: ['tools/vitestSetup.mjs'],
    // The suite runs beside builds and other suites: a test of a second or
    // two on an idle machine takes several times that on a busy one, and a
    // hang is caught all the same.
    testTimeout: 30_000,
  },
});
