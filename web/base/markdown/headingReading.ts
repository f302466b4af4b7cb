// The headings of a long text read in slices: a multi-megabyte document has
// hundreds of thousands of lines and thousands of headings, and reading
// them in one go holds the page for tens of milliseconds. A reading goes
// through the text a slice of lines at a time (cleaning each heading's text
// as it is found, which is most of the naming's cost) and then names the
// headings, in slices too, so its result is exactly `extractHeadings(text)`.
import { frontMatterLineCount, frontMatterScanLimit } from './frontMatter';
import {
  cleanedHeadingText,
  HeadingSiteScanner,
  headingsFromSitesInSteps,
  type Heading,
  type HeadingSite,
} from './headings';

/** Lines read between two looks at the clock. */
const linesPerClockCheck = 256;

/**
 * The number of lines the front matter at the start of `text` takes (0
 * without one), read from its head only, as `frontMatterLineCount` reads the
 * text with every "\r\n" and lone "\r" made "\n".
 */
function leadingFrontMatterLines(text: string): number {
  if (!text.startsWith('---')) return 0;
  // The closing line starts before the scan limit in the converted text, so
  // before twice the limit here; the head reaches past that line's end.
  const lineEnd = text.indexOf('\n', 2 * frontMatterScanLimit);
  const head = lineEnd === -1 ? text : text.slice(0, lineEnd + 1);
  return frontMatterLineCount(head.indexOf('\r') === -1 ? head : head.replace(/\r\n?/g, '\n'));
}

export class HeadingReading {
  private position = 0;
  /** Where the next "\r" is at or after `position` (-1: none), found lazily. */
  private nextCarriageReturn: number;
  private lineNumber = 1;
  private readonly skippedLines: number;
  private readonly scanner: HeadingSiteScanner;
  private naming: ReturnType<typeof headingsFromSitesInSteps> | null = null;
  private result: Heading[] | null = null;
  /**
   * The lines from which a scan started afresh finds what this one finds
   * (the scanner stood at rest before them, or they start a block afresh),
   * ascending, and how many sites it had found before each.
   */
  private readonly restLines: number[] = [];
  private readonly restSiteCounts: number[] = [];

  constructor(private readonly text: string) {
    this.skippedLines = leadingFrontMatterLines(text);
    this.scanner = new HeadingSiteScanner(this.skippedLines + 1);
    this.nextCarriageReturn = text.indexOf('\r');
  }

  /** The headings once the whole text is read (equal to `extractHeadings(text)`), else null. */
  get headings(): Heading[] | null {
    return this.result;
  }

  /**
   * Reads on for about `budgetMs` milliseconds (at least a few lines), then
   * names the headings in steps as long; true when done. The naming starts
   * in the step after the one that reads the last line.
   */
  step(budgetMs: number): boolean {
    if (this.result) return true;
    const text = this.text;
    if (this.position > text.length) {
      this.naming ??= headingsFromSitesInSteps(this.scanner.sites);
      this.result = this.naming.step(budgetMs);
      return this.result !== null;
    }
    const stop = performance.now() + budgetMs;
    let counted = 0;
    while (this.position <= text.length) {
      this.readLine();
      counted += 1;
      if (counted === linesPerClockCheck) {
        counted = 0;
        if (performance.now() >= stop) return false;
      }
    }
    return false;
  }

  /**
   * The heading sites of the text from line `line` (1-based) to its end, as
   * a scan started afresh at that line finds them (`scanHeadingSites` of
   * those lines), once the whole text is read; null where a fresh scan
   * could read the lines differently (a block open above the line goes on
   * in it) or the text is not read yet.
   */
  sitesFrom(line: number): HeadingSite[] | null {
    if (this.position <= this.text.length) return null;
    const lines = this.restLines;
    let low = 0;
    let high = lines.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      if (lines[middle] === line) return this.scanner.sites.slice(this.restSiteCounts[middle]);
      if (lines[middle] < line) low = middle + 1;
      else high = middle - 1;
    }
    return null;
  }

  /** Reads the line at `position` and moves past its line break ("\n", "\r\n" or "\r"). */
  private readLine(): void {
    const text = this.text;
    const start = this.position;
    let end = text.indexOf('\n', start);
    let next: number;
    if (this.nextCarriageReturn !== -1 && this.nextCarriageReturn < start)
      this.nextCarriageReturn = text.indexOf('\r', start);
    const cr = this.nextCarriageReturn;
    if (cr !== -1 && (end === -1 || cr < end)) {
      end = cr;
      next = text.charCodeAt(cr + 1) === 10 ? cr + 2 : cr + 1;
    } else if (end === -1) {
      end = text.length;
      next = text.length + 1;
    } else {
      next = end + 1;
    }
    this.position = next;
    const line = this.lineNumber;
    this.lineNumber += 1;
    if (line <= this.skippedLines) return;
    const scanner = this.scanner;
    const found = scanner.sites.length;
    const atRest = scanner.atRest;
    scanner.feed(text.slice(start, end));
    if (atRest || scanner.startedAfresh) {
      this.restLines.push(line);
      this.restSiteCounts.push(found);
    }
    if (scanner.sites.length > found) cleanedHeadingText(scanner.sites[found].text);
  }
}
