// Editing the cells of a table widget: entering and leaving a cell, typing
// (written back once per frame), paste as plain text, line breaks, drag
// selection of a rectangle of cells, the cell keys and the toolbar. Events
// are bound once on the widget's root and find their cell by delegation, so
// cells redrawn in place keep working.
import { redo, undo } from '@codemirror/commands';
import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { writeClipboardText } from '../../platform';
import { liveBlockRange } from '../core';
import { followLink } from '../host';
import { exitBlock } from '../blocks';
import { cellText, editingText, showCell, showEditingText } from './cellDisplay';
import {
  allCells,
  cellAt,
  cellOf,
  cellPosition,
  cellRows,
  focusCell,
  placeCaret,
  placeCaretAt,
  rememberFocus,
} from './cellFocus';
import { clearCellSelection, selectCells, selectedCells, selectedCellsText } from './copyCells';
import { deleteTable } from './deleteTable';
import { applyTableAction } from './tableActions';
import { padTable, type TableAlign } from './tableData';
import {
  flushScheduledSync,
  isEditingCell,
  isWritingBack,
  readTableData,
  scheduleSync,
  storeAligns,
  syncTable,
  writeTable,
} from './tableSync';
import { placeTableMenu } from './menuPlacement';
import { closeToolbarMenus, showToolbarMenu } from './tableToolbar';

function columnAlign(root: HTMLElement, col: number): TableAlign {
  const aligns = (root.dataset.tableAligns ?? '').split(',');
  const align = aligns[col];
  return align === 'center' || align === 'right' ? align : 'left';
}

/** Shows a cell in editing form: its `raw` text with "<br>"s as line breaks. */
function enterEditing(view: EditorView, root: HTMLElement, cell: HTMLElement): boolean {
  if (view.state.readOnly) {
    cell.contentEditable = 'false';
    return false;
  }
  cell.contentEditable = 'true';
  root.classList.add('md-table-widget--focused');
  if (!isEditingCell(cell)) {
    cell.dataset.editing = '1';
    showEditingText(cell, editingText(cell.dataset.raw ?? ''));
  }
  return true;
}

/** Returns a cell to display form after its text became `raw`. */
function leaveEditing(root: HTMLElement, cell: HTMLElement): void {
  if (!isEditingCell(cell)) return;
  const raw = cellText(cell);
  cell.dataset.raw = raw;
  const own = cell.dataset.cellAlign;
  const stored = own ? `<!--vorlane-align:${own}-->${raw}` : raw;
  showCell(
    cell,
    stored,
    columnAlign(root, Number(cell.dataset.col) || 0),
    cell.dataset.documentPath ?? null,
  );
}

/** The caret's offsets in a cell's editing text (selection start and end), or null. */
function caretSpan(cell: HTMLElement): { start: number; end: number } | null {
  const selection = cell.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!cell.contains(range.startContainer) || !cell.contains(range.endContainer)) return null;
  return {
    start: cellText(cell, { node: range.startContainer, offset: range.startOffset }).length,
    end: cellText(cell, { node: range.endContainer, offset: range.endOffset }).length,
  };
}

/** Replaces the selection in a cell (or appends) by `inserted`, caret after it. */
function insertIntoCell(cell: HTMLElement, inserted: string): void {
  const text = cellText(cell);
  const span = caretSpan(cell) ?? { start: text.length, end: text.length };
  showEditingText(cell, text.slice(0, span.start) + inserted + text.slice(span.end));
  placeCaretAt(cell, span.start + inserted.length);
}

function leaveTable(view: EditorView, root: HTMLElement, where: 'before' | 'after'): void {
  syncTable(view, root);
  clearCellSelection(root);
  exitBlock(view, root, where);
}

/**
 * The part of the editor the window shows, top and bottom in viewport
 * pixels: the scroller's box cut to the window.
 */
function visibleEditorSpan(view: EditorView): { top: number; bottom: number } {
  const box = view.scrollDOM.getBoundingClientRect();
  const windowHeight = view.dom.ownerDocument.defaultView?.innerHeight ?? box.bottom;
  return { top: Math.max(0, box.top), bottom: Math.min(windowHeight, box.bottom) };
}

/**
 * Opens the toolbar's menu below its toggle, or above it when the editor
 * shows no room below (measured with the menu open, before it is drawn).
 */
function openToolbarMenu(view: EditorView, root: HTMLElement, menu: HTMLElement): void {
  menu.classList.remove('md-table-toolbar-menu--up');
  menu.style.removeProperty('max-height');
  menu.style.removeProperty('overflow-y');
  showToolbarMenu(menu);
  const toggle = root.querySelector('[data-action="menu-toggle"]');
  if (!toggle) return;
  const height = menu.getBoundingClientRect().height;
  const placement = placeTableMenu(toggle.getBoundingClientRect(), height, visibleEditorSpan(view));
  menu.classList.toggle('md-table-toolbar-menu--up', placement.direction === 'up');
  // A menu cut to the room it has scrolls; the limit is on its content box,
  // inside its padding and border.
  if (placement.maxHeight !== null) {
    const frame = height - (parseFloat(getComputedStyle(menu).height) || height);
    menu.style.maxHeight = `${Math.max(0, placement.maxHeight - frame)}px`;
    menu.style.overflowY = 'auto';
  }
}

/**
 * Runs a toolbar button's action, or (`from` "menu") an editor menu's table
 * action while a cell of this widget has the focus. The two differ only in
 * alignment without selected cells: the toolbar aligns every column, the
 * menu the focused cell's column, as its entry does on a table's source.
 */
async function runToolbarAction(
  view: EditorView,
  root: HTMLElement,
  action: string,
  from: 'toolbar' | 'menu' = 'toolbar',
): Promise<void> {
  if (action === 'menu-toggle') {
    const menu = root.querySelector('.md-table-toolbar-menu');
    const wasOpen = menu?.classList.contains('is-open') ?? false;
    closeToolbarMenus();
    if (menu instanceof HTMLElement && !wasOpen) openToolbarMenu(view, root, menu);
    return;
  }
  closeToolbarMenus();
  if (view.state.readOnly) return;
  flushScheduledSync(root);
  if (action === 'delete') {
    const range = liveBlockRange(view, root);
    if (!range) return;
    const length = range.to - range.from;
    await deleteTable(view, () => {
      const now = liveBlockRange(view, root);
      return now ? now : view.state.doc.length >= range.from + length ? range : null;
    });
    return;
  }
  if (action.startsWith('align-') && (from === 'toolbar' || selectedCells(root).length > 0)) {
    const align = action.slice('align-'.length) as TableAlign;
    const selected = selectedCells(root);
    if (selected.length > 0) {
      for (const cell of selected) {
        cell.dataset.cellAlign = align;
        cell.style.textAlign = align;
      }
      syncTable(view, root, 'operation');
      return;
    }
    const data = readTableData(root);
    const count = padTable(data).aligns.length;
    data.aligns = new Array<TableAlign>(count).fill(align);
    storeAligns(root, data.aligns);
    for (const cell of allCells(root)) {
      if (!cell.dataset.cellAlign) cell.style.textAlign = align;
    }
    writeTable(view, root, data, 'operation');
    return;
  }
  const range = liveBlockRange(view, root);
  if (!range) return;
  const focused = cellOf(document.activeElement);
  const at = focused && root.contains(focused) ? cellPosition(focused) : { row: 0, col: 0 };
  const result = applyTableAction(readTableData(root), at.row, at.col, action);
  if (!result) return;
  const data = padTable(result.data);
  storeAligns(root, data.aligns);
  rememberFocus(view, range.from, result.focus);
  writeTable(view, root, data, 'operation');
}

/**
 * Runs an editor menu's table action ("row-below", …, "delete") on the
 * table whose cell has the focus, on that cell's row and column, as the
 * table's toolbar does: the editor's caret stays where it was before the
 * cell took the focus, and acting there would change a row or column the
 * person did not choose. False when no cell of this view has the focus.
 */
export function runActionOnFocusedCell(view: EditorView, action: string): boolean {
  const cell = cellOf(document.activeElement);
  const root = cell?.closest<HTMLElement>('.md-table-widget');
  if (!cell || !root || !view.contentDOM.contains(root)) return false;
  void runToolbarAction(view, root, action, 'menu');
  return true;
}

/** Wires every cell and toolbar event of a widget's root. */
export function bindCellEvents(view: EditorView, root: HTMLElement): void {
  let composing = false;
  // The cell this table's drag selection started from: each table keeps
  // its own, and the drag ends at the next mouse-up anywhere in the page.
  let dragStart: HTMLElement | null = null;
  const readOnly = () => view.state.readOnly;
  const stop = (event: Event) => {
    event.preventDefault();
    event.stopPropagation();
  };
  const changed = () => scheduleSync(view, root);

  root.addEventListener('mousedown', (event) => {
    const target = event.target as HTMLElement;
    const toolbarButton = target.closest?.<HTMLElement>('.md-table-toolbar [data-action]');
    if (toolbarButton && root.contains(toolbarButton)) {
      stop(event);
      root.classList.add('md-table-widget--focused');
      void runToolbarAction(view, root, toolbarButton.dataset.action ?? '');
      return;
    }
    if (target.closest?.('.md-table-toolbar')) {
      stop(event);
      return;
    }
    const cell = cellOf(target);
    if (!cell || event.button !== 0) return;
    const link = target.closest?.<HTMLElement>('[data-html-href], .md-table-link');
    if (link && (event.ctrlKey || event.metaKey)) {
      stop(event);
      const href = link.getAttribute('data-html-href') ?? link.dataset.href ?? '';
      void followLink(view, href, cell.dataset.documentPath ?? null);
      return;
    }
    const wasEditing = isEditingCell(cell);
    if (!enterEditing(view, root, cell)) return;
    clearCellSelection(root);
    dragStart = cell;
    root.ownerDocument.addEventListener('mouseup', () => (dragStart = null), { once: true });
    if (!wasEditing) {
      // The press landed on the display form, which editing just replaced:
      // focus the cell and put the caret where the pointer is in its new text.
      event.preventDefault();
      cell.focus({ preventScroll: true });
      const caret = document.caretRangeFromPoint?.(event.clientX, event.clientY);
      if (caret && cell.contains(caret.startContainer)) {
        const selection = document.getSelection();
        selection?.removeAllRanges();
        selection?.addRange(caret);
      } else placeCaret(cell, 'end');
    }
  });
  root.addEventListener('mouseover', (event) => {
    if (!dragStart || !root.contains(dragStart)) return;
    const cell = cellOf(event.target);
    if (!cell || !root.contains(cell)) return;
    if (cell === dragStart) {
      clearCellSelection(root);
      return;
    }
    selectCells(root, cellPosition(dragStart), cellPosition(cell));
    document.getSelection()?.removeAllRanges();
  });
  root.addEventListener('mouseleave', () => {
    dragStart = null;
  });

  root.addEventListener('focusin', (event) => {
    const cell = cellOf(event.target);
    if (cell && root.contains(cell)) enterEditing(view, root, cell);
  });
  root.addEventListener('focusout', (event) => {
    const cell = cellOf(event.target);
    if (cell && root.contains(cell) && isEditingCell(cell)) {
      if (!readOnly()) syncTable(view, root);
      leaveEditing(root, cell);
    }
    requestAnimationFrame(() => {
      if (!root.contains(document.activeElement)) {
        root.classList.remove('md-table-widget--focused');
        closeToolbarMenus();
      }
    });
  });

  root.addEventListener('input', (event) => {
    if (isWritingBack(view) || composing || readOnly() || !cellOf(event.target)) return;
    changed();
  });
  root.addEventListener('compositionstart', () => {
    composing = true;
  });
  root.addEventListener('compositionend', () => {
    composing = false;
    if (!readOnly()) changed();
  });
  root.addEventListener('beforeinput', (event) => {
    const cell = cellOf(event.target);
    if (!cell || composing || event.isComposing) return;
    if (event.inputType !== 'insertParagraph' && event.inputType !== 'insertLineBreak') return;
    stop(event);
    if (readOnly()) return;
    insertIntoCell(cell, '\n');
    clearCellSelection(root);
    changed();
  });
  root.addEventListener('paste', (event) => {
    const cell = cellOf(event.target);
    if (!cell) return;
    stop(event);
    if (readOnly()) return;
    const text = (event.clipboardData?.getData('text/plain') ?? '').replace(/\r\n?/g, '\n');
    insertIntoCell(cell, text);
    changed();
  });

  root.addEventListener('keydown', (event) => {
    const cell = cellOf(event.target);
    if (!cell || !root.contains(cell)) return;
    // Keys that pick an IME candidate belong to the composition, never to the table.
    if (event.isComposing || composing || event.keyCode === 229) return;
    handleCellKey(view, root, cell, event, stop, changed);
  });
}

function handleCellKey(
  view: EditorView,
  root: HTMLElement,
  cell: HTMLElement,
  event: KeyboardEvent,
  stop: (event: Event) => void,
  changed: () => void,
): void {
  const mod = event.ctrlKey || event.metaKey;
  const key = event.key;
  const lower = key.toLowerCase();
  if (view.state.readOnly) {
    if (mod && lower === 'c') return;
    stop(event);
    return;
  }
  if (mod) {
    if (lower === 'c') {
      if (selectedCells(root).length > 0) {
        stop(event);
        writeClipboardText(selectedCellsText(root)).catch(() => undefined);
      }
    } else if (lower === 'a') {
      stop(event);
      selectCells(
        root,
        { row: 0, col: 0 },
        { row: Number.MAX_SAFE_INTEGER, col: Number.MAX_SAFE_INTEGER },
      );
      document.getSelection()?.removeAllRanges();
    } else if (lower === 'b' || lower === 'i' || lower === 'u') {
      stop(event);
    } else if (lower === 'z' || lower === 'y') {
      stop(event);
      const isRedo = lower === 'y' || event.shiftKey;
      syncTable(view, root);
      leaveEditing(root, cell);
      cell.blur();
      view.focus();
      (isRedo ? redo : undo)(view);
    }
    return;
  }
  const cells = allCells(root);
  const index = cells.indexOf(cell);
  const span = () => caretSpan(cell);
  const moveTo = (target: HTMLElement, at: 'start' | 'end') => {
    syncTable(view, root);
    focusCell(target, at);
  };
  switch (key) {
    case 'Escape':
      stop(event);
      leaveTable(view, root, 'after');
      return;
    case 'Enter':
      stop(event);
      insertIntoCell(cell, '\n');
      clearCellSelection(root);
      changed();
      return;
    case 'Tab':
      stop(event);
      if (event.shiftKey) {
        if (index > 0) moveTo(cells[index - 1], 'start');
      } else if (index < cells.length - 1) moveTo(cells[index + 1], 'end');
      return;
    case 'Backspace':
    case 'Delete': {
      const selected = selectedCells(root);
      if (selected.length > 0) {
        stop(event);
        for (const target of selected) {
          target.dataset.raw = '';
          if (isEditingCell(target)) showEditingText(target, '');
          else target.replaceChildren();
        }
        syncTable(view, root);
        return;
      }
      const at = span();
      if (!at || at.start !== at.end) return;
      if (key === 'Backspace' && at.start === 0) {
        stop(event);
        if (index === 0) leaveTable(view, root, 'before');
        else moveTo(cells[index - 1], 'start');
      } else if (key === 'Delete' && at.end === cellText(cell).length) {
        stop(event);
        if (index === cells.length - 1) leaveTable(view, root, 'after');
        else moveTo(cells[index + 1], 'end');
      }
      return;
    }
    case 'ArrowUp':
    case 'ArrowDown': {
      stop(event);
      const { row, col } = cellPosition(cell);
      const rows = cellRows(root);
      const target = key === 'ArrowUp' ? row - 1 : row + 1;
      if (target < 0 || (target === 0 && rows[0].length === 0)) leaveTable(view, root, 'before');
      else if (target >= rows.length) leaveTable(view, root, 'after');
      else {
        const next = cellAt(root, { row: target, col });
        if (next) moveTo(next, 'start');
      }
      return;
    }
    default:
      return;
  }
}

/** Focuses a table widget's first cell (at 'start') or its last cell (at 'end'). */
export function focusTableWidgetCell(root: HTMLElement, at: 'start' | 'end'): boolean {
  const cells = allCells(root);
  const cell = at === 'start' ? cells[0] : cells[cells.length - 1];
  return cell ? focusCell(cell, at) : false;
}

/** Puts the caret after a table, then focuses its last cell on the next frame. */
export function enterTableAtEnd(view: EditorView, root: HTMLElement): void {
  const range = liveBlockRange(view, root);
  if (!range) return;
  view.dispatch({ selection: EditorSelection.cursor(range.to) });
  requestAnimationFrame(() => {
    if (root.isConnected) focusTableWidgetCell(root, 'end');
  });
}
