// A hidden frame of the page's own origin in which the export draws its
// diagrams. Mermaid measures every label and box while it draws, and each
// measurement makes the engine bring the document's styles and layout up to
// date; in the program's page (its elements, its stylesheets, and the style
// element each drawing adds) that was half of every diagram's time. In a
// document that holds only the diagram, a measurement costs what the
// diagram costs. Mermaid draws into the document of the window it runs in,
// so the frame has a Mermaid of its own: the page's own built chunks,
// imported by the frame's small script into the frame's window, under the
// page's Mermaid loader logic.
import {
  createMermaidLoader,
  mermaidLibraryUrl,
  type MermaidLibrary,
  type MermaidLoader,
  type MermaidRenderer,
  type MermaidTheme,
} from '../base/drawing';
import frameScriptUrl from './diagramFrameScript.ts?worker&url';

/** A renderer drawing in the frame, and the way to say it is no longer needed. */
export interface DiagramFrame {
  renderer: MermaidRenderer;
  close(): void;
}

/**
 * How long the frame is kept after its last use, in milliseconds: exports
 * in a row (copy as HTML, say) reuse its Mermaid, already loaded and
 * compiled, and an idle page does not hold a second Mermaid for long.
 */
export const diagramFrameKeptMs = 30_000;

interface OpenFrame {
  element: HTMLIFrameElement;
  load: MermaidLoader;
}

/** The frame being opened or open; null once no frame could draw on this page. */
let shared: Promise<OpenFrame | null> | undefined;
let users = 0;
let removal: ReturnType<typeof setTimeout> | undefined;

/**
 * The width of the page's body content, which a diagram sized by its
 * container takes (wherever it is drawn); 800 without a document.
 */
export function diagramBodyWidth(): number {
  if (typeof document === 'undefined' || !document.body) return 800;
  const body = getComputedStyle(document.body);
  return document.body.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
}

function place(frame: HTMLIFrameElement): void {
  const width = diagramBodyWidth();
  frame.style.cssText = `position:fixed;left:${-width - 100}px;top:0;width:${width}px;height:${window.innerHeight}px;border:0;visibility:hidden;pointer-events:none`;
}

async function startFrame(): Promise<OpenFrame | null> {
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  place(frame);
  document.body.append(frame);
  try {
    const libraryUrl = await mermaidLibraryUrl();
    const frameWindow = frame.contentWindow;
    const frameDocument = frame.contentDocument;
    if (!frameWindow || !frameDocument) throw new Error('the frame has no document');
    frameDocument.body.style.margin = '0';
    const importInFrame = await new Promise<(url: string) => Promise<unknown>>(
      (resolve, reject) => {
        (frameWindow as Window).vorlaneDiagramFrameReady = resolve;
        const script = frameDocument.createElement('script');
        script.type = 'module';
        script.src = new URL(frameScriptUrl, document.baseURI).href;
        script.onerror = () => reject(new Error('the frame’s script did not load'));
        // After a module ran; one that failed to start never called back.
        script.onload = () =>
          setTimeout(() => reject(new Error('the frame’s script did not start')));
        frameDocument.head.append(script);
      },
    );
    const load = createMermaidLoader(async () =>
      ((await importInFrame(libraryUrl)) as MermaidLibrary).importMermaid(),
    );
    return { element: frame, load };
  } catch (error) {
    console.warn(`Diagrams are drawn on the page (${String(error)})`);
    frame.remove();
    return null;
  }
}

function release(): void {
  users -= 1;
  if (users > 0) return;
  clearTimeout(removal);
  removal = setTimeout(() => {
    void shared?.then((frame) => {
      if (!frame || users > 0) return;
      frame.element.remove();
      shared = undefined;
    });
  }, diagramFrameKeptMs);
}

/**
 * The hidden frame with Mermaid initialised for `theme`: opened on the
 * first call, kept while used and for `diagramFrameKeptMs` after, then
 * removed. Resolves to null where no frame can draw (no document, the
 * frame's script failed to load or to start Mermaid; then never tried
 * again on this page): the caller draws on the page. The frame's body is
 * as wide as the page's, so a diagram sized by its container (a Gantt
 * chart) gets the width it got on the page; the frame is laid out though
 * unseen (off screen, hidden). `close` says this caller is done.
 */
export async function openDiagramFrame(theme: MermaidTheme): Promise<DiagramFrame | null> {
  if (typeof document === 'undefined' || !document.body) return null;
  users += 1;
  clearTimeout(removal);
  if (shared === undefined) shared = startFrame();
  const frame = await shared;
  if (frame) place(frame.element);
  let renderer: MermaidRenderer | null = null;
  try {
    renderer = frame ? await frame.load(theme) : null;
  } catch (error) {
    console.warn(`Diagrams are drawn on the page (${String(error)})`);
  }
  if (!renderer) {
    release();
    return null;
  }
  let open = true;
  return {
    renderer,
    close: () => {
      if (open) release();
      open = false;
    },
  };
}
