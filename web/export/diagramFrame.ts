// A hidden frame of the page's own origin in which the export draws its
// diagrams. Mermaid measures every label and box while it draws, and each
// measurement makes the engine bring the document's styles and layout up to
// date; in the program's page (its elements, its stylesheets, and the style
// element each drawing adds) that was half of every diagram's time. In a
// document that holds only the diagram, a measurement costs what the
// diagram costs. The frame has a Mermaid of its own, loaded by its own
// script, since Mermaid draws into the document of the window it runs in.
import type { MermaidRenderer, MermaidTheme } from '../editor/mermaidLoader';
import frameScriptUrl from './diagramFrameScript.ts?worker&url';

/** A renderer drawing in a frame of its own, and the way to remove the frame. */
export interface DiagramFrame {
  renderer: MermaidRenderer;
  close(): void;
}

type FrameLoader = (theme: MermaidTheme) => Promise<MermaidRenderer>;

/**
 * Opens a hidden frame with Mermaid initialised for `theme`; resolves to
 * its renderer, or to null where no frame can draw (no document, the
 * frame's script failed to load or to start Mermaid): the caller draws on
 * the page then. The frame's body is as wide as the page's, so a diagram
 * sized by its container (a Gantt chart) gets the width it got on the page;
 * the frame is laid out though unseen (off screen, hidden).
 */
export async function openDiagramFrame(theme: MermaidTheme): Promise<DiagramFrame | null> {
  if (typeof document === 'undefined' || !document.body) return null;
  const body = getComputedStyle(document.body);
  const width =
    document.body.clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.cssText = `position:fixed;left:${-width - 100}px;top:0;width:${width}px;height:${window.innerHeight}px;border:0;visibility:hidden;pointer-events:none`;
  document.body.append(frame);
  const close = () => frame.remove();
  try {
    const frameWindow = frame.contentWindow;
    const frameDocument = frame.contentDocument;
    if (!frameWindow || !frameDocument) throw new Error('the frame has no document');
    frameDocument.body.style.margin = '0';
    const load = await new Promise<FrameLoader>((resolve, reject) => {
      (frameWindow as Window).vorlaneDiagramFrameReady = resolve;
      const script = frameDocument.createElement('script');
      script.type = 'module';
      script.src = new URL(frameScriptUrl, document.baseURI).href;
      script.onerror = () => reject(new Error('the frame’s script did not load'));
      // After a module ran; one that failed to start never called back.
      script.onload = () => setTimeout(() => reject(new Error('the frame’s script did not start')));
      frameDocument.head.append(script);
    });
    return { renderer: await load(theme), close };
  } catch (error) {
    console.warn(`Diagrams are drawn on the page (${String(error)})`);
    close();
    return null;
  }
}
