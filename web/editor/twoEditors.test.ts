// @vitest-environment jsdom
// Two editors on one page (a split view, an editor beside the warm-up's)
// keep what each holds while it runs to themselves: one editor's flush,
// mode switch, read-only switch, jump or end never touches the other's.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jumpHighlightField } from './core';
import { createEditorCore, deferredChangeReportLength, type EditorCore } from './editorCore';
import { editorOptionsForTests, stubLayoutForEditorTests } from './testSupport';

stubLayoutForEditorTests();

interface Made {
  core: EditorCore;
  reports: string[];
  modes: string[];
}

describe('two editors on one page', () => {
  let hosts: HTMLElement[];
  let made: Made[];

  function make(text: string): Made {
    const host = document.body.appendChild(document.createElement('div'));
    hosts.push(host);
    const reports: string[] = [];
    const modes: string[] = [];
    const core = createEditorCore(
      host,
      text,
      editorOptionsForTests({
        mode: 'source',
        callbacks: {
          onChange: (text) => reports.push(text),
          onModeChange: (mode) => modes.push(mode),
          onCursorLine: () => undefined,
          onViewportRange: () => undefined,
        },
      }),
    );
    const one = { core, reports, modes };
    made.push(one);
    return one;
  }

  beforeEach(() => {
    hosts = [];
    made = [];
  });
  afterEach(() => {
    for (const { core } of made) core.destroy();
    for (const host of hosts) host.remove();
    vi.useRealTimers();
  });

  const typeAtEnd = (core: EditorCore, text: string) =>
    core.view.dispatch({ changes: { from: core.view.state.doc.length, insert: text } });

  it("keep each edit waiting for its own report: the other's flush or end sends none of it", async () => {
    const big = 'x'.repeat(deferredChangeReportLength) + '\n';
    const a = make(big + 'a');
    const b = make(big + 'b');
    typeAtEnd(a.core, '1');
    expect(a.core.changePending).toBe(true);
    expect(b.core.changePending).toBe(false);

    b.core.flushChanges();
    expect(a.reports).toEqual([]);
    typeAtEnd(b.core, '2');
    b.core.destroy();
    expect(b.reports).toEqual([big + 'b2']);
    expect(a.reports).toEqual([]);
    expect(a.core.changePending).toBe(true);

    // The edit still reaches its owner after its frame.
    await vi.waitFor(() => expect(a.reports).toEqual([big + 'a1']));
    expect(a.core.changePending).toBe(false);
    expect(b.reports).toEqual([big + 'b2']);
  });

  it('switch mode and read-only each on their own', () => {
    const a = make('# A');
    const b = make('# B');
    a.core.toggleMode();
    expect([a.core.mode, b.core.mode]).toEqual(['preview', 'source']);
    expect([a.modes, b.modes]).toEqual([['preview'], []]);

    // Read-only shows a source-mode document in preview, that one only.
    b.core.setReadOnly(true);
    expect([a.core.readOnly, b.core.readOnly]).toEqual([false, true]);
    expect([a.core.mode, b.core.mode]).toEqual(['preview', 'preview']);
    a.core.toggleMode();
    b.core.toggleMode();
    expect([a.core.mode, b.core.mode]).toEqual(['source', 'preview']);
  });

  it('alternate their own jump highlights, and one ending leaves the other to clear its own', () => {
    vi.useFakeTimers();
    const a = make('a\nb\nc');
    const b = make('a\nb\nc');
    a.core.scrollToLine(2);
    a.core.scrollToLine(3);
    b.core.scrollToLine(2);
    const variant = (core: EditorCore) => core.view.state.field(jumpHighlightField)?.variant;
    expect([variant(a.core), variant(b.core)]).toEqual(['a', 'b']);

    a.core.destroy();
    vi.advanceTimersByTime(1850);
    expect(b.core.view.state.field(jumpHighlightField)).toBeNull();
  });
});
