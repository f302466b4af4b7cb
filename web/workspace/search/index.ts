// Find, search in files and quick open: the dialogs' host and openers, the
// workspace's file list and the case folding the tree's filter shares. The
// dialogs themselves are loaded on demand by the host.
export { findFolded, foldCase, foldQuery } from './caseFold';
export { clearWorkspaceFileCache, listWorkspaceFiles } from './workspaceFiles';
export { openGlobalSearch, openQuickOpen, openSearch } from './searchDialogs';
export { SearchDialogHost } from './SearchDialogHost';
