// The workspace folders as the document commands reach them: the roots the
// sidebar shows, the stored folder list ("parvex.workspaceFolders") and the
// tree's refresh. They arrive with the workspace sidebar; until then no
// roots are shown or stored and these calls change nothing.

/** The folders the sidebar shows now. */
export function workspaceRoots(): string[] {
  return [];
}

/** The stored workspace folders. */
export function storedWorkspaceFolders(): string[] {
  return [];
}

/** Makes the sidebar show these roots. */
export function showWorkspaceRoots(roots: readonly string[]): void {
  void roots;
}

/** Stores the workspace folder list. */
export function setWorkspaceFolders(folders: readonly string[]): void {
  void folders;
}

/** Asks every workspace tree to list its loaded folders again. */
export function refreshWorkspaceTree(): void {}
