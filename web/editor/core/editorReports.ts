// What an editor view reports to its owner: its text after each change,
// the caret's line and the lines in view. The state of the reports (an
// edit not reported yet, a report waiting for its frame) lives with the
// view, so two editors never share it and it goes with the view.
import { Facet } from '@codemirror/state';
import { EditorView, ViewPlugin, type PluginValue, type ViewUpdate } from '@codemirror/view';
import { afterNextPaint } from '../../base';
import { reportsAfterFrame } from './changeReportTiming';
import { docText, noteDocChange } from './docText';
import { forgetPendingReport, holdPendingReport } from './pendingReports';

export interface EditorReportCallbacks {
  onChange(text: string): void;
  onCursorLine(line: number): void;
  onViewportRange(firstLine: number, lastLine: number): void;
}

/** Where a view's reports go (the first one given). */
export const editorReportCallbacks = Facet.define<
  EditorReportCallbacks,
  EditorReportCallbacks | null
>({ combine: (values) => values[0] ?? null });

class EditorReports implements PluginValue {
  /** An edit not reported yet. */
  pending = false;
  /** A report waits for the frame after the edit to be drawn. */
  private scheduled = false;
  private destroyed = false;

  constructor(private readonly view: EditorView) {}

  private get callbacks(): EditorReportCallbacks | null {
    return this.view.state.facet(editorReportCallbacks);
  }

  /** Reports a pending edit now; nothing when none waits or the view is gone. */
  readonly report = (): void => {
    forgetPendingReport(this.report);
    if (!this.pending || this.destroyed) return;
    this.pending = false;
    this.callbacks?.onChange(docText(this.view.state.doc));
  };

  private scheduleReport(): void {
    holdPendingReport(this.report);
    if (this.scheduled) return;
    this.scheduled = true;
    afterNextPaint(() => {
      this.scheduled = false;
      this.report();
    });
  }

  reportViewport(): void {
    const { doc } = this.view.state;
    this.callbacks?.onViewportRange(
      doc.lineAt(this.view.viewport.from).number,
      doc.lineAt(this.view.viewport.to).number,
    );
  }

  reportCursorLine(): void {
    const { state } = this.view;
    this.callbacks?.onCursorLine(state.doc.lineAt(state.selection.main.head).number);
  }

  /** Runs once the view has drawn an update, as its owner expects. */
  afterUpdate(update: ViewUpdate): void {
    if (update.docChanged) {
      noteDocChange(update.startState.doc, update.state.doc, update.changes);
      this.pending = true;
      if (reportsAfterFrame(update)) this.scheduleReport();
      else this.report();
    }
    if (update.selectionSet) this.reportCursorLine();
    if (update.viewportChanged || update.selectionSet) this.reportViewport();
  }

  destroy(): void {
    this.destroyed = true;
    forgetPendingReport(this.report);
  }
}

const editorReportsPlugin = ViewPlugin.fromClass(EditorReports, {
  // Reports follow the drawn update (an update listener), not the plugin's
  // update, which runs before the view is drawn.
  provide: (plugin) =>
    EditorView.updateListener.of((update) => update.view.plugin(plugin)?.afterUpdate(update)),
});

/** The reports of a view to `callbacks`. */
export function editorReports(callbacks: EditorReportCallbacks) {
  return [editorReportCallbacks.of(callbacks), editorReportsPlugin];
}

/** Sends a pending change report of `view` now. */
export function flushEditorReport(view: EditorView): void {
  view.plugin(editorReportsPlugin)?.report();
}

/** Whether an edit of `view` waits for its change report. */
export function hasUnreportedEdit(view: EditorView): boolean {
  return view.plugin(editorReportsPlugin)?.pending ?? false;
}

/** Reports the cursor line and the lines in view of `view` as they are. */
export function reportEditorPosition(view: EditorView): void {
  const reports = view.plugin(editorReportsPlugin);
  reports?.reportCursorLine();
  reports?.reportViewport();
}
