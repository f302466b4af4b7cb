// The way to the export module (web/export/), which is loaded on first use.
// The App registers its loader at start; the export commands, the editor's
// copy as HTML and its HTML blocks reach the module through here, so none
// of them imports the App or loads the module before it is needed.
import type { Locale } from './messages';

/** Where a page is written as it is made; each call is awaited before the next. */
export interface PageWriter {
  /** The next text of the page. */
  write(text: string): Promise<void>;
  /** What was written so far is void: the page starts again. */
  restart(): Promise<void>;
}

/** What the export module offers its callers. */
export interface ExportPipeline {
  /**
   * The complete standalone page of a Markdown text: colour mode, language,
   * document path (null when untitled), whether to embed images and fonts,
   * Markdown theme id, and the pending images' data URLs by link source.
   */
  markdownToHtml(
    markdown: string,
    colorMode: 'light' | 'dark',
    locale: Locale,
    documentPath: string | null,
    embedImages: boolean,
    markdownTheme: string,
    pendingImages: Record<string, string>,
  ): Promise<string>;
  /**
   * The page `markdownToHtml` gives, written to `out` in order as it is
   * made, so that it is never held whole (a body with diagrams is held
   * from its first diagram on, to be drawn at once).
   */
  writeHtmlPage(
    markdown: string,
    colorMode: 'light' | 'dark',
    locale: Locale,
    documentPath: string | null,
    embedImages: boolean,
    markdownTheme: string,
    pendingImages: Record<string, string>,
    out: PageWriter,
  ): Promise<void>;
  /** The HTML of a Markdown text's body, diagrams drawn; colour mode "light" by default. */
  markdownToBodyHtml(markdown: string, colorMode?: 'light' | 'dark'): Promise<string>;
  /**
   * Gets the drawing of the text's diagrams ready for an export in these
   * themes that is about to be asked for (while its save dialog is open);
   * returns at once. Stand-ins for the module may leave it out.
   */
  prepareDiagrams?(markdown: string, colorMode: 'light' | 'dark', markdownTheme: string): void;
}

export type ExportPipelineLoader = () => Promise<ExportPipeline>;

let loader: ExportPipelineLoader | null = null;

/** Registers (or with null removes) the loader of the export module. */
export function registerExportPipeline(load: ExportPipelineLoader | null): void {
  loader = load;
}

/** Whether a loader is registered. */
export function hasExportPipeline(): boolean {
  return loader !== null;
}

/** The export module, loaded on the first call; rejects when no loader is registered. */
export function loadExportPipeline(): Promise<ExportPipeline> {
  return loader ? loader() : Promise.reject(new Error('The export module is not available'));
}
