// The App's table of named commands. Event subscriptions, the native-menu
// listener and other handlers registered once at mount call through this
// table; the App refreshes it on every render, so they always reach the
// current version of each command.
import type { SidebarTab } from '../base/settings';

export interface LoadOptions {
  external?: boolean;
  restore?: boolean;
  linkAnchor?: string;
}

export interface AppCommands {
  loadFile(path: string, options?: LoadOptions): Promise<boolean>;
  openFile(): Promise<unknown>;
  /** The saved path, or null when nothing was saved. */
  saveTab(id?: string): Promise<string | null>;
  saveAs(): Promise<unknown>;
  exportHtml(): Promise<void>;
  exportPdf(): Promise<void>;
  handleExternalChange(): Promise<void>;
  handleToggleFocus(): void;
  handleToggleTypewriter(): void;
  handleCheckUpdates(): void;
  handleNewFile(): void;
  handleCloseFile(ids?: string | readonly string[]): Promise<void>;
  handleReopenClosed(): void;
  openFolder(): void;
  runEditorAction(name: string): void;
  toggleEditorMode(): void;
  handleSidebarTab(tab: SidebarTab): void;
}

const idle = async () => undefined;

/** The table; every entry does nothing until the App has rendered once. */
export const appCommands: AppCommands = {
  loadFile: async () => false,
  openFile: idle,
  saveTab: async () => null,
  saveAs: idle,
  exportHtml: idle,
  exportPdf: idle,
  handleExternalChange: idle,
  handleToggleFocus: () => undefined,
  handleToggleTypewriter: () => undefined,
  handleCheckUpdates: () => undefined,
  handleNewFile: () => undefined,
  handleCloseFile: idle,
  handleReopenClosed: () => undefined,
  openFolder: () => undefined,
  runEditorAction: () => undefined,
  toggleEditorMode: () => undefined,
  handleSidebarTab: () => undefined,
};

/** Replaces the table's entries with the App's current ones. */
export function refreshAppCommands(commands: AppCommands): void {
  Object.assign(appCommands, commands);
}
