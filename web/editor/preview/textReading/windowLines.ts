// A document read through one window of it. The preview pass looks up the
// line of a position hundreds of times per keystroke; CodeMirror's
// `Text.lineAt` walks a tree that grows deeper and wider with the document,
// so in a document of megabytes those lookups cost several times what they
// cost in a small one. Here the lines lying wholly inside the window are
// indexed once from the window's own string, and lookups and slices inside
// them are answered from it; everything else goes to the document, with the
// same answers.
import type { Text } from '@codemirror/state';
import { lastStartingAtOrBefore } from '../../../base';

/** One line: its bounds, its 1-based number and its text (without the break). */
export interface LineSpan {
  readonly from: number;
  readonly to: number;
  readonly number: number;
  readonly text: string;
}

/** What the preview pass reads of a document; `Text` is one. */
export interface LineSource {
  readonly length: number;
  readonly lines: number;
  lineAt(pos: number): LineSpan;
  line(n: number): LineSpan;
  sliceString(from: number, to?: number): string;
}

class WindowLine implements LineSpan {
  constructor(
    readonly from: number,
    readonly to: number,
    readonly number: number,
    private readonly source: WindowLines,
  ) {}

  get text(): string {
    return this.source.sliceString(this.from, this.to);
  }
}

export class WindowLines implements LineSource {
  /** Starts of the indexed lines (absolute), in order. */
  private readonly starts: number[] = [];
  /** Ends of the indexed lines (absolute, before their break). */
  private readonly ends: number[] = [];
  /** Number of the first indexed line (0 when none is indexed). */
  private readonly firstNumber: number = 0;

  /**
   * `text` must be `doc`'s units `from`–`from + text.length`. Lines that
   * start or end outside it (a line of megabytes cut by the window) are
   * left to the document.
   */
  constructor(
    private readonly doc: Text,
    private readonly from: number,
    private readonly text: string,
  ) {
    const to = from + text.length;
    const startsLine = from === 0 || doc.sliceString(from - 1, from) === '\n';
    let start = startsLine ? 0 : text.indexOf('\n') + 1;
    if (!startsLine && start === 0) return;
    for (;;) {
      const lineBreak = text.indexOf('\n', start);
      if (lineBreak === -1) {
        // The last line is whole only when the window ends where it does.
        if (to === doc.length || doc.sliceString(to, to + 1) === '\n') {
          this.starts.push(from + start);
          this.ends.push(to);
        }
        break;
      }
      this.starts.push(from + start);
      this.ends.push(from + lineBreak);
      start = lineBreak + 1;
    }
    if (this.starts.length > 0) this.firstNumber = doc.lineAt(this.starts[0]).number;
  }

  get length(): number {
    return this.doc.length;
  }

  get lines(): number {
    return this.doc.lines;
  }

  /** Index of the indexed line holding `pos`, or -1. */
  private indexAt(pos: number): number {
    const { starts, ends } = this;
    const last = starts.length - 1;
    if (last < 0 || pos < starts[0] || pos > ends[last]) return -1;
    return lastStartingAtOrBefore(starts.length, (i) => starts[i], pos);
  }

  lineAt(pos: number): LineSpan {
    const index = this.indexAt(pos);
    if (index === -1) return this.doc.lineAt(pos);
    return new WindowLine(this.starts[index], this.ends[index], this.firstNumber + index, this);
  }

  line(n: number): LineSpan {
    const index = n - this.firstNumber;
    if (this.starts.length === 0 || index < 0 || index >= this.starts.length)
      return this.doc.line(n);
    return new WindowLine(this.starts[index], this.ends[index], n, this);
  }

  sliceString(from: number, to: number = this.doc.length): string {
    const end = this.from + this.text.length;
    if (from >= this.from && to <= end && from <= to)
      return this.text.slice(from - this.from, to - this.from);
    return this.doc.sliceString(from, to);
  }
}
