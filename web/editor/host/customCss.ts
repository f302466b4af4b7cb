// How the editor applies the user stylesheet to its element. The theme
// module registers its functions here; until it does, editors carry none.

export interface EditorStylesheetHooks {
  /** Loads the user stylesheet into the editor's root element (again). */
  apply(root: HTMLElement): void;
  /** Removes it from the element. */
  remove(root: HTMLElement): void;
}

let hooks: EditorStylesheetHooks | null = null;

/** Registers (or with null removes) the user-stylesheet functions every editor uses. */
export function setEditorStylesheetHooks(next: EditorStylesheetHooks | null): void {
  hooks = next;
}

export function applyEditorStylesheet(root: HTMLElement): void {
  hooks?.apply(root);
}

export function removeEditorStylesheet(root: HTMLElement): void {
  hooks?.remove(root);
}

/** Window events: the user stylesheet changed; the colour or Markdown theme changed. */
export const customCssChangedEvent = 'parvex-custom-css-changed';
export const visualThemeChangedEvent = 'parvex-visual-theme-changed';
