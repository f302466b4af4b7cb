// The editor's custom properties on the root element, derived from the
// current preferences. The stylesheet has a fallback for every one of them.
import {
  getEditorWidthPreset,
  getEditorZoom,
  getFocusMaxWidth,
  getFontFamily,
  getFontSize,
  getLineHeight,
  getMonoFontFamily,
  getTypewriterPadding,
  type EditorWidthPreset,
  type FontFamilyChoice,
  type MonoFontFamilyChoice,
} from './preferences';

export const bodyFontStacks: Readonly<Record<FontFamilyChoice, string>> = {
  system: 'system-ui, -apple-system, Segoe UI, Microsoft YaHei, PingFang SC, sans-serif',
  serif: 'Georgia, Cambria, Times New Roman, serif',
};

export const monoFontStacks: Readonly<Record<MonoFontFamilyChoice, string>> = {
  jetbrains: 'JetBrains Mono, ui-monospace, Consolas, monospace',
  system: 'ui-monospace, Cascadia Code, Consolas, monospace',
};

export const editorMaxWidths: Readonly<Record<EditorWidthPreset, string>> = {
  compact: '46rem',
  standard: '64rem',
  wide: '80rem',
  full: '95vw',
};

/** The property values for the current preferences; null means "remove". */
export function editorCssVars(): Record<string, string | null> {
  const fontSize = getFontSize();
  const zoom = getEditorZoom();
  const fontFamily = getFontFamily();
  const bodyStack = bodyFontStacks[fontFamily];
  return {
    '--editor-font-size': `${fontSize}px`,
    '--editor-line-height': String(getLineHeight()),
    '--editor-max-width': editorMaxWidths[getEditorWidthPreset()],
    '--editor-focus-max-width': `${getFocusMaxWidth()}rem`,
    '--typewriter-padding': `${getTypewriterPadding()}vh`,
    '--editor-font-family': bodyStack,
    '--editor-custom-font': fontFamily === 'system' ? null : bodyStack,
    '--editor-mono-font': monoFontStacks[getMonoFontFamily()],
    '--editor-zoom': String(zoom / 100),
    '--editor-render-font-size': `${(fontSize * zoom) / 100}px`,
  };
}

/** Writes the editor variables on the root element. */
export function applyEditorCssVars(root: HTMLElement = document.documentElement): void {
  for (const [name, value] of Object.entries(editorCssVars())) {
    if (value === null) root.style.removeProperty(name);
    else root.style.setProperty(name, value);
  }
}
