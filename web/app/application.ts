// The main window's application as the bootstrap loads it, beside the
// settings: the App, the UI library's renderer, and what applies the loaded
// settings before the first render. Kept out of the entry chunk so the
// start-up shell is painted before any of it is fetched or evaluated.
import { createElement, StrictMode, useLayoutEffect, type ComponentType } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { getLocale, setLocale } from '../base/messages';
import { applyEditorCssVars, applyMarkdownTheme } from '../base/settings';
import { applyPlatformClass } from '../base';
import { applyColorTheme } from '../settings/index';
// The whole stylesheet: the chunk's import resolves only once it has loaded,
// so the App's first render is styled.
import '../settings/styles/app.css';
import { dropFirstPaintStylesheet } from './firstPaintStylesheet';

export { App } from './App';

dropFirstPaintStylesheet();

/**
 * Platform class again, language (stored, so every start saves it once),
 * colour theme, editor variables and Markdown theme (both themes refreshing
 * their remembered copies), in this order.
 */
export function applyLoadedSettings(): void {
  applyPlatformClass();
  setLocale(getLocale());
  applyColorTheme();
  applyEditorCssVars();
  applyMarkdownTheme();
}

/** Calls `onCommit` once, when the tree it closes has first reached the page. */
function FirstCommit({ onCommit }: { onCommit: () => void }) {
  useLayoutEffect(() => {
    onCommit();
  }, [onCommit]);
  return null;
}

/**
 * Creates the root on `container` and renders `App` in strict mode; the
 * first render replaces the start-up shell. The render itself happens
 * later, when React gets to it; `onCommitted` is called once it is in the
 * page (before it is painted).
 */
export function renderApp(
  container: HTMLElement,
  App: ComponentType,
  onCommitted: () => void = () => {},
): Root {
  let committed = false;
  const onCommit = () => {
    if (committed) return;
    committed = true;
    onCommitted();
  };
  const root = createRoot(container);
  root.render(
    createElement(StrictMode, null, createElement(App), createElement(FirstCommit, { onCommit })),
  );
  return root;
}
