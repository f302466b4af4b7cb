import { describe, expect, it } from 'vitest';
import {
  flushPendingEditorChanges,
  forgetPendingReport,
  holdPendingReport,
} from './pendingReports';

describe('pending reports', () => {
  it('runs a report held by another report during the same flush', () => {
    // As a widget's write-back does: it changes the editor's document, and
    // the editor holds its change report again, after that report ran.
    const ran: string[] = [];
    const editorReport = () => {
      forgetPendingReport(editorReport);
      ran.push('editor');
    };
    const writeBack = () => {
      forgetPendingReport(writeBack);
      ran.push('write-back');
      holdPendingReport(editorReport);
    };
    holdPendingReport(editorReport);
    holdPendingReport(writeBack);
    flushPendingEditorChanges();
    expect(ran).toEqual(['editor', 'write-back', 'editor']);
  });

  it('ends a flush whose report keeps holding itself', () => {
    let runs = 0;
    const stubborn = () => {
      runs++;
      holdPendingReport(stubborn);
    };
    holdPendingReport(stubborn);
    flushPendingEditorChanges();
    forgetPendingReport(stubborn);
    expect(runs).toBeLessThan(100);
  });
});
