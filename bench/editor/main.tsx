// The editor benchmark page: a minimal owner wired like the application
// (document store → Editor → updateContent, headings for the outline), plus
// `window.__bench` for the driver: open a generated document, put the caret
// somewhere, and record keystroke-to-next-frame latencies. The action
// benchmarks register beside it (actionsBench.ts: named editor actions on
// the open document; tablesBench.tsx: a document with a table in its middle).
import { EditorSelection } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { useRef } from 'react';
import { flushSync } from 'react-dom';
import { flushPendingEditorChanges, type EditorHandle } from '../../web/editor';
import { Editor } from '../../web/editor/Editor';
import { OutlinePanel, useDocumentStore, useHeadings } from '../../web/workspace';
import { diagramsDrawn } from '../../web/editor/preview/widgets/mermaidWidget';
import { setCaretOffset, sourceText } from '../../web/editor/blocks';
import {
  generateDiagrams,
  generateMarkdown,
  generateSingleLine,
  generateWithCodeBlock,
} from './generate';
import { afterNextFrame, editorView, frame, root, startRecording, stopRecording } from './page';
import './actionsBench';
import './tablesBench';

function Owner({ showOutline }: { showOutline: boolean }) {
  const tab = useDocumentStore((s) => s.tabs.find((t) => t.id === s.activeId) ?? s.tabs[0]);
  const store = useDocumentStore.getState();
  const headings = useHeadings(tab.content);
  const handle = useRef<EditorHandle>(null);
  return (
    <div style={{ display: 'flex', height: '100%' }}>
      {showOutline && (
        <aside style={{ width: 240, overflow: 'auto' }}>
          <OutlinePanel
            locale="en"
            headings={headings}
            activeIndex={null}
            onJump={(line) => handle.current?.scrollToLine(line)}
          />
        </aside>
      )}
      <main style={{ flex: 1, minWidth: 0, height: '100%' }}>
        {tab.path !== null && (
          <Editor
            key={`${tab.id}:${tab.revision}`}
            ref={handle}
            value={tab.content}
            mode={tab.mode}
            filePath={tab.path}
            wordWrap
            onChange={(text) => store.updateContent(tab.id, text)}
            onModeChange={(mode) => store.setMode(tab.id, mode)}
          />
        )}
      </main>
    </div>
  );
}

let scrollResult: unknown = null;

declare global {
  interface Window {
    __bench: unknown;
  }
}

window.__bench = {
  /**
   * Generates the document (not timed), then times store, mount and first
   * frame. `variant`: true adds a diagram to each section of the usual
   * document; "single-line" makes the whole size one paragraph line;
   * "diagrams" makes a document of `sizeBytes` diagrams (a count);
   * "code-block" adds a 60-line code block in the middle.
   */
  async open(
    sizeBytes: number,
    mode: 'source' | 'preview',
    showOutline: boolean,
    variant: boolean | 'single-line' | 'diagrams' | 'code-block' = false,
  ) {
    const text =
      variant === 'code-block'
        ? generateWithCodeBlock(sizeBytes)
        : variant === 'single-line'
          ? generateSingleLine(sizeBytes)
          : variant === 'diagrams'
            ? generateDiagrams(sizeBytes)
            : generateMarkdown(sizeBytes, variant);
    root.render(<Owner showOutline={showOutline} />);
    await afterNextFrame();
    const started = performance.now();
    flushSync(() => {
      const store = useDocumentStore.getState();
      const id = store.openTab('/bench/document.md', text);
      store.setMode(id, mode);
    });
    await afterNextFrame();
    const opened = performance.now() - started;
    return { ms: opened, length: text.length, lines: editorView().state.doc.lines };
  },
  /** Puts the caret at a fraction of the document (at a line end) and focuses the editor. */
  async placeCaret(fraction: number) {
    const view = editorView();
    const line = view.state.doc.lineAt(Math.floor(view.state.doc.length * fraction));
    view.dispatch({ selection: EditorSelection.cursor(line.to), scrollIntoView: true });
    view.focus();
    await frame();
    await afterNextFrame();
  },
  /**
   * Puts the caret in the code block the "code-block" variant adds (at the
   * end of its first code line, focused as a click puts it), or, for
   * "paragraph", at the end of the first long paragraph line after a
   * fraction of the document.
   */
  async placeCaretIn(kind: 'code' | 'paragraph', fraction: number) {
    const view = editorView();
    const doc = view.state.doc;
    let line = doc.lineAt(kind === 'code' ? 0 : Math.floor(doc.length * fraction));
    const wanted = (text: string) =>
      kind === 'code'
        ? text.startsWith('```ts') && doc.line(line.number + 1).text.includes('program')
        : /^[A-Z][a-z]/.test(text) && text.length > 200;
    while (!wanted(line.text) && line.number < doc.lines) line = doc.line(line.number + 1);
    if (kind === 'paragraph') {
      await this.placeCaret(line.to / doc.length);
      return;
    }
    view.dispatch({ effects: EditorView.scrollIntoView(line.from, { y: 'center' }) });
    await afterNextFrame();
    await afterNextFrame();
    const widget = [...view.contentDOM.querySelectorAll<HTMLElement>('.md-codeblock-widget')].find(
      (element) => view.posAtDOM(element) === line.from,
    );
    const code = widget?.querySelector<HTMLElement>('code[data-block-source]');
    if (!code) {
      const shown = [...view.contentDOM.querySelectorAll<HTMLElement>('.md-codeblock-widget')].map(
        (element) => view.posAtDOM(element),
      );
      throw new Error(`no code block widget at ${line.from} (${line.text}); shown at ${shown}`);
    }
    code.focus({ preventScroll: true });
    setCaretOffset(code, sourceText(code).indexOf('\n'));
    await frame();
    await afterNextFrame();
  },
  startRecording,
  stopRecording,
  /** Scripting cost per edit without frames: 50 insertions, then 50 insertions each reported at once. */
  async cpu() {
    const view = editorView();
    const out: Record<string, number> = {};
    for (const withReport of [false, true]) {
      const t0 = performance.now();
      for (let i = 0; i < 50; i += 1) {
        const pos = view.state.selection.main.head;
        view.dispatch({
          changes: { from: pos, insert: 'x' },
          selection: { anchor: pos + 1 },
          userEvent: 'input.type',
        });
        if (withReport) flushPendingEditorChanges();
      }
      out[withReport ? 'dispatchAndReport' : 'dispatchOnly'] = (performance.now() - t0) / 50;
    }
    // A fixed loop, to tell a slow machine from a slow editor when reading the figures.
    let acc = 0;
    const t1 = performance.now();
    for (let i = 0; i < 1e7; i += 1) acc = (acc + i * 7) % 1000003;
    out.referenceLoop = performance.now() - t1 + (acc < 0 ? 1 : 0);
    return out;
  },
  /** Where the time of one edit goes: the synchronous dispatch, then until the frame is drawn. */
  async diagnose() {
    const view = editorView();
    const pos = view.state.selection.main.head;
    const started = performance.now();
    view.dispatch({
      changes: { from: pos, insert: 'x' },
      selection: { anchor: pos + 1 },
      userEvent: 'input.type',
    });
    const dispatchMs = performance.now() - started;
    await afterNextFrame();
    const frameMs = performance.now() - started;
    await new Promise((resolve) => setTimeout(resolve, 200));
    const idleStart = performance.now();
    await afterNextFrame();
    return { dispatchMs, frameMs, idleFrameMs: performance.now() - idleStart };
  },
  /**
   * Scrolls from the top to the bottom by half a viewport per frame from a
   * requestAnimationFrame loop; frame intervals come from the loop's own
   * timestamps. Answers the intervals and the number of diagrams drawn.
   */
  startScroll(maxFrames: number) {
    scrollResult = null;
    void this.scroll(maxFrames).then((result) => {
      scrollResult = result;
    });
  },
  /** The result of the scroll started last, or null while it runs. */
  scrollResult() {
    return scrollResult;
  },
  async scroll(maxFrames: number) {
    const view = editorView();
    const scroller = view.scrollDOM;
    scroller.scrollTop = 0;
    await afterNextFrame();
    const drawnBefore = diagramsDrawn();
    const intervals: number[] = [];
    await new Promise<void>((resolve) => {
      let last = 0;
      let frames = 0;
      const step = (time: number) => {
        if (last) intervals.push(time - last);
        last = time;
        frames += 1;
        const before = scroller.scrollTop;
        scroller.scrollTop = before + scroller.clientHeight / 2;
        if (frames >= maxFrames || scroller.scrollTop === before) resolve();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return {
      intervals,
      diagrams: diagramsDrawn() - drawnBefore,
      scrollTop: scroller.scrollTop,
      height: scroller.scrollHeight,
    };
  },
  /** The store's view of the document after typing (to check the edits arrived). */
  state() {
    const tab = useDocumentStore.getState().getActive();
    const active = document.activeElement;
    return {
      dirty: tab.dirty,
      length: tab.content.length,
      focus: active?.matches('code[data-block-source]') ? 'code' : (active?.className ?? ''),
    };
  },
};
