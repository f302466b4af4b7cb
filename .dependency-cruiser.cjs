// The page's layers, checked by `npm run check:layers`. Imports point down
// only: the features (app, shell, editor, workspace, settings, export, ai)
// use web/base, which uses web/platform, the one door to the native bridge.
// web/app holds the root component and its composition, so nothing imports
// it; the editor reaches the window around it only through its host
// interface (web/editor/editorHost.ts).
const features = '(app|shell|editor|workspace|settings|export|ai)';

module.exports = {
  forbidden: [
    {
      name: 'base-imports-no-feature',
      comment: 'web/base is imported by every feature and imports none.',
      severity: 'error',
      from: { path: '^web/base/' },
      to: { path: `^web/${features}/` },
    },
    {
      name: 'platform-imports-no-feature',
      comment: 'web/platform wraps the native bridge and knows nothing above it.',
      severity: 'error',
      from: { path: '^web/platform/' },
      to: { path: `^web/(base|${features.slice(1, -1)})/` },
    },
    {
      name: 'editor-stays-inside-its-host',
      comment:
        'The editor imports neither the App, the shell nor the workspace; what it needs of ' +
        'the window comes through its host interface.',
      severity: 'error',
      from: { path: '^web/editor/' },
      to: { path: '^web/(app|shell|workspace)/' },
    },
    {
      name: 'nothing-imports-app',
      comment: 'web/app is the root component and its composition: the top of the page.',
      severity: 'error',
      from: { path: `^web/${features}/`, pathNot: '^web/app/' },
      to: { path: '^web/app/' },
    },
    {
      name: 'no-circular-layers',
      comment: 'web/base and web/platform modules form no import cycle.',
      severity: 'error',
      from: { path: '^web/(base|platform)/' },
      to: { circular: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    enhancedResolveOptions: {
      exportsFields: ['exports'],
      conditionNames: ['import', 'require', 'node', 'default', 'types'],
      extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'],
    },
    exclude: { path: 'node_modules' },
  },
};
