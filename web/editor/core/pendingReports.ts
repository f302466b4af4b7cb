// Edits that large documents hold back until their frame is drawn. This
// module stays free of the editor itself so that the App's first chunk can
// flush pending edits without loading the editor.

const pendingReports = new Set<() => void>();
let shortcutFlushInstalled = false;

/** Rounds of `flushPendingEditorChanges` at most, against a report that keeps holding itself. */
const maxFlushRounds = 8;

/**
 * Reports every editor's pending change now (before reading documents from
 * the store). A report may hold another as it runs (a widget's source
 * written back into its editor makes the editor hold its change report
 * again, after it may have run in this flush), so this goes on until none
 * is left: the store then has every edit.
 */
export function flushPendingEditorChanges(): void {
  for (let round = 0; round < maxFlushRounds && pendingReports.size > 0; round++) {
    for (const flush of [...pendingReports]) flush();
  }
}

/** Keeps `report` until it runs or is forgotten; it must forget itself when it runs. */
export function holdPendingReport(report: () => void): void {
  pendingReports.add(report);
}

/** Drops a held report (it ran, or its editor went away). */
export function forgetPendingReport(report: () => void): void {
  pendingReports.delete(report);
}

/**
 * Flushes pending edits before any shortcut key reaches its handler, so
 * that a command bound to a key reads every edit. Installed once.
 */
export function installShortcutFlush(): void {
  if (shortcutFlushInstalled) return;
  shortcutFlushInstalled = true;
  window.addEventListener(
    'keydown',
    (event) => {
      if (pendingReports.size === 0) return;
      if (event.ctrlKey || event.metaKey || event.altKey || /^F\d+$/.test(event.key)) {
        flushPendingEditorChanges();
      }
    },
    true,
  );
}
