// Keys of preview mode: Enter completes a typed opening fence (or "$$") into
// a closed block and enters it, pushes a heading down, adds a line at a
// widget's edge, and keeps a new line of fenced code in a list item or quote
// inside it; the arrow keys enter the widget next to the caret's line; the
// deletion keys delete text, never a whole block, next to a widget.
import {
  deleteCharBackward,
  deleteCharForward,
  deleteGroupBackward,
  deleteGroupForward,
} from '@codemirror/commands';
import { syntaxTree } from '@codemirror/language';
import { EditorSelection, type Transaction } from '@codemirror/state';
import { EditorView, type Command, type KeyBinding } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { liveBlockRange, widgetEndingAt, widgetStartingAt } from '../core';
import type { SharedEditorOptions } from '../core';
import { enterNewBlock, focusBlock } from '../blocks';
import { fencePattern, pendingFencesOf, setPendingFences } from './pendingFences';
import { treeWithoutPendingFences } from './pendingFenceTree';
import { previewStateOf } from './previewField';

const blockWidgetSelector = [
  'md-codeblock-widget', 'md-table-widget', 'md-image-widget', 'md-mermaid-widget',
  'md-frontmatter-widget', 'md-hr-widget', 'md-math-block', 'md-metadata-widget', 'md-html-widget',
].map((c) => `.${c}`).join(','); // prettier-ignore

function inPreview(view: EditorView): boolean {
  return previewStateOf(view.state) !== null;
}

/**
 * Closes the fence (or "$$") on the caret's line and enters the new block.
 * `pendingOnly` limits it to lines in the pending list.
 */
export function completeFence(view: EditorView, pendingOnly: boolean): boolean {
  const { state } = view;
  const main = state.selection.main;
  if (!main.empty || state.readOnly) return false;
  const line = state.doc.lineAt(main.head);
  const pending = pendingFencesOf(state);
  const isPending = pending.includes(line.from);
  if (pendingOnly && !isPending) return false;
  if (main.head !== line.to) return false;
  const fence = fencePattern.exec(line.text);
  const math = /^\$\$\s*$/.test(line.text);
  if (!fence && !math) return false;
  if (fence && !isPending) {
    for (
      let node: SyntaxNode | null = treeWithoutPendingFences(state, pending, line.to).resolveInner(
        line.from,
        1,
      );
      node;
      node = node.parent
    ) {
      if (node.name !== 'FencedCode') continue;
      if (node.getChildren('CodeMark').length >= 2) {
        const widget = widgetStartingAt(view, node.from);
        if (widget) focusBlock(view, widget, 'start');
        return true;
      }
      break;
    }
  }
  const closing = fence ? fence[1] : '$$';
  const insert = `\n${closing}`;
  view.dispatch({
    changes: { from: line.to, insert },
    selection: EditorSelection.cursor(line.to + insert.length),
    effects: setPendingFences.of(
      pending
        .filter((pos) => pos !== line.from)
        .map((pos) => (pos > line.to ? pos + insert.length : pos)),
    ),
    userEvent: 'input.block',
  });
  enterNewBlock(view, line.from, line.to + insert.length);
  return true;
}

function headingPushDown(view: EditorView): boolean {
  const main = view.state.selection.main;
  if (!main.empty || view.state.readOnly) return false;
  const line = view.state.doc.lineAt(main.head);
  if (main.head !== line.from || !/^\s{0,3}#{1,6}(?:\s|$)/.test(line.text)) return false;
  view.dispatch({
    changes: { from: line.from, insert: '\n' },
    selection: EditorSelection.cursor(line.from),
    userEvent: 'input',
  });
  return true;
}

/**
 * Enter at the end of a line of fenced code that lies in a list item or a
 * quote: the new line starts where the fence does (list markers become
 * spaces, quote marks stay), so the code and its closing fence stay in the
 * item. Left alone, the line would start at the margin and end the item,
 * and with it the code: a fence typed there would open another block.
 */
function fencedCodeLineInContainer(view: EditorView): boolean {
  const { state } = view;
  const main = state.selection.main;
  if (!main.empty || state.readOnly) return false;
  const line = state.doc.lineAt(main.head);
  if (main.head !== line.to) return false;
  let fenced: SyntaxNode | null = null;
  let contained = false;
  for (
    let node: SyntaxNode | null = syntaxTree(state).resolveInner(main.head, -1);
    node;
    node = node.parent
  ) {
    if (node.name === 'FencedCode') fenced ??= node;
    else if (fenced && (node.name === 'ListItem' || node.name === 'Blockquote')) contained = true;
  }
  if (!fenced || !contained) return false;
  const opening = state.doc.lineAt(fenced.from);
  const prefix = opening.text
    .slice(0, fenced.from - opening.from)
    .replace(/[-+*]|\d+[.)]/g, (marker) => ' '.repeat(marker.length));
  const insert = `\n${prefix}`;
  view.dispatch({
    changes: { from: main.head, insert },
    selection: EditorSelection.cursor(main.head + insert.length),
    scrollIntoView: true,
    userEvent: 'input',
  });
  return true;
}

function blockEdgeLine(view: EditorView): boolean {
  const main = view.state.selection.main;
  if (!main.empty || view.state.readOnly) return false;
  for (const element of view.contentDOM.querySelectorAll<HTMLElement>(blockWidgetSelector)) {
    const range = liveBlockRange(view, element);
    if (!range) continue;
    if (main.head === range.from) {
      view.dispatch({
        changes: { from: range.from, insert: '\n' },
        selection: EditorSelection.cursor(range.from),
        userEvent: 'input',
      });
      return true;
    }
    if (main.head === range.to) {
      view.dispatch({
        changes: { from: range.to, insert: '\n' },
        selection: EditorSelection.cursor(range.to + 1),
        userEvent: 'input',
      });
      return true;
    }
  }
  return false;
}

function enterAdjacent(view: EditorView, direction: 'down' | 'right' | 'up' | 'left'): boolean {
  const main = view.state.selection.main;
  if (!main.empty || view.state.readOnly) return false;
  const line = view.state.doc.lineAt(main.head);
  if (direction === 'down' || direction === 'right') {
    if (direction === 'right' && main.head !== line.to) return false;
    const widget = widgetStartingAt(view, line.to + 1);
    return widget ? focusBlock(view, widget, 'start') : false;
  }
  if (direction === 'left' && main.head !== line.from) return false;
  if (line.from === 0) return false;
  const widget = widgetEndingAt(view, line.from - 1);
  return widget ? focusBlock(view, widget, 'end') : false;
}

/** Whether `pos` lies strictly inside one of the view's atomic ranges (a drawn block). */
function insideAtomicRange(view: EditorView, pos: number): boolean {
  let inside = false;
  for (const ranges of view.state.facet(EditorView.atomicRanges)) {
    ranges(view).between(pos, pos, (from, to) => {
      if (from < pos && pos < to) inside = true;
      return inside ? false : undefined;
    });
    if (inside) break;
  }
  return inside;
}

/**
 * A deletion key with the caret next to a block widget deletes what it
 * deletes in any text: one character, or one word. The library's commands
 * widen a deletion that reaches into an atomic range to the whole range,
 * and every drawn block is one, so one Backspace after a line typed under a
 * table (which joins the table), at the end of a document ending with a
 * rule or a formula, or Delete before a block opening the document, took
 * the whole block with it. A block goes only when it is deleted as a block
 * (a selected block, an emptied source, a selection over it). False, so
 * the ordinary keys run, when the caret's deletion stays clear of blocks.
 */
function deleteText(command: Command): Command {
  return (view) => {
    if (!inPreview(view) || view.state.readOnly) return false;
    if (view.state.selection.ranges.some((range) => !range.empty)) return false;
    // Run against the state alone: the command then leaves atomic ranges alone.
    let deletion: Transaction | null = null;
    const target = { state: view.state, dispatch: (tr: Transaction) => (deletion = tr) };
    if (!command(target as unknown as EditorView) || deletion === null) return false;
    const found: Transaction = deletion;
    let reachesBlock = false;
    found.changes.iterChangedRanges((fromA, toA) => {
      if (insideAtomicRange(view, fromA) || insideAtomicRange(view, toA)) reachesBlock = true;
    });
    if (!reachesBlock) return false;
    view.dispatch(found);
    return true;
  };
}

/** The deletion keys of preview mode, bound after the table keys and before the library's. */
export function textDeletionKeys(): KeyBinding[] {
  return [
    {
      key: 'Backspace',
      run: deleteText(deleteCharBackward),
      shift: deleteText(deleteCharBackward),
    },
    { key: 'Delete', run: deleteText(deleteCharForward) },
    { key: 'Mod-Backspace', mac: 'Alt-Backspace', run: deleteText(deleteGroupBackward) },
    { key: 'Mod-Delete', mac: 'Alt-Delete', run: deleteText(deleteGroupForward) },
  ];
}

export function previewKeys(_options: SharedEditorOptions): KeyBinding[] {
  const previewOnly = (run: (view: EditorView) => boolean) => (view: EditorView) =>
    inPreview(view) && run(view);
  return [
    {
      key: 'Enter',
      run: previewOnly(
        (view) =>
          completeFence(view, true) ||
          headingPushDown(view) ||
          blockEdgeLine(view) ||
          completeFence(view, false) ||
          fencedCodeLineInContainer(view),
      ),
    },
    { key: 'ArrowDown', run: (view) => enterAdjacent(view, 'down') },
    { key: 'ArrowRight', run: (view) => enterAdjacent(view, 'right') },
    { key: 'ArrowUp', run: (view) => enterAdjacent(view, 'up') },
    { key: 'ArrowLeft', run: (view) => enterAdjacent(view, 'left') },
  ];
}
