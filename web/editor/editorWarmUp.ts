// Warming the editor up while the window is idle. The first editor a page
// builds costs several times what every later one does: the engine compiles
// the editor's code paths and matches its style rules and fonts for the
// first time, and the first layout of an editor is the bulk of it. Left
// alone, all of that lands in the frame that shows the first document
// opened. Here one small document is built out of sight in preview mode,
// laid out and thrown away, so the first real open costs what a later one
// does.
//
// The first document with math or code also waited for KaTeX and the code
// highlighter to load and run (100–250 ms, in the frames right after its
// text showed); once the editor is warm, they are loaded at the next idle
// times too. The sample itself holds no math and no code block: drawing
// them adds little once the modules are loaded, and their caches would stay
// in the page for the whole session.
import { createEditorCore, type EditorCallbacks } from './editorCore';
import { loadDrawingModulesAtIdle } from './preview';

/** A little of each kind of text block the preview draws: no math, code, images or diagrams. */
const sampleDocument = [
  '---',
  'title: Warm-up',
  '---',
  '',
  '# Heading',
  '',
  'A paragraph with *emphasis*, **strong** text, `code` and a [link](https://example.com).',
  '',
  '## Second heading',
  '',
  '- a list item',
  '- [ ] a task',
  '1. a numbered item',
  '',
  '| Name | Value |',
  '| --- | ---: |',
  '| a | 1 |',
  '',
  '> A quote.',
  '',
  '---',
  '',
].join('\n');

const ignore: EditorCallbacks = {
  onChange: () => undefined,
  onModeChange: () => undefined,
  onCursorLine: () => undefined,
  onViewportRange: () => undefined,
};

let warmed = false;

/**
 * Builds, lays out and destroys one hidden editor, once per page, then has
 * KaTeX and the highlighter loaded at the next idle times. Builds no editor
 * when one is already on the page (a document opened before the window was
 * idle has paid the first-editor cost itself); does nothing when it has run
 * before. A failure only means the first open stays slower: it is logged,
 * never thrown.
 */
export function warmUpEditor(): void {
  if (warmed) return;
  warmed = true;
  loadDrawingModulesAtIdle();
  if (document.querySelector('.cm-editor')) return;
  // Kept in the page's layout (a detached or display-less element is never
  // laid out) but out of view, unseen and out of the accessibility tree.
  const panel = document.createElement('div');
  panel.className = 'document-editor-panel';
  panel.setAttribute('aria-hidden', 'true');
  panel.setAttribute('inert', '');
  Object.assign(panel.style, {
    position: 'fixed',
    left: '-10000px',
    top: '0',
    width: '800px',
    height: '600px',
    visibility: 'hidden',
    pointerEvents: 'none',
  });
  const host = document.createElement('div');
  host.className = 'editor-host editor-host--preview';
  panel.append(host);
  document.body.append(panel);
  try {
    const core = createEditorCore(host, sampleDocument, {
      mode: 'preview',
      filePath: null,
      typewriter: false,
      lineNumbers: false,
      wordWrap: true,
      tabSize: 2,
      spellCheck: false,
      readOnly: false,
      callbacks: ignore,
    });
    try {
      // Reading a layout figure lays the editor out now, inside this idle turn.
      void core.view.scrollDOM.scrollTop;
    } finally {
      core.destroy();
    }
  } catch (error) {
    console.error('editor warm-up failed', error);
  } finally {
    panel.remove();
  }
}
