// The editor's insert dialogs; the application loads this module on first use.
export { LinkInsertDialog, type LinkInsertDialogProps } from './LinkInsertDialog';
export { ImageInsertDialog, type ImageInsertDialogProps } from './ImageInsertDialog';
export { TableSizePicker, type TableSizePickerProps } from './TableSizePicker';
export { finalLinkText, finalLinkUrl } from './linkUrl';
export {
  clampTableSize,
  moveTableSize,
  hasTableSize,
  noTableSize,
  tablePickerGridSize,
  tableSizeMax,
  type TableSize,
} from './tableSize';
