// The preferences the App keeps in its own state, each written back through
// its setter (normalised) once after the first render and again after every
// change; the editor's CSS variables follow the ones that feed them.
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
} from '../base/settings';
import { trimRecentFiles } from '../workspace';
import { usePreferenceState } from './usePreferenceState';

/** The written-back preferences the App's rendering reads. */
export interface ShownPreferences {
  sidebarWidth: number;
  setSidebarWidth(width: number): void;
  lineNumbers: boolean;
  wordWrap: boolean;
  tabSize: number;
  spellCheck: boolean;
  showStatusBar: boolean;
}

export function usePreferenceWriteBack(): ShownPreferences {
  const applyCss = applyEditorCssVars;
  usePreferenceState(getFontSize, setFontSize, applyCss);
  usePreferenceState(getLineHeight, setLineHeight, applyCss);
  usePreferenceState(getEditorWidthPreset, setEditorWidthPreset, applyCss);
  usePreferenceState(getFocusMaxWidth, setFocusMaxWidth, applyCss);
  usePreferenceState(getTypewriterPadding, setTypewriterPadding, applyCss);
  usePreferenceState(getFontFamily, setFontFamily, applyCss);
  usePreferenceState(getMonoFontFamily, setMonoFontFamily, applyCss);
  usePreferenceState(getEditorZoom, setEditorZoom, applyCss);
  // A new limit cuts the stored recent list at once.
  usePreferenceState(getRecentFilesLimit, setRecentFilesLimit, () =>
    trimRecentFiles(getRecentFilesLimit()),
  );
  usePreferenceState(getRestoreLastFolder, setRestoreLastFolder);
  usePreferenceState(getRestoreLastFile, setRestoreLastFile);
  usePreferenceState(getConfirmDiscard, setConfirmDiscard);
  usePreferenceState(getConfirmDelete, setConfirmDelete);
  const [sidebarWidth, setSidebarWidthState] = usePreferenceState(getSidebarWidth, setSidebarWidth);
  const [lineNumbers] = usePreferenceState(getLineNumbers, setLineNumbers);
  const [wordWrap] = usePreferenceState(getWordWrap, setWordWrap);
  const [tabSize] = usePreferenceState(getTabSize, setTabSize);
  const [spellCheck] = usePreferenceState(getSpellCheck, setSpellCheck);
  const [showStatusBar] = usePreferenceState(getShowStatusBar, setShowStatusBar);
  usePreferenceState(getExternalOpenReadOnly, setExternalOpenReadOnly);
  return {
    sidebarWidth,
    setSidebarWidth: setSidebarWidthState,
    lineNumbers,
    wordWrap,
    tabSize,
    spellCheck,
    showStatusBar,
  };
}
