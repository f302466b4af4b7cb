// The workspace folders' trees and the recent list as panes, the
// questions the tree's commands ask, and files dropped on the window.
export { dropFiles } from './fileDrop';
export { FilesPane } from './FilesPane';
export { RecentPane } from './RecentPane';
export { TreeQuestionHost } from './FileConflictDialog';
