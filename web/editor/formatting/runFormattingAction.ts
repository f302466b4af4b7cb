// The formatting actions by name: inline markers, headings, lists, quotes,
// blocks, links and images, the clipboard and copy as HTML.
import type { EditorView } from '@codemirror/view';
import { buildToc } from '../../base/markdown';
import { getLocale, translate } from '../../base/messages';
import { docText } from '../core';
import { copyAsHtml } from './copyAsHtml';
import { showMessage } from '../host';
import { focusBlockAt } from '../blocks';
import { clipboardAction } from './clipboard';
import { insertBlockAfterLine, insertImage, insertLink } from './insertions';
import { linePrefixPatterns, setHeadingLevel, toggleLinePrefix } from './linePrefix';
import { toggleWrap } from './toggleWrap';

const wraps: Record<string, [string, string]> = {
  bold: ['**', '**'],
  italic: ['*', '*'],
  strikethrough: ['~~', '~~'],
  inlineCode: ['`', '`'],
  highlight: ['==', '=='],
  underline: ['<u>', '</u>'],
  superscript: ['<sup>', '</sup>'],
  subscript: ['<sub>', '</sub>'],
};

const headings: Record<string, number> = {
  paragraph: 0,
  heading1: 1,
  heading2: 2,
  heading3: 3,
  heading4: 4,
  heading5: 5,
  heading6: 6,
};

/** Blocks placed after the current line, with the cursor's offset from the end of the insertion. */
const blocks: Record<string, [string, number]> = {
  hr: ['---', 0],
  codeBlock: ['```\n\n```', -4],
  mathBlock: ['$$\n\n$$', -3],
  mermaid: ['```mermaid\ngraph TD\n  A --> B\n```', -4],
};

/** Inserts a block after the current line; in the live preview the caret goes into its widget. */
function insertBlock(view: EditorView, text: string, cursorOffset: number): void {
  insertBlockAfterLine(view, text, cursorOffset);
  // The preview draws a code, formula or diagram block as a widget the caret
  // cannot stand inside: its own source takes the typing instead. In source
  // mode no widget is drawn and this does nothing.
  if (cursorOffset === 0) return;
  const blockStart = view.state.selection.main.head - cursorOffset - text.length;
  focusBlockAt(view, blockStart);
}

function insertToc(view: EditorView): void {
  const toc = buildToc(docText(view.state.doc));
  if (toc === '') {
    showMessage(translate(getLocale(), 'toast.noHeadings'));
    return;
  }
  insertBlockAfterLine(view, toc);
}

/**
 * Runs a formatting action; undefined when the name is not one of them (the
 * caller goes on with its other actions), else whether it was handled.
 */
export function runFormattingAction(view: EditorView, name: string): boolean | undefined {
  if (name in wraps) {
    toggleWrap(view, ...wraps[name]);
    view.focus();
    return true;
  }
  if (name in headings) {
    setHeadingLevel(view, headings[name]);
    view.focus();
    return true;
  }
  if (name in blocks) {
    insertBlock(view, ...blocks[name]);
    return true;
  }
  switch (name) {
    case 'bulletList':
      toggleLinePrefix(view, '- ', linePrefixPatterns.bullet);
      break;
    case 'orderedList':
      toggleLinePrefix(view, '1. ', linePrefixPatterns.ordered, true);
      break;
    case 'taskList':
      toggleLinePrefix(view, '- [ ] ', linePrefixPatterns.task);
      break;
    case 'blockquote':
      toggleLinePrefix(view, '> ', linePrefixPatterns.quote);
      break;
    case 'link':
      void insertLink(view);
      return true;
    case 'image':
      void insertImage(view);
      return true;
    case 'toc':
      insertToc(view);
      return true;
    case 'copyHtml':
      void copyAsHtml(view);
      return true;
    case 'cut':
    case 'copy':
    case 'paste':
    case 'pastePlain':
      return clipboardAction(view, name);
    default:
      return undefined;
  }
  view.focus();
  return true;
}
