// The application shell's page pieces: the toast, the window chrome and
// menubar, tabs, status bar, sidebar frame and panel, the editor's panels,
// the welcome page and sample document. (The dialog frame and context menu
// they share with the other features are in web/base/ui.) The about and
// shortcuts dialogs are loaded on demand by the App from their own modules
// (./AboutDialog, ./ShortcutsDialog), so this door does not carry them into
// the App's chunk.
export { useToast, type ToastApi } from './useToast';
export { Toast, type ToastProps } from './Toast';
export { TitleBar, type TitleBarProps } from './TitleBar';
export { WindowControls, type WindowControlsProps } from './WindowControls';
export { UpdateButton, type UpdateButtonProps } from './UpdateButton';
export { formatBytes, updatePercent, type UpdatePhase, type UpdateState } from './updateProgress';
export { useWindowMaximized } from './useWindowMaximized';
export { displayName, setWindowTitle, windowTitleText } from './windowTitle';
export {
  buildMenubarModel,
  recentMenuLimit,
  withReadOnlyRules,
  type MenuEntry,
  type MenuGroup,
  type MenubarHandlers,
  type MenubarState,
} from './menubarModel';
export { Menubar, type MenubarProps } from './Menubar';
export { TabBar, type TabBarProps } from './TabBar';
export { tabContextMenuItems, tabKeyTarget, tabLabel, type TabMenuHandlers } from './tabBarRules';
export { countWords, documentStats, readingMinutes, type DocumentStats } from './documentStats';
export { deferredStatsLength, useDocumentStats } from './useDocumentStats';
export { StatusBar, type StatusBarProps } from './StatusBar';
export { activeHeadingIndex } from './activeHeading';
export { SidebarFrame, type SidebarFrameProps } from './SidebarFrame';
export {
  SIDEBAR_DRAG_MIN_WIDTH,
  draggedSidebarWidth,
  releasedSidebarWidth,
  sidebarResetWidth,
  type SidebarRelease,
} from './sidebarWidth';
export { WelcomePage, type WelcomePageProps } from './WelcomePage';
export { hasEditorPanel, recentName, showsWelcome, welcomeRecentLimit } from './welcome';
export { openSampleDocument, sampleDocumentUrl } from './sampleDocument';
export { EditorPanels, type EditorPreferences, preloadEditor } from './EditorPanels';
export { sameUpdateState } from './updateProgress';
export { DocumentAccessControl } from './DocumentAccessControl';
export { SidebarPanel } from './SidebarPanel';
