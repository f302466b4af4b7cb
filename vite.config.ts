import { realpathSync } from 'node:fs';
import { defineConfig, searchForWorkspaceRoot, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

/**
 * In a worker there is no DOM to parse HTML with: KaTeX's output is read
 * with the parser-based form of hast-util-from-html-isomorphic there (the
 * form the package itself names for workers), not its DOM-based one.
 */
function workerHtmlParser(): Plugin {
  return {
    name: 'vorlane-worker-html-parser',
    enforce: 'pre',
    async resolveId(source, importer, options) {
      if (source !== 'hast-util-from-html-isomorphic') return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      if (!resolved) return null;
      return { ...resolved, id: resolved.id.replace(/\/lib\/browser\.js$/, '/index.js') };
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
  plugins: [react()],
  worker: {
    format: 'es',
    plugins: () => [workerHtmlParser()],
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
  },
  test: {
    root: '.',
    include: ['web/**/*.test.{ts,tsx}', 'src/shell/bridge/*.test.ts'],
    environment: 'jsdom',
  },
});
