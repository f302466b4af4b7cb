// Lint rules for the page, the end-to-end tests and the benchmarks' scripts.
// Formatting is prettier's job and layering dependency-cruiser's; ESLint
// checks what neither sees: the rules of hooks and TypeScript's pitfalls.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

export default tseslint.config(
  { ignores: ['dist/', 'build/', 'build-*/', 'node_modules/', 'web/public/'] },
  {
    files: ['web/**/*.{ts,tsx}', 'bench/**/*.{ts,tsx}', '*.ts'],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks },
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Control characters in patterns are deliberate: they strip what may not
      // reach a file name, a link or the page.
      'no-control-regex': 'off',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' },
      ],
    },
  },
  {
    files: [
      'e2e/**/*.mjs',
      'bench/**/*.mjs',
      'tools/**/*.mjs',
      'scripts/*.mjs',
      'tests/**/*.cjs',
      '*.js',
      '*.cjs',
    ],
    extends: [js.configs.recommended],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
    rules: { 'no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrors: 'none' }] },
  },
);
