// A block selected as a whole (a rule, an image): it takes the focus on a
// press, and the keys delete it, open it for editing, or leave it.
import type { EditorView } from '@codemirror/view';
import { documentEdgeKey, exitBlock, typedCharacter } from './blockEdges';
import { deleteBlock } from './writeBack';

/** A block selected as a whole (rules, images): focus, delete, edit, leave with the keys. */
export function makeSelectableBlock(view: EditorView, root: HTMLElement, edit?: () => void): void {
  root.tabIndex = -1;
  root.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    root.focus();
  });
  root.addEventListener('focus', () => root.classList.add('md-block--selected'));
  root.addEventListener('blur', () => root.classList.remove('md-block--selected'));
  root.addEventListener('dblclick', () => {
    if (edit && !view.state.readOnly) edit();
  });
  root.addEventListener('keydown', (event) => {
    if (event.target !== root) return;
    if (documentEdgeKey(view, event)) {
      event.preventDefault();
      event.stopPropagation();
      return;
    }
    // A character typed on a selected block goes on after it: the caret
    // leaves the block (a block ending the document gets a line after it)
    // before the browser delivers the character, to the editor.
    if (typedCharacter(event) && !view.state.readOnly) {
      exitBlock(view, root, 'after', true);
      return;
    }
    const handled = (() => {
      switch (event.key) {
        case 'Backspace':
        case 'Delete':
          if (view.state.readOnly) return false;
          deleteBlock(view, root);
          return true;
        case 'Enter':
          if (edit && !view.state.readOnly) edit();
          return true;
        case 'Escape':
        case 'ArrowDown':
        case 'ArrowRight':
          exitBlock(view, root, 'after');
          return true;
        case 'ArrowUp':
        case 'ArrowLeft':
          exitBlock(view, root, 'before');
          return true;
        default:
          return false;
      }
    })();
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
  });
}
