// The leading YAML front matter of a Markdown text, found line by line
// without a YAML parser: enough to know where the block ends and to read its
// flat "key: value" lines.

export interface FrontMatter {
  /** Always 0: front matter only ever starts the text. */
  from: number;
  /** Offset just after the closing line, its line break included. */
  to: number;
  /** The lines between the two markers, joined with "\n". */
  raw: string;
  data: Record<string, string>;
}

/** Closing lines must start before this offset; longer blocks are not front matter. */
export const frontMatterScanLimit = 8192;

const keyLine = /^([\p{L}\p{N}_.-]+)[ \t]*:[ \t]*(.*)$/u;

function stripCr(line: string): string {
  return line.endsWith('\r') ? line.slice(0, -1) : line;
}

function unquote(value: string): string {
  return value.replace(/^["']/, '').replace(/["']$/, '');
}

/**
 * The front matter block at the start of the text, or null. The text must
 * begin with a line that is "---" (blanks around it allowed); the block
 * closes at the first "---" or "..." line that starts before offset 8192 and
 * counts only when it holds at least one "key: value" line. A later key of
 * the same name wins; values are trimmed and lose one surrounding quote.
 */
export function parseFrontMatter(text: string): FrontMatter | null {
  if (!text.startsWith('---')) return null;
  const firstBreak = text.indexOf('\n');
  if (firstBreak === -1) return null;
  if (stripCr(text.slice(0, firstBreak)).trim() !== '---') return null;

  const limit = Math.min(text.length, frontMatterScanLimit);
  const rawLines: string[] = [];
  const data: Record<string, string> = {};
  let hasKey = false;
  let start = firstBreak + 1;
  while (start < limit) {
    const lineBreak = text.indexOf('\n', start);
    const end = lineBreak === -1 ? text.length : lineBreak;
    const line = stripCr(text.slice(start, end));
    const trimmed = line.trim();
    if (trimmed === '---' || trimmed === '...') {
      if (!hasKey) return null;
      return {
        from: 0,
        to: lineBreak === -1 ? text.length : lineBreak + 1,
        raw: rawLines.join('\n'),
        data,
      };
    }
    rawLines.push(line);
    const match = keyLine.exec(line);
    if (match) {
      data[match[1]] = unquote(match[2].trim());
      hasKey = true;
    }
    if (lineBreak === -1) break;
    start = lineBreak + 1;
  }
  return null;
}

/**
 * How many lines the front matter occupies (0 without one): the line breaks
 * before its end, plus one when the block ends without a line break (closed
 * at the very end of the text).
 */
export function frontMatterLineCount(text: string): number {
  const frontMatter = parseFrontMatter(text);
  if (!frontMatter) return 0;
  let lines = 0;
  for (let i = text.indexOf('\n'); i !== -1 && i < frontMatter.to; i = text.indexOf('\n', i + 1)) {
    lines += 1;
  }
  return text.charCodeAt(frontMatter.to - 1) === 10 ? lines : lines + 1;
}

/**
 * Where the front matter at the start of a long text ends (0 without one),
 * reading only the text's head through `read(from, to)`: the lines that
 * start before the scan limit, the last of them whole.
 */
export function frontMatterEndIn(
  length: number,
  read: (from: number, to: number) => string,
): number {
  let head = read(0, Math.min(length, frontMatterScanLimit));
  if (!head.startsWith('---')) return 0;
  // The last line read may run on past the limit: read it whole.
  while (head.length < length && !head.endsWith('\n')) {
    const more = read(head.length, Math.min(length, head.length + 1024));
    const lineBreak = more.indexOf('\n');
    head += lineBreak === -1 ? more : more.slice(0, lineBreak + 1);
  }
  return parseFrontMatter(head)?.to ?? 0;
}
