// The table-size picker: a 12 × 12 grid chosen by pointer or arrow keys, and
// two number fields for sizes up to 30 × 30.
import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { translate, type Locale } from '../../base/messages';
import { closeOnBackdropPress, useModalEscape } from '../../base/ui';
import {
  clampTableSize,
  hasTableSize,
  moveTableSize,
  noTableSize,
  tablePickerGridSize,
  tableSizeMax,
  type TableSize,
} from './tableSize';

export interface TableSizePickerProps {
  locale: Locale;
  open: boolean;
  onSelect: (rows: number, cols: number) => void;
  onCancel: () => void;
}

const initialField = '3';
const gridIndexes = Array.from({ length: tablePickerGridSize }, (_, index) => index);

/**
 * True for the fields that keep their own arrow keys and Enter: the
 * picker's number inputs (and any input or text area). The editor's
 * contenteditable behind the picker is not one: it usually still has the
 * focus when the picker opens, and the keys belong to the picker then.
 */
function isInputField(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT')
  );
}

export function TableSizePicker({ locale, open, onSelect, onCancel }: TableSizePickerProps) {
  const t = (key: string, params?: Record<string, number>) => translate(locale, key, params);
  const [selection, setSelection] = useState<TableSize>(noTableSize);
  const [rowsField, setRowsField] = useState(initialField);
  const [colsField, setColsField] = useState(initialField);
  useModalEscape(open, onCancel);

  // Closing forgets the selection and resets the fields.
  useEffect(() => {
    if (open) return;
    setSelection(noTableSize);
    setRowsField(initialField);
    setColsField(initialField);
  }, [open]);

  const select = (rows: number | string, cols: number | string) => {
    const size = { rows: clampTableSize(rows), cols: clampTableSize(cols) };
    setSelection(size);
    setRowsField(String(size.rows));
    setColsField(String(size.cols));
  };

  const latest = useRef({ selection, rowsField, colsField, onSelect });
  latest.current = { selection, rowsField, colsField, onSelect };

  const confirm = () => {
    const { selection: chosen, rowsField: rows, colsField: cols } = latest.current;
    if (hasTableSize(chosen)) latest.current.onSelect(chosen.rows, chosen.cols);
    else latest.current.onSelect(clampTableSize(rows), clampTableSize(cols));
  };

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      const arrow = event.key.startsWith('Arrow');
      if (!arrow && event.key !== 'Enter') return;
      if (isInputField(event.target) || event.isComposing) return;
      // Taken before the focused element sees it (capture on the window), so
      // the editor behind never moves its caret or inserts a line.
      event.preventDefault();
      event.stopPropagation();
      const current = latest.current.selection;
      if (!hasTableSize(current) || arrow) {
        const next = moveTableSize(current, event.key);
        select(next.rows, next.cols);
        return;
      }
      confirm();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [open]);

  if (!open) return null;

  const onFieldKey = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    select(rowsField, colsField);
  };
  const title = t('tablePicker.title');

  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(onCancel)}>
      <div className="table-size-picker" role="dialog" aria-modal="true" aria-label={title}>
        <div className="table-size-picker-title">{title}</div>
        <div
          className="table-size-grid"
          role="grid"
          aria-label={title}
          onMouseMove={() => {
            if (!hasTableSize(latest.current.selection)) select(1, 1);
          }}
        >
          {gridIndexes.map((row) => (
            <div key={row} role="row" style={{ display: 'contents' }}>
              {gridIndexes.map((col) => {
                const active = row < selection.rows && col < selection.cols;
                return (
                  <div
                    key={col}
                    role="gridcell"
                    aria-label={`${row + 1} × ${col + 1}`}
                    aria-selected={active}
                    className={active ? 'table-size-cell is-active' : 'table-size-cell'}
                    onMouseEnter={() => select(row + 1, col + 1)}
                    onClick={() => {
                      select(row + 1, col + 1);
                      latest.current.selection = { rows: row + 1, cols: col + 1 };
                      confirm();
                    }}
                  />
                );
              })}
            </div>
          ))}
        </div>
        <div className="table-size-label">
          {hasTableSize(selection)
            ? t('tablePicker.size', { rows: selection.rows, cols: selection.cols })
            : t('tablePicker.hint')}
        </div>
        <div className="table-size-custom">
          <span className="table-size-custom-label">{t('tablePicker.customSize')}</span>
          <label className="table-size-custom-field">
            <span>{t('tablePicker.rows')}</span>
            <input
              type="number"
              min={1}
              max={tableSizeMax}
              value={rowsField}
              onChange={(event) => setRowsField(event.target.value)}
              onKeyDown={onFieldKey}
            />
          </label>
          <span className="table-size-custom-x">×</span>
          <label className="table-size-custom-field">
            <span>{t('tablePicker.cols')}</span>
            <input
              type="number"
              min={1}
              max={tableSizeMax}
              value={colsField}
              onChange={(event) => setColsField(event.target.value)}
              onKeyDown={onFieldKey}
            />
          </label>
          <button type="button" className="table-size-confirm" onClick={confirm}>
            {t('tablePicker.confirm')}
          </button>
        </div>
      </div>
    </div>
  );
}
