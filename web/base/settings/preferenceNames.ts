// The names of the 27 editor and workspace preferences, in table order.
// Kept apart so that the migration and the accessors share one list.

export const preferenceNames = [
  'fontSize',
  'lineHeight',
  'editorWidthPreset',
  'focusMaxWidth',
  'defaultEditorMode',
  'lineNumbers',
  'wordWrap',
  'tabSize',
  'spellCheck',
  'restoreLastFolder',
  'restoreLastFile',
  'fontFamily',
  'monoFontFamily',
  'editorZoom',
  'sidebarVisible',
  'sidebarWidth',
  'defaultSidebarTab',
  'confirmDiscard',
  'confirmDelete',
  'recentFilesLimit',
  'showStatusBar',
  'typewriterPadding',
  'externalOpenReadOnly',
  'autoAddDocumentFolder',
  'newDocumentMetadata',
  'metadataTitle',
  'metadataAuthor',
] as const;

export type PreferenceName = (typeof preferenceNames)[number];
