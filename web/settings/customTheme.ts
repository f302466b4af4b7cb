// The user stylesheet: a CSS file chosen by the user, read like a document,
// confined to the editor host and injected as the host's last child.
import { readTextFile } from '../platform';
import { getSetting, removeSetting, setSetting } from '../base/settings';
import { rescopeStylesheet } from './rescope';

export const customCssKey = 'parvex.customCss';
export const customCssElementId = 'parvex-custom-css';
export const customCssChangedEvent = 'parvex-custom-css-changed';

/** Reads a text file with the document reader, so its encoding is detected the same way. */
export type TextReader = (path: string) => Promise<string>;

const readWithBackend: TextReader = async (path) => (await readTextFile(path)).content;

/** The stored stylesheet path, or null. */
export function getCustomCssPath(): string | null {
  return getSetting(customCssKey);
}

/** Stores the path (an empty or null path removes the setting) and announces the change. */
export function setCustomCssPath(path: string | null): void {
  if (path) setSetting(customCssKey, path);
  else removeSetting(customCssKey);
  window.dispatchEvent(new Event(customCssChangedEvent));
}

function findStyleElement(root: Element): HTMLStyleElement | null {
  for (const child of Array.from(root.children)) {
    if (child.id === customCssElementId && child instanceof HTMLStyleElement) return child;
  }
  return null;
}

/** Removes the host's user stylesheet element, if it has one. */
export function removeCustomCss(root: Element | null | undefined): void {
  if (!root) return;
  findStyleElement(root)?.remove();
}

/**
 * Loads the user stylesheet into the host again. The element is appended at
 * once, empty, and filled when the file arrives; a result for a path that is
 * no longer the element's, or for an element that left the document, is
 * dropped. A file that cannot be read leaves no element and no message.
 */
export async function applyCustomCss(
  root: Element | null | undefined,
  readText: TextReader = readWithBackend,
): Promise<void> {
  if (!root) return;
  removeCustomCss(root);
  const path = getCustomCssPath();
  if (!path) return;
  const style = document.createElement('style');
  style.id = customCssElementId;
  style.dataset.path = path;
  root.appendChild(style);
  try {
    const text = await readText(path);
    if (!style.isConnected || style.dataset.path !== path) return;
    style.textContent = rescopeStylesheet(text);
  } catch {
    if (style.isConnected) style.remove();
  }
}
