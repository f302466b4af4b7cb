// Where the bootstrap finds the two kinds of page. Each is a separate chunk,
// so a viewer window never loads the application, and neither is part of
// the entry chunk that runs before the start-up shell is painted.
import type { EntryModules } from './bootstrap';

export const entryModules: EntryModules = {
  loadApp: () => import('./application'),
  loadVisualPreview: () => import('./viewerPage'),
};
