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
import { setCaretOffset, sourceText, startBlockEditing } from '../../web/editor/blocks';
import {
  generateBlocks,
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
   * "code-block" adds a 60-line code block in the middle; "blocks" makes a
   * short document of six display formulas and six code blocks (the size
   * is not used).
   */
  async open(
    sizeBytes: number,
    mode: 'source' | 'preview',
    showOutline: boolean,
    variant: boolean | 'single-line' | 'diagrams' | 'code-block' | 'blocks' = false,
  ) {
    const text =
      variant === 'blocks'
        ? generateBlocks(6, 6)
        : variant === 'code-block'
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
   * Puts the caret in a block, focused as a click puts it: for "code", at
   * the end of the first code line of the code block the "code-block"
   * variant adds (else of the middle TypeScript block); for "formula", at
   * the end of the TeX of the middle display formula; for "paragraph", at
   * the end of the first long paragraph line after a fraction of the
   * document.
   */
  async placeCaretIn(kind: 'code' | 'formula' | 'paragraph', fraction: number) {
    const view = editorView();
    const doc = view.state.doc;
    if (kind === 'paragraph') {
      let line = doc.lineAt(Math.floor(doc.length * fraction));
      while (!(/^[A-Z][a-z]/.test(line.text) && line.text.length > 200) && line.number < doc.lines)
        line = doc.line(line.number + 1);
      await this.placeCaret(line.to / doc.length);
      return;
    }
    const starts: { from: number; number: number }[] = [];
    let inFormula = false;
    for (let number = 1; number <= doc.lines; number += 1) {
      const line = doc.line(number);
      if (kind === 'formula' && line.text === '$$') {
        if (!inFormula) starts.push(line);
        inFormula = !inFormula;
      } else if (kind === 'code' && line.text.startsWith('```ts')) starts.push(line);
    }
    const named = starts.find(
      (line) => kind === 'code' && doc.line(line.number + 1).text.includes('program'),
    );
    const line = named ?? starts[Math.floor((starts.length - 1) / 2)];
    if (!line) throw new Error(`no ${kind} block in the document`);
    view.dispatch({ effects: EditorView.scrollIntoView(line.from, { y: 'center' }) });
    await afterNextFrame();
    await afterNextFrame();
    const selector = kind === 'code' ? '.md-codeblock-widget' : '.md-math-block';
    const widget = [...view.contentDOM.querySelectorAll<HTMLElement>(selector)].find(
      (element) => view.posAtDOM(element) === line.from,
    );
    const source = widget?.querySelector<HTMLElement>('[data-block-source]');
    if (!source) {
      const shown = [...view.contentDOM.querySelectorAll<HTMLElement>(selector)].map((element) =>
        view.posAtDOM(element),
      );
      throw new Error(`no ${kind} widget at ${line.from}; shown at ${shown}`);
    }
    if (kind === 'formula') startBlockEditing(view, widget!, source, 'end');
    else {
      source.focus({ preventScroll: true });
      setCaretOffset(source, sourceText(source).indexOf('\n'));
    }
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
      focus: active?.matches('code[data-block-source]')
        ? 'code'
        : active?.closest('.md-math-block')
          ? 'formula'
          : (active?.className ?? ''),
    };
  },
};
