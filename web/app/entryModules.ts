// Where the bootstrap finds the two kinds of page. Each is a separate chunk,
// so a viewer window never loads the application.
import type { EntryModules } from './bootstrap';

export const entryModules: EntryModules = {
  loadApp: () => import('./App'),
  loadVisualPreview: () => import('../editor/visualPreview'),
};
