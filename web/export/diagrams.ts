// Mermaid diagrams of the body HTML drawn as inline SVG, so the exported
// page shows them without a script.
import { loadMermaid, type MermaidRenderer, type MermaidTheme } from '../base/drawing';
import { Channel, drawDiagrams, type DiagramDrawn, type DiagramSource } from '../platform';
import { diagramBodyWidth, openDiagramFrame } from './diagramFrame';
import { decodeBasicEntities } from './entities';

/**
 * A fenced "mermaid" block as the serialiser writes it: `pre` and `code`
 * next to each other, a double-quoted class holding "language-mermaid",
 * the shortest content up to `</code></pre>`.
 */
const diagramBlock = /<pre><code class="[^"]*language-mermaid[^"]*">([\s\S]*?)<\/code><\/pre>/gi;

/**
 * Numbers the diagram ids "export-mmd-N" for the page's life: raised once
 * for each block, in the order of the blocks, and never reset, so ids stay
 * distinct across exports, also when two run at once.
 */
export let exportDiagramCounter = 0;

/**
 * From this many distinct diagrams on, the back end draws them in hidden
 * views on other cores (`draw_diagrams`). Fewer are drawn in the page's
 * frame: a view's start (a web process, its page, Mermaid compiled afresh)
 * costs about what a dozen drawings in the warm frame do.
 */
export const diagramViewsFrom = 24;

/** Mermaid's theme for the export's colour mode. */
export function diagramTheme(colorMode: string): MermaidTheme {
  return colorMode === 'dark' ? 'dark' : 'neutral';
}

/** A drawn diagram's SVG with its id (in the element, its style rules and its markers) changed to `id`. */
function withId(svg: string, drawnId: string, id: string): string {
  return svg.replace(new RegExp(`${drawnId}(?![0-9])`, 'g'), id);
}

/** A diagram's SVG and the element id it was drawn under. */
export interface Drawing {
  svg: string;
  id: string;
}

/** Each distinct source: its drawing, or null when refused. */
export type Drawings = Map<string, Drawing | null>;

/**
 * Diagrams being drawn by the back end's views, each drawing taken as it
 * comes (`drawDiagramsEarly`).
 */
export interface DrawingsUnderWay {
  /** Whether the back end's views draw them, on cores of their own (else the page's frame). */
  readonly inViews: boolean;
  /** Whether `source` is among the diagrams being drawn. */
  has(source: string): boolean;
  /**
   * The drawing of `source` once it came: null when Mermaid refused it;
   * undefined when the views ended without it (they failed, or it is not
   * among theirs).
   */
  drawing(source: string): Promise<Drawing | null | undefined>;
  /** Once the views are done: every drawing; null when they could not draw them all. */
  settled(): Promise<Drawings | null>;
}

/**
 * A fenced "mermaid" block at the start of a line, as most documents write
 * them: its fence, then its content up to the closing fence.
 */
const markdownDiagram = /^(`{3,}|~{3,})[ \t]*mermaid[^\n]*\n([^]*?)^\1[ \t]*$/gm;

/**
 * The distinct sources of a Markdown text's fenced "mermaid" blocks at the
 * start of a line, each with the id its first block will most likely get
 * (the counter is not raised here).
 */
function diagramsOfMarkdown(markdown: string): Map<string, string> {
  const firsts = new Map<string, string>();
  let next = exportDiagramCounter;
  for (const [, , source] of markdown.matchAll(markdownDiagram)) {
    next += 1;
    if (!firsts.has(source)) firsts.set(source, `export-mmd-${next}`);
  }
  return firsts;
}

/**
 * Gets the page's diagram frame ready for an export of `markdown` about to
 * be made (asked for while its save dialog is open): where the text's
 * diagrams are few enough to be drawn in the frame, the frame is opened and
 * its Mermaid loaded, compiled and set to the export's theme, so the export
 * finds them ready (the frame is kept a while after, `diagramFrameKeptMs`).
 * Many diagrams are drawn by the back end's views, started with the export;
 * a text without diagrams loads nothing. A failure is left for the export
 * to meet.
 */
export function prepareDiagramFrame(markdown: string, colorMode: string): void {
  const distinct = diagramsOfMarkdown(markdown).size;
  if (distinct === 0 || distinct >= diagramViewsFrom) return;
  void openDiagramFrame(diagramTheme(colorMode)).then(
    (frame) => frame?.close(),
    () => undefined,
  );
}

/**
 * Starts drawing the diagrams of a Markdown text while its body is still
 * being converted (`drawnPiece` and `renderMermaidBlocks` then take them):
 * the sources of its fenced blocks at the start of a line, found by a plain
 * scan; from `diagramViewsFrom` distinct ones on in the back end's views,
 * fewer in the page's frame, whose drawing then runs beside the body's
 * conversion in the workers instead of after it. Each is drawn under the
 * id its block will most likely get (the counter is not raised here). What
 * this scan misses (a block in a list or a quote), the body's own blocks
 * give later; what it finds in excess is drawn for nothing. Null where the
 * text has no such block; where the views or the frame cannot draw (no
 * such command, a failure) the drawings never come.
 */
export function drawDiagramsEarly(markdown: string, colorMode: string): DrawingsUnderWay | null {
  const firsts = diagramsOfMarkdown(markdown);
  if (firsts.size === 0) return null;
  const distinct = Array.from(firsts, ([source, id]) => ({ id, source }));
  const theme = diagramTheme(colorMode);
  return firsts.size >= diagramViewsFrom
    ? drawInViewsAsTheyCome(distinct, theme)
    : drawInFrameAsTheyCome(distinct, theme);
}

/** A block of the body HTML with the id it is given and its source. */
interface PlacedBlock {
  block: RegExpExecArray;
  id: string;
  source: string;
}

/**
 * The diagram blocks of `html` in order, each given the next id (the
 * counter raised once per block).
 */
function placeBlocks(blocks: readonly RegExpExecArray[]): PlacedBlock[] {
  return blocks.map((block) => {
    exportDiagramCounter += 1;
    return {
      block,
      id: `export-mmd-${exportDiagramCounter}`,
      source: decodeBasicEntities(block[1]),
    };
  });
}

/**
 * `html` with each placed block replaced by `<div class="mermaid">` holding
 * its source's drawing under the block's id; a block without a drawing
 * stays as it is.
 */
function spliceDrawings(html: string, placed: readonly PlacedBlock[], drawings: Drawings): string {
  const parts: string[] = [];
  let last = 0;
  for (const { block, id, source } of placed) {
    const drawing = drawings.get(source) ?? null;
    const replacement =
      drawing === null
        ? block[0]
        : `<div class="mermaid">${drawing.id === id ? drawing.svg : withId(drawing.svg, drawing.id, id)}</div>`;
    parts.push(html.slice(last, block.index), replacement);
    last = block.index + block[0].length;
  }
  parts.push(html.slice(last));
  return parts.join('');
}

/**
 * A piece of the body HTML with its "mermaid" blocks drawn from `early`'s
 * drawings, as `renderMermaidBlocks` draws them, once every drawing it
 * needs came; the ids are given when they all came, so pieces taken in
 * order number their blocks in order. Null, with no id given, when one of
 * its diagrams is not among `early`'s or the views ended without it: the
 * caller then draws it with `renderMermaidBlocks`.
 */
export async function drawnPiece(html: string, early: DrawingsUnderWay): Promise<string | null> {
  const blocks = Array.from(html.matchAll(diagramBlock));
  if (blocks.length === 0) return html;
  const sources = new Set(blocks.map((block) => decodeBasicEntities(block[1])));
  for (const source of sources) if (!early.has(source)) return null;
  const drawings: Drawings = new Map();
  for (const source of sources) {
    const drawing = await early.drawing(source);
    if (drawing === undefined) return null;
    drawings.set(source, drawing);
  }
  return spliceDrawings(html, placeBlocks(blocks), drawings);
}

/**
 * Replaces each fenced "mermaid" block of the HTML by
 * `<div class="mermaid">` holding its SVG, drawn from the source exactly as
 * written in the Markdown. A block Mermaid refuses stays as it is. Each
 * distinct source is drawn once, under the id of its first block; a repeat
 * gets the same drawing under an id of its own. Without blocks Mermaid is
 * not loaded; a failure to load it rejects. The blocks are found in one
 * scan and spliced in by position.
 * Many distinct diagrams are drawn by the back end in views on other cores
 * (`diagramViewsFrom`); where that fails or the back end has no such
 * command (a browser, the tests' fake), and for a few, in a frame of their
 * own (diagramFrame.ts) where one can be opened, else on the page. `early`
 * gives drawings begun before the body was converted (`drawDiagramsEarly`);
 * a source it lacks is drawn here, and a drawing under another id than its
 * block's gets that id as a repeat does.
 */
export async function renderMermaidBlocks(
  html: string,
  colorMode: string,
  early: DrawingsUnderWay | null = null,
): Promise<string> {
  const blocks = Array.from(html.matchAll(diagramBlock));
  if (blocks.length === 0) return html;
  const theme = diagramTheme(colorMode);
  const placed = placeBlocks(blocks);
  const firsts = new Map<string, string>();
  for (const { id, source } of placed) if (!firsts.has(source)) firsts.set(source, id);
  const distinct = Array.from(firsts, ([source, id]) => ({ id, source }));

  const drawings: Drawings = new Map((await early?.settled()) ?? []);
  const missing = distinct.filter(({ source }) => !drawings.has(source));
  if (missing.length > 0) {
    const drawn =
      (missing.length >= diagramViewsFrom
        ? await drawInViewsAsTheyCome(missing, theme).settled()
        : null) ?? (await drawInFrame(missing, theme));
    for (const [source, drawing] of drawn) drawings.set(source, drawing);
  }
  return spliceDrawings(html, placed, drawings);
}

/** A drawing to come, and the way to give it. */
interface Awaited {
  promise: Promise<Drawing | null | undefined>;
  give(drawing: Drawing | null | undefined): void;
}

/**
 * Drawings to come for `diagrams`, each given once through `give`; the
 * ones never given are given as undefined when `draw` has ended. Answers
 * what `drawInViewsAsTheyCome` and `drawInFrameAsTheyCome` share: `draw`
 * answers whether it drew them all.
 */
function drawingsAsTheyCome(
  diagrams: readonly DiagramSource[],
  inViews: boolean,
  draw: (give: (index: number, drawing: Drawing | null) => void) => Promise<boolean>,
): DrawingsUnderWay {
  const awaited = new Map<string, Awaited>();
  for (const { source } of diagrams) {
    let give: Awaited['give'] = () => undefined;
    const promise = new Promise<Drawing | null | undefined>((resolve) => (give = resolve));
    awaited.set(source, { promise, give });
  }
  const drawings: Drawings = new Map();
  const take = (index: number, drawing: Drawing | null) => {
    const diagram = diagrams[index];
    if (!diagram || drawings.has(diagram.source)) return;
    drawings.set(diagram.source, drawing);
    awaited.get(diagram.source)?.give(drawing);
  };
  const settled = (async () => {
    const complete = await draw(take);
    // What did not come will not come: whoever waits for it draws it elsewhere.
    for (const { give } of awaited.values()) give(undefined);
    return complete && drawings.size === diagrams.length ? drawings : null;
  })();
  return {
    inViews,
    has: (source) => awaited.has(source),
    drawing: (source) => awaited.get(source)?.promise ?? Promise.resolve(undefined),
    settled: () => settled,
  };
}

/**
 * The diagrams drawn one after another in the page's frame, each drawing
 * given as it comes. Where Mermaid cannot be loaded the drawings come as
 * undefined and `settled` answers null: the caller draws them again, and
 * sees the failure there.
 */
function drawInFrameAsTheyCome(
  diagrams: readonly DiagramSource[],
  theme: MermaidTheme,
): DrawingsUnderWay {
  return drawingsAsTheyCome(diagrams, false, async (give) => {
    try {
      await drawInFrame(diagrams, theme, give);
      return true;
    } catch {
      return false;
    }
  });
}

/**
 * The diagrams drawn by the back end's views, each drawing given as it
 * comes. Where the views cannot draw them all (no such command, a
 * failure; a warning says why) the missing drawings come as undefined and
 * `settled` answers null: the caller draws them elsewhere.
 */
function drawInViewsAsTheyCome(
  diagrams: readonly DiagramSource[],
  theme: MermaidTheme,
): DrawingsUnderWay {
  return drawingsAsTheyCome(diagrams, true, async (give) => {
    try {
      // Without a bridge (a browser) even the channel cannot be made.
      const channel = Channel<DiagramDrawn>();
      channel.onmessage = ({ index, svg }) => {
        const diagram = diagrams[index];
        if (diagram) give(index, typeof svg === 'string' ? { svg, id: diagram.id } : null);
      };
      await drawDiagrams(diagrams, theme, diagramBodyWidth(), channel);
      return true;
    } catch (error) {
      console.warn(`Diagrams are drawn in the page's frame (${String(error)})`);
      return false;
    }
  });
}

/**
 * The diagrams drawn one after another in the frame (else on the page),
 * each also handed to `drawn` as it is drawn. Rejects when Mermaid cannot
 * be loaded.
 */
async function drawInFrame(
  diagrams: readonly DiagramSource[],
  theme: MermaidTheme,
  drawn: (index: number, drawing: Drawing | null) => void = () => undefined,
): Promise<Drawings> {
  const frame = await openDiagramFrame(theme);
  try {
    const mermaid: MermaidRenderer = frame?.renderer ?? (await loadMermaid(theme));
    const drawings: Drawings = new Map();
    for (const [index, { id, source }] of diagrams.entries()) {
      let drawing: Drawing | null;
      try {
        drawing = { svg: (await mermaid.render(id, source)).svg, id };
      } catch {
        // The diagram stays readable as its source.
        drawing = null;
      }
      drawings.set(source, drawing);
      drawn(index, drawing);
    }
    return drawings;
  } finally {
    frame?.close();
  }
}
