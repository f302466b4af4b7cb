// What a widget says about its source area when it wires it for editing.

export interface SourceEditingOptions {
  root: HTMLElement;
  source: HTMLElement;
  /** The block's Markdown for a source text. */
  toMarkdown(text: string): string;
  /** Redraws the rendering from the source text (on each input). */
  onInput?(text: string): void;
  indentOnTab?: boolean;
  codeBlock?: boolean;
  /**
   * Code blocks: when the text's last line closes the block (a fence typed
   * there), the code above it and the block's Markdown with that code; else
   * null. Enter at the end of such a text drops that line and goes on below
   * the block (Shift+Enter keeps it as code).
   */
  closingFence?(text: string): { code: string; markdown: string } | null;
  /**
   * Milliseconds of typing pause before the source is written back; 0 (the
   * default) writes it back on the next frame. A code block waits for a
   * pause: writing the whole block back makes the editor parse, draw and
   * measure it again, which costs more than the key itself.
   */
  writeBackPauseMs?: number;
  /**
   * Enter with the caret at the source's start adds a line above the block
   * and leaves the caret on it, as Enter at a line's start does in the text.
   * For blocks of one line (a definition): left to the browser, the source
   * began with a line feed, its write-back put a blank line in front of the
   * block, and the widget, drawn from one line lower, read its range one
   * character too long, so the next key's write-back went past the block's
   * end (joining the next line to it).
   */
  lineAboveOnEnterAtStart?: boolean;
  /**
   * Draws the source again from the block's Markdown in the document, after
   * an undo or redo changed it there. (A focused source is otherwise kept
   * as the person typed it: the text it shows is what gets written back.)
   */
  redrawFromDocument?(): void;
}
