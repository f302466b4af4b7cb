// The preferences the App keeps in its own state, each written back through
// its setter (normalised) once after the first render and again after every
// change; the editor's CSS variables follow the ones that feed them, and a
// new recent-files limit cuts the stored list. The settings dialog changes
// them through the returned setters.
import {
  applyEditorCssVars,
  getConfirmDelete,
  getConfirmDiscard,
  getEditorWidthPreset,
  getEditorZoom,
  getExternalOpenReadOnly,
  getFocusMaxWidth,
  getFontFamily,
  getFontSize,
  getLineHeight,
  getLineNumbers,
  getMonoFontFamily,
  getRecentFilesLimit,
  getRestoreLastFile,
  getRestoreLastFolder,
  getShowStatusBar,
  getSidebarWidth,
  getSpellCheck,
  getTabSize,
  getTypewriterPadding,
  getWordWrap,
  setConfirmDelete,
  setConfirmDiscard,
  setEditorWidthPreset,
  setEditorZoom,
  setExternalOpenReadOnly,
  setFocusMaxWidth,
  setFontFamily,
  setFontSize,
  setLineHeight,
  setLineNumbers,
  setMonoFontFamily,
  setRecentFilesLimit,
  setRestoreLastFile,
  setRestoreLastFolder,
  setShowStatusBar,
  setSidebarWidth,
  setSpellCheck,
  setTabSize,
  setTypewriterPadding,
  setWordWrap,
  type EditorWidthPreset,
  type FontFamilyChoice,
  type MonoFontFamilyChoice,
} from '../base/settings';
import { useState } from 'react';
import { trimRecentFiles } from '../workspace';
import { usePreferenceState } from './usePreferenceState';

/** The written-back preferences as the App renders them. */
export interface PreferenceValues {
  fontSize: number;
  lineHeight: number;
  editorWidthPreset: EditorWidthPreset;
  focusMaxWidth: number;
  typewriterPadding: number;
  fontFamily: FontFamilyChoice;
  monoFontFamily: MonoFontFamilyChoice;
  editorZoom: number;
  recentFilesLimit: number;
  restoreLastFolder: boolean;
  restoreLastFile: boolean;
  confirmDiscard: boolean;
  confirmDelete: boolean;
  sidebarWidth: number;
  lineNumbers: boolean;
  wordWrap: boolean;
  tabSize: number;
  spellCheck: boolean;
  showStatusBar: boolean;
  externalOpenReadOnly: boolean;
}

/** One state setter per preference (stable across renders). */
export type PreferenceSetters = {
  [K in keyof PreferenceValues]: (value: PreferenceValues[K]) => void;
};

export interface ShownPreferences extends PreferenceValues {
  set: PreferenceSetters;
}

const applyCss = () => applyEditorCssVars();
const trimRecent = () => trimRecentFiles(getRecentFilesLimit());

export function usePreferenceWriteBack(): ShownPreferences {
  const [fontSize, setFontSizeState] = usePreferenceState(getFontSize, setFontSize, applyCss);
  const [lineHeight, setLineHeightState] = usePreferenceState(
    getLineHeight,
    setLineHeight,
    applyCss,
  );
  const [editorWidthPreset, setEditorWidthPresetState] = usePreferenceState(
    getEditorWidthPreset,
    setEditorWidthPreset,
    applyCss,
  );
  const [focusMaxWidth, setFocusMaxWidthState] = usePreferenceState(
    getFocusMaxWidth,
    setFocusMaxWidth,
    applyCss,
  );
  const [typewriterPadding, setTypewriterPaddingState] = usePreferenceState(
    getTypewriterPadding,
    setTypewriterPadding,
    applyCss,
  );
  const [fontFamily, setFontFamilyState] = usePreferenceState(
    getFontFamily,
    setFontFamily,
    applyCss,
  );
  const [monoFontFamily, setMonoFontFamilyState] = usePreferenceState(
    getMonoFontFamily,
    setMonoFontFamily,
    applyCss,
  );
  const [editorZoom, setEditorZoomState] = usePreferenceState(
    getEditorZoom,
    setEditorZoom,
    applyCss,
  );
  const [recentFilesLimit, setRecentFilesLimitState] = usePreferenceState(
    getRecentFilesLimit,
    setRecentFilesLimit,
    trimRecent,
  );
  const [restoreLastFolder, setRestoreLastFolderState] = usePreferenceState(
    getRestoreLastFolder,
    setRestoreLastFolder,
  );
  const [restoreLastFile, setRestoreLastFileState] = usePreferenceState(
    getRestoreLastFile,
    setRestoreLastFile,
  );
  const [confirmDiscard, setConfirmDiscardState] = usePreferenceState(
    getConfirmDiscard,
    setConfirmDiscard,
  );
  const [confirmDelete, setConfirmDeleteState] = usePreferenceState(
    getConfirmDelete,
    setConfirmDelete,
  );
  const [sidebarWidth, setSidebarWidthState] = usePreferenceState(getSidebarWidth, setSidebarWidth);
  const [lineNumbers, setLineNumbersState] = usePreferenceState(getLineNumbers, setLineNumbers);
  const [wordWrap, setWordWrapState] = usePreferenceState(getWordWrap, setWordWrap);
  const [tabSize, setTabSizeState] = usePreferenceState(getTabSize, setTabSize);
  const [spellCheck, setSpellCheckState] = usePreferenceState(getSpellCheck, setSpellCheck);
  const [showStatusBar, setShowStatusBarState] = usePreferenceState(
    getShowStatusBar,
    setShowStatusBar,
  );
  const [externalOpenReadOnly, setExternalOpenReadOnlyState] = usePreferenceState(
    getExternalOpenReadOnly,
    setExternalOpenReadOnly,
  );
  // State setters never change, so neither does this object.
  const [set] = useState<PreferenceSetters>(() => ({
    fontSize: setFontSizeState,
    lineHeight: setLineHeightState,
    editorWidthPreset: setEditorWidthPresetState,
    focusMaxWidth: setFocusMaxWidthState,
    typewriterPadding: setTypewriterPaddingState,
    fontFamily: setFontFamilyState,
    monoFontFamily: setMonoFontFamilyState,
    editorZoom: setEditorZoomState,
    recentFilesLimit: setRecentFilesLimitState,
    restoreLastFolder: setRestoreLastFolderState,
    restoreLastFile: setRestoreLastFileState,
    confirmDiscard: setConfirmDiscardState,
    confirmDelete: setConfirmDeleteState,
    sidebarWidth: setSidebarWidthState,
    lineNumbers: setLineNumbersState,
    wordWrap: setWordWrapState,
    tabSize: setTabSizeState,
    spellCheck: setSpellCheckState,
    showStatusBar: setShowStatusBarState,
    externalOpenReadOnly: setExternalOpenReadOnlyState,
  }));
  return {
    fontSize,
    lineHeight,
    editorWidthPreset,
    focusMaxWidth,
    typewriterPadding,
    fontFamily,
    monoFontFamily,
    editorZoom,
    recentFilesLimit,
    restoreLastFolder,
    restoreLastFile,
    confirmDiscard,
    confirmDelete,
    sidebarWidth,
    lineNumbers,
    wordWrap,
    tabSize,
    spellCheck,
    showStatusBar,
    externalOpenReadOnly,
    set,
  };
}
