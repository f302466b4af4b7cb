// The menus' clipboard actions. Copy prefers what the person sees selected
// (table cells, rendered text); paste always takes the clipboard's plain
// text through the shell, never converting HTML.
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { readClipboardText, writeClipboardText } from '../../platform';
import { selectedTableCellsText } from '../tables';

export type ClipboardActionKind = 'cut' | 'copy' | 'paste' | 'pastePlain';

/** The page selection's text when it starts inside the editor and is not empty, else "". */
export function pageSelectionTextIn(root: Element): string {
  const selection = window.getSelection();
  const anchor = selection?.anchorNode;
  if (!selection || !anchor || !root.contains(anchor)) return '';
  return selection.toString();
}

async function pasteText(view: EditorView): Promise<void> {
  let text: string;
  try {
    text = await readClipboardText();
  } catch {
    return;
  }
  if (!view.dom.isConnected) return;
  const { from, to } = view.state.selection.main;
  view.dispatch({
    changes: { from, to, insert: text },
    selection: EditorSelection.cursor(from + text.length),
    scrollIntoView: true,
    userEvent: 'input.paste',
  });
}

/**
 * Runs a clipboard action; false when a cut or copy found nothing to act
 * on. Clipboard failures are ignored.
 */
export function clipboardAction(view: EditorView, kind: ClipboardActionKind): boolean {
  if (kind === 'copy') {
    const shown = selectedTableCellsText(document.activeElement) ?? pageSelectionTextIn(view.dom);
    if (shown !== '') {
      writeClipboardText(shown).catch(() => undefined);
      return true;
    }
  }
  view.focus();
  if (kind === 'paste' || kind === 'pastePlain') {
    void pasteText(view);
    return true;
  }
  if (document.execCommand?.(kind)) return true;
  const main = view.state.selection.main;
  if (main.empty) return false;
  navigator.clipboard?.writeText(view.state.sliceDoc(main.from, main.to)).catch(() => undefined);
  if (kind === 'cut') {
    view.dispatch({
      changes: { from: main.from, to: main.to },
      selection: EditorSelection.cursor(main.from),
      userEvent: 'delete.cut',
    });
  }
  return true;
}
