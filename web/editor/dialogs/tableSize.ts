// Sizes of the table-size picker: a 12 × 12 grid, tables of 1 to 30 rows and columns.

export const tablePickerGridSize = 12;
export const tableSizeMax = 30;

export interface TableSize {
  rows: number;
  cols: number;
}

/** No selection yet. */
export const noTableSize: TableSize = Object.freeze({ rows: 0, cols: 0 });

/** A size from a number or typed text: floored, 0 or not a number gives 1, kept within 1 and 30. */
export function clampTableSize(value: number | string): number {
  const floored = Math.floor(typeof value === 'string' ? Number(value) : value);
  if (!floored) return 1;
  return Math.min(tableSizeMax, Math.max(1, floored));
}

export function hasTableSize(size: TableSize): boolean {
  return size.rows > 0 && size.cols > 0;
}

/**
 * The selection after an arrow key: with nothing selected any key selects
 * 1 × 1; Up and Down change the rows, Left and Right the columns, by one and
 * within 1 to 30 (beyond the grid's twelve).
 */
export function moveTableSize(size: TableSize, key: string): TableSize {
  if (!hasTableSize(size)) return { rows: 1, cols: 1 };
  switch (key) {
    case 'ArrowUp':
      return { rows: clampTableSize(size.rows - 1), cols: size.cols };
    case 'ArrowDown':
      return { rows: clampTableSize(size.rows + 1), cols: size.cols };
    case 'ArrowLeft':
      return { rows: size.rows, cols: clampTableSize(size.cols - 1) };
    case 'ArrowRight':
      return { rows: size.rows, cols: clampTableSize(size.cols + 1) };
    default:
      return size;
  }
}
