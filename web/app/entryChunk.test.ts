// What the page evaluates before its first paint, and what the App's chunk
// carries: followed through the static imports of the sources (dynamic
// imports start chunks of their own; type-only imports vanish in the build).
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const webRoot = resolve(__dirname, '..');

/** The file a relative specifier names, as the bundler resolves it. */
function resolveFile(from: string, specifier: string): string | null {
  const base = resolve(dirname(from), specifier);
  const candidates = [
    base,
    `${base}.ts`,
    `${base}.tsx`,
    join(base, 'index.ts'),
    join(base, 'index.tsx'),
  ];
  return candidates.find((file) => existsSync(file) && !file.endsWith('/')) ?? null;
}

/** True when the import brings in a value, not only types. */
function importsValues(statement: ts.ImportDeclaration | ts.ExportDeclaration): boolean {
  if (ts.isExportDeclaration(statement)) {
    if (statement.isTypeOnly) return false;
    const clause = statement.exportClause;
    return !clause || !ts.isNamedExports(clause) || clause.elements.some((e) => !e.isTypeOnly);
  }
  const clause = statement.importClause;
  if (!clause) return true; // import for its effects
  if (clause.isTypeOnly) return false;
  if (clause.name) return true;
  const bindings = clause.namedBindings;
  if (!bindings || ts.isNamespaceImport(bindings)) return true;
  return bindings.elements.length === 0 || bindings.elements.some((e) => !e.isTypeOnly);
}

/**
 * Every source file and every package reached from `entry` by static
 * imports; packages are named as imported ("react-dom/client").
 */
function staticGraph(entry: string): { files: Set<string>; packages: Set<string> } {
  const files = new Set<string>();
  const packages = new Set<string>();
  const pending = [resolve(webRoot, entry)];
  while (pending.length) {
    const file = pending.pop()!;
    if (files.has(file)) continue;
    files.add(file);
    if (!/\.tsx?$/.test(file)) continue;
    const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest);
    for (const statement of source.statements) {
      if (!ts.isImportDeclaration(statement) && !ts.isExportDeclaration(statement)) continue;
      const specifier = statement.moduleSpecifier;
      if (!specifier || !ts.isStringLiteral(specifier) || !importsValues(statement)) continue;
      const name = specifier.text;
      if (!name.startsWith('.')) {
        packages.add(name);
        continue;
      }
      const target = resolveFile(file, name);
      if (!target) throw new Error(`${relative(webRoot, file)}: cannot resolve ${name}`);
      pending.push(target);
    }
  }
  return { files, packages };
}

const heavyPackages = /^(@codemirror\/|@lezer\/|katex|highlight\.js|mermaid)/;

describe('chunks of the start-up', () => {
  it('the entry evaluates neither the UI library nor the application before the first paint', () => {
    const { files, packages } = staticGraph('main.tsx');
    expect([...packages].filter((name) => /^react(-dom)?(\/|$)/.test(name))).toEqual([]);
    expect([...packages].filter((name) => heavyPackages.test(name))).toEqual([]);
    const app = [...files]
      .map((file) => relative(webRoot, file))
      .filter((file) => /^(app\/(App|application)|shell|editor|workspace)\b/.test(file));
    expect(app).toEqual([]);
  });

  it("the application's chunk leaves the editor, formulas, diagrams and highlighting to later chunks", () => {
    const { packages } = staticGraph('app/application.ts');
    expect(packages.has('react-dom/client')).toBe(true);
    expect([...packages].filter((name) => heavyPackages.test(name))).toEqual([]);
  });

  // KaTeX and highlight.js are loaded when a formula or a highlighted code
  // block is first drawn: a document with neither never pays for them.
  it.each(['editor/Editor.tsx', 'editor/editorWarmUp.ts', 'shell/EditorPanels.tsx'])(
    '%s reaches neither KaTeX nor highlight.js by static imports',
    (entry) => {
      const { files, packages } = staticGraph(entry);
      expect([...packages].filter((name) => /^(katex|highlight\.js)(\/|$)/.test(name))).toEqual([]);
      const loadedOnDemand = [
        'base/drawing/highlightRegistry.ts',
        'base/drawing/katexStylesheet.ts',
      ];
      expect(loadedOnDemand.filter((file) => files.has(join(webRoot, file)))).toEqual([]);
    },
  );
});

describe('stylesheets of the start-up', () => {
  const stylesDir = join(webRoot, 'settings', 'styles');
  const importsOf = (file: string) =>
    [...readFileSync(join(stylesDir, file), 'utf8').matchAll(/@import '([^']+)';/g)].map(
      ([, target]) => target,
    );

  it("index.html links only the first paint's stylesheet; the chunks bring the whole one", () => {
    const page = readFileSync(join(webRoot, 'index.html'), 'utf8');
    expect([...page.matchAll(/rel="stylesheet" href="([^"]+)"/g)].map(([, href]) => href)).toEqual([
      './settings/styles/first-paint.css',
    ]);
    for (const chunk of ['app/application.ts', 'app/viewerPage.ts'])
      expect(staticGraph(chunk).files).toContain(join(stylesDir, 'app.css'));
  });

  it("the whole stylesheet repeats the first paint's parts in their order, so it decides every style", () => {
    const whole = importsOf('app.css');
    const firstPaint = importsOf('first-paint.css');
    expect(firstPaint.length).toBeGreaterThan(0);
    const positions = firstPaint.map((part) => whole.indexOf(part));
    expect(positions).not.toContain(-1);
    expect([...positions].sort((a, b) => a - b)).toEqual(positions);
  });
});
