// An editor's host element and the window around it: a read-only document
// refuses typing, pasting and dropping (also into a widget's own source
// area), and the user stylesheet and the drawings' theme follow their
// changes.
import type { EditorCore } from './editorCore';
import {
  applyEditorStylesheet,
  customCssChangedEvent,
  removeEditorStylesheet,
  visualThemeChangedEvent,
} from './host';

const refusedWhileReadOnly = ['beforeinput', 'paste', 'drop'];

/** Wires `core`'s host `host`; returns what undoes it (not the editor's end). */
export function wireEditorHost(core: EditorCore, host: HTMLElement): () => void {
  const refuseWhileReadOnly = (event: Event) => {
    if (!core.readOnly) return;
    event.preventDefault();
    event.stopPropagation();
  };
  for (const type of refusedWhileReadOnly) host.addEventListener(type, refuseWhileReadOnly, true);

  applyEditorStylesheet(host);
  const onCustomCss = () => applyEditorStylesheet(host);
  const onTheme = () => core.refreshPreview();
  window.addEventListener(customCssChangedEvent, onCustomCss);
  window.addEventListener(visualThemeChangedEvent, onTheme);

  return () => {
    for (const type of refusedWhileReadOnly)
      host.removeEventListener(type, refuseWhileReadOnly, true);
    window.removeEventListener(customCssChangedEvent, onCustomCss);
    window.removeEventListener(visualThemeChangedEvent, onTheme);
    removeEditorStylesheet(host);
  };
}
