// Test support: a tab editor whose every member is a spy, for tests that
// register an editor without mounting one.
import { vi } from 'vitest';
import type { EditorHandle } from '../editor';

/** An editor handle of spies; `overrides` replace members (e.g. `getViewState`). */
export function stubEditor(overrides: Partial<EditorHandle> = {}): EditorHandle {
  return {
    previewSearchMatch: vi.fn(),
    scrollToLine: vi.fn(),
    runAction: vi.fn(),
    insertTable: vi.fn(),
    refreshPreview: vi.fn(),
    resetContent: vi.fn(),
    getSelectedText: vi.fn(() => ''),
    captureAiSelection: vi.fn(() => null),
    applyAiResult: vi.fn(() => false),
    getViewState: vi.fn(() => undefined),
    headings: vi.fn(() => null),
    keepHeadingReading: vi.fn(),
    textCounts: vi.fn(() => null),
    textVersion: vi.fn(() => null),
    closeUndoStep: vi.fn(),
    changeSince: vi.fn(() => undefined),
    sameTextAs: vi.fn(() => undefined),
    hasUnreportedEdit: vi.fn(() => false),
    ...overrides,
  };
}
