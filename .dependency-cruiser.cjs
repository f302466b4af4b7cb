// The page's layers and folders, checked by `npm run check:layers` (with
// tools/folderRules.mjs, which checks what these rules cannot: cycles
// between folders, and that a sub-folder's door is entered only from
// inside its parent).
//
// Imports point down only: the features (app, shell, editor, workspace,
// settings, export, ai) use web/base, which uses web/platform, the one door
// to the native bridge. web/app holds the root component and its
// composition, so nothing imports it; the editor reaches the window around
// it only through its host interface (web/editor/host).
//
// Every folder is entered through its door, index.ts (a sub-folder is a
// folder of its own): what the door does not export is the folder's own
// business, so it can change without touching another folder.
const features = '(app|shell|editor|workspace|settings|export|ai)';

// Modules entered directly although they are not a door: each is loaded on
// demand, by an import() of its own or only from chunks that are, and a
// door re-exporting it would pull it into the first chunks that import the
// door (the App's chunk, or the entry's for the two settings modules).
const lazyDoors = [
  '^web/editor/Editor\\.tsx$', // the editor component, its own chunk
  '^web/editor/dialogs/index\\.ts$', // the insert dialogs, loaded on first use
  '^web/base/drawing/(katexStylesheet|highlightRegistry)\\.ts$', // loaded when first drawn with
  '^web/editor/visual/visualPreview\\.ts$', // the viewer window's page
  '^web/export/markdownToHtml\\.ts$', // the export pipeline
  '^web/shell/(AboutDialog|ShortcutsDialog)\\.tsx$',
  '^web/ai/(AiDialog|AiSettingsPage)\\.tsx$',
  '^web/settings/Settings\\.tsx$',
  // Read by the bootstrap before the first paint; the settings door brings React.
  '^web/settings/colorTheme\\.ts$',
];

// Test support that a door must not carry into the page's chunks: tests of
// other folders import these modules directly (and web/platform/testing
// through its own door).
const testFiles = '\\.test\\.tsx?$';
const testSupport = '/test[A-Z][A-Za-z]*\\.tsx?$';

// The workspace's folders from the bottom up; a folder imports only from
// its own level or below. The model (documentStore, documentTab, paths and
// the other loose files of web/workspace) is the bottom. assets sits under
// documentIo because a save writes the document's pending images.
const workspaceLevels = [
  ['model'],
  ['assets'],
  ['documentIo'],
  ['session', 'externalChanges'],
  ['tree', 'search'],
];

const folderOf = '^(web/|web/.*/)[^/]+$'; // $1: the file's folder, with its slash
const doorRule = {
  severity: 'error',
  to: {
    path: '^web/.+\\.tsx?$',
    pathNot: ['^$1[^/]+$', '/index\\.tsx?$', ...lazyDoors],
  },
};

const rules = [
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
    name: 'no-file-cycle',
    comment: 'No module of the page imports itself through others.',
    severity: 'error',
    from: { path: '^web/' },
    to: { circular: true },
  },
  {
    name: 'enter-folders-by-their-door',
    comment:
      "A module imports another folder's modules only through its index.ts (or a lazily " +
      'loaded module listed in lazyDoors).',
    ...doorRule,
    from: { path: folderOf, pathNot: testFiles },
  },
  {
    name: 'tests-enter-folders-by-their-door',
    comment: 'As for every module; tests may also take test support from other folders.',
    ...doorRule,
    from: { path: `(?=.*${testFiles})${folderOf}` },
    to: {
      ...doorRule.to,
      pathNot: [...doorRule.to.pathNot, testSupport, '^web/platform/testing/'],
    },
  },
  {
    name: 'editor-core-stays-below-the-editor',
    comment: "web/editor/core is the editor's bottom: it imports nothing of the editor outside it.",
    severity: 'error',
    from: { path: '^web/editor/core/' },
    to: { path: '^web/editor/', pathNot: '^web/editor/core/' },
  },
  {
    name: 'editor-host-stays-above-core-only',
    comment:
      "web/editor/host (the window's services the editor calls) sits just above core: every " +
      'part of the editor may use it, so it uses nothing of the editor but core.',
    severity: 'error',
    from: { path: '^web/editor/host/', pathNot: testFiles },
    to: { path: '^web/editor/', pathNot: '^web/editor/(host|core)/' },
  },
  ...workspaceLevels.slice(0, -1).map((level, index) => {
    const own = index === 0 ? '[^/]+$' : `(${level.join('|')})/`;
    const higher = workspaceLevels
      .slice(index + 1)
      .flat()
      .join('|');
    return {
      name: `workspace-${index === 0 ? 'model' : level.join('-')}-imports-no-higher-folder`,
      comment: `The workspace's folders are layers: this level imports none of ${higher}.`,
      severity: 'error',
      from: { path: `^web/workspace/${own}`, pathNot: testFiles },
      to: { path: `^web/workspace/(${higher})/` },
    };
  }),
];

module.exports = {
  forbidden: rules,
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
// tools/folderRules.mjs reads the lazy doors from here too; dependency-
// cruiser refuses unknown keys in its configuration, so this one is not
// enumerable.
Object.defineProperty(module.exports, 'lazyDoors', { value: lazyDoors });
