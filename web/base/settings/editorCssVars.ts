// The editor's custom properties on the root element, derived from the
// current preferences through the table's CSS column. The stylesheet has a
// fallback for every one of them.
import { readPreference } from './preferences';
import { preferenceNames, preferenceRow, type PreferenceName } from './preferenceTable';

export { bodyFontStacks, monoFontStacks, editorMaxWidths } from './preferenceTable';

const read = (name: string) => readPreference(name as PreferenceName);

/** The property values for the current preferences; null means "remove". */
export function editorCssVars(): Record<string, string | null> {
  const vars: Record<string, string | null> = {};
  for (const name of preferenceNames) {
    const row = preferenceRow(name);
    if (row.css) Object.assign(vars, row.css(readPreference(name) as never, read));
  }
  return vars;
}

/** Whether a preference feeds any of the editor's variables. */
export function feedsEditorCssVars(name: PreferenceName): boolean {
  return preferenceRow(name).css !== undefined;
}

/** Writes the editor variables on the root element. */
export function applyEditorCssVars(root: HTMLElement = document.documentElement): void {
  for (const [name, value] of Object.entries(editorCssVars())) {
    if (value === null) root.style.removeProperty(name);
    else root.style.setProperty(name, value);
  }
}
