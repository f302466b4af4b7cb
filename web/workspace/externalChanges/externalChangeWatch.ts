// The App-lifetime wiring of external-change checks: the file watch follows
// the set of open paths, and the documents are re-checked when the window
// gains focus or the page becomes visible again.
import { useDocumentStore } from '..';
import { mountExternalChecks, unmountExternalChecks } from './checkGuard';
import { handleExternalChange } from './handleExternalChange';
import { stopWatchingFiles, syncWatchedFiles } from './watchChain';

/**
 * Starts the wiring (the App calls it at mount) and returns its teardown,
 * which makes running checks stand down, stops following the tabs, and
 * queues `unwatch_file`.
 */
export function startExternalChangeWatch(): () => void {
  mountExternalChecks();
  const unsubscribe = useDocumentStore.subscribe((state, previous) => {
    if (state.tabs !== previous.tabs) void syncWatchedFiles(state.tabs);
  });
  void syncWatchedFiles(useDocumentStore.getState().tabs);
  const onFocus = () => void handleExternalChange();
  const onVisibility = () => {
    if (document.visibilityState === 'visible') void handleExternalChange();
  };
  window.addEventListener('focus', onFocus);
  document.addEventListener('visibilitychange', onVisibility);
  return () => {
    unmountExternalChecks();
    unsubscribe();
    window.removeEventListener('focus', onFocus);
    document.removeEventListener('visibilitychange', onVisibility);
    void stopWatchingFiles();
  };
}
