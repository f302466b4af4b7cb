import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The page is built into dist/ and compiled into the program; files under
// web/public/ (pdf-export.html among them) are copied byte for byte.
export default defineConfig({
  root: 'web',
  base: './',
  plugins: [react()],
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
