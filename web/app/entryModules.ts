// Where the bootstrap finds the two kinds of page. Each is a separate chunk,
// so a viewer window never loads the application.
import type { EntryModules } from './bootstrap';

export const entryModules: EntryModules = {
  // Until the application shell lands, a placeholder stands in for the App.
  loadApp: () =>
    import('./StartupPlaceholder').then((module) => ({ App: module.StartupPlaceholder })),
  loadVisualPreview: () => import('./visualPreviewHook'),
};
