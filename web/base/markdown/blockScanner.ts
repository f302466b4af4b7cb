// Markdown's block structure, read line by line without building a tree:
// the one scanner behind the page's own scans of a Markdown text (the
// outline, the chunked parser's cut points, the image links outside code).
//
// It follows CommonMark's block rules, with GitHub's tables: containers
// (block quotes, lists and their items, with lazy paragraph continuation),
// fenced code (opening fence indented at most three columns, a backtick
// fence's info string free of backticks, closed by a fence of the same
// character at least as long with only blanks after it), indented code
// (four columns, never interrupting a paragraph), the seven kinds of HTML
// block, ATX and setext headings, thematic breaks, tables and paragraphs.
// Tabs count to the next multiple of four columns. Link reference
// definitions are read as paragraph text (a setext underline below one
// makes a heading here, where a full parser would not). Front matter is the
// caller's: feed the lines after it (`frontMatterEnd`).
//
// After each `feed` the scanner's public fields describe that line; they
// are plain fields so that a scan over megabytes allocates nothing per line.

const TAB = 9;
const SPACE = 32;
const HASH = 35;
const PAREN_CLOSE = 41;
const STAR = 42;
const PLUS = 43;
const DASH = 45;
const DOT = 46;
const LESS = 60;
const EQUALS = 61;
const GREATER = 62;
const BACKSLASH = 92;
const UNDERSCORE = 95;
const BACKTICK = 96;
const PIPE = 124;
const TILDE = 126;

/** Indentation of this many columns or more makes indented code (or continues a container). */
const codeIndent = 4;

const enum Container {
  Quote,
  List,
  Item,
}

interface OpenContainer {
  type: Container;
  /** Lists: the marker character (bullet) or delimiter (ordered) that its items share. */
  marker: number;
  /** Items: columns a line must be indented to continue the item. */
  contentIndent: number;
  /** Items: whether a block has been added to the item (an empty item ends at a blank line). */
  hasContent: boolean;
}

const enum Leaf {
  None,
  Paragraph,
  Fence,
  IndentedCode,
  Html,
  Table,
}

/** Where each kind of HTML block ends: kinds 1–5 at a line holding their end marker, 6 and 7 before a blank line. */
const htmlBlockEnds: (RegExp | null)[] = [
  null,
  /<\/(?:script|pre|style|textarea)>/i,
  /-->/,
  /\?>/,
  />/,
  /\]\]>/,
  null,
  null,
];

const htmlBlockStarts: RegExp[] = [
  /^$/, // kinds count from 1
  /^<(?:script|pre|style|textarea)(?:[ \t>]|$)/i,
  /^<!--/,
  /^<\?/,
  /^<![A-Za-z]/,
  /^<!\[CDATA\[/,
  /^<\/?(?:address|article|aside|base|basefont|blockquote|body|caption|center|col|colgroup|dd|details|dialog|dir|div|dl|dt|fieldset|figcaption|figure|footer|form|frame|frameset|h[1-6]|head|header|hr|html|iframe|legend|li|link|main|menu|menuitem|nav|noframes|ol|optgroup|option|p|param|search|section|summary|table|tbody|td|tfoot|th|thead|title|tr|track|ul)(?:[ \t]|\/?>|$)/i,
  /^(?:<[A-Za-z][A-Za-z0-9-]*(?:[ \t]+[A-Za-z_:][A-Za-z0-9_.:-]*(?:[ \t]*=[ \t]*(?:[^ \t"'=<>`]+|'[^']*'|"[^"]*"))?)*[ \t]*\/?>|<\/[A-Za-z][A-Za-z0-9-]*[ \t]*>)[ \t]*$/,
];

const tableDelimiterRow = /^\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/;

function isBlank(code: number): boolean {
  return code === SPACE || code === TAB;
}

/**
 * The cells of a table row: its unescaped "|" separators, not counting one
 * at the start or the end of the row.
 */
export function tableCellCount(row: string): number {
  let text = row.trim();
  if (text.charCodeAt(0) === PIPE) text = text.slice(1);
  let end = text.length;
  if (end > 0 && text.charCodeAt(end - 1) === PIPE && text.charCodeAt(end - 2) !== BACKSLASH)
    end -= 1;
  let cells = 1;
  for (let i = 0; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code === BACKSLASH) i += 1;
    else if (code === PIPE) cells += 1;
  }
  return cells;
}

/**
 * The text of an ATX heading line from its first "#" on, without the
 * opening and any closing sequence of "#" and without surrounding blanks;
 * null when the line is not an ATX heading (one to six "#", then a blank or
 * the line's end).
 */
export function atxHeadingContent(fromMarker: string): { level: number; text: string } | null {
  let level = 0;
  while (level < fromMarker.length && fromMarker.charCodeAt(level) === HASH) level += 1;
  if (level === 0 || level > 6) return null;
  if (level < fromMarker.length && !isBlank(fromMarker.charCodeAt(level))) return null;
  let text = fromMarker.slice(level).trim();
  // A closing sequence is a run of "#" that is the whole rest or follows a blank.
  let end = text.length;
  while (end > 0 && text.charCodeAt(end - 1) === HASH) end -= 1;
  if (end === 0) text = '';
  else if (end < text.length && isBlank(text.charCodeAt(end - 1))) text = text.slice(0, end).trim();
  return { level, text };
}

/**
 * Reads a Markdown text's lines in order and keeps the open blocks between
 * them. Feed every line (without its line break) from the text's start, or
 * from any place where the block structure starts afresh.
 */
export class BlockScanner {
  /** Lines fed so far; the line just fed has the index `lineIndex`. */
  lineIndex = -1;
  /** The line holds only blanks. */
  blank = false;
  /**
   * The line begins a block at the document's top level: every block open
   * before it has ended (the line continues none of them).
   */
  topLevelStart = false;
  /** The line opens a list item (at any depth). */
  opensListItem = false;
  /** The line belongs to a code block: a fence line, fenced content or indented code. */
  code = false;
  /** Level of a heading the line completes (an ATX heading line or a setext underline), else 0. */
  headingLevel = 0;
  /** The completed heading is a block of the document's top level (not inside a quote or list). */
  headingTopLevel = false;
  /** Index of the completed heading's first line (a setext heading starts with its paragraph). */
  headingLine = -1;
  /** An ATX heading's text (see `atxHeadingContent`); "" for setext headings, whose text is their paragraph's lines. */
  atxText = '';

  private readonly containers: OpenContainer[] = [];
  private leaf = Leaf.None;
  /** Paragraphs: index of the first line; the last line and where its text starts (for a table's header row). */
  private paragraphStart = -1;
  private paragraphLastLine = '';
  private paragraphLastOffset = 0;
  /** Fences: the character and length of the opening fence. */
  private fenceChar = 0;
  private fenceLength = 0;
  /** HTML blocks: their kind, 1 to 7. */
  private htmlKind = 0;
  /** How many open containers the line continues, and whether the others have been ended. */
  private matched = 0;
  private closedUnmatched = false;

  // The line being read and the reading position in it.
  private line = '';
  private offset = 0;
  private column = 0;
  /** The tab at `offset` has been consumed in part (`column` lies inside it). */
  private partialTab = false;
  private nextNonspace = 0;
  private nextNonspaceColumn = 0;
  private indent = 0;
  /** Nothing but blanks from the next non-blank on: the rest of the line is empty. */
  private restBlank = false;

  /**
   * No block is open after the lines fed so far (none fed counts too): the
   * next line is read exactly as a fresh scanner reads its first line.
   */
  get atRest(): boolean {
    return this.containers.length === 0 && this.leaf === Leaf.None;
  }

  /** Reads the next line (without its line break; a trailing "\r" is ignored). */
  feed(line: string): void {
    this.line = line.charCodeAt(line.length - 1) === 13 ? line.slice(0, -1) : line;
    this.lineIndex += 1;
    this.offset = 0;
    this.column = 0;
    this.partialTab = false;
    this.topLevelStart = false;
    this.opensListItem = false;
    this.code = false;
    this.headingLevel = 0;
    this.headingTopLevel = false;
    this.headingLine = -1;
    this.atxText = '';
    this.findNextNonspace();
    this.blank = this.restBlank;

    const containers = this.containers;
    let matched = 0;
    for (; matched < containers.length; matched += 1) {
      if (!this.continues(containers[matched])) break;
    }
    this.matched = matched;
    this.closedUnmatched = false;
    this.findNextNonspace();
    const allMatched = matched === containers.length;

    // Code and HTML blocks take the line whole when everything around them continues.
    if (allMatched && this.continueLiteralLeaf()) return;

    const tipIsParagraph = this.leaf === Leaf.Paragraph;
    let paragraphMatched = allMatched && tipIsParagraph && !this.restBlank;

    for (;;) {
      this.findNextNonspace();
      const indented = this.indent >= codeIndent;
      const code = this.line.charCodeAt(this.nextNonspace);
      if (!indented) {
        if (code === GREATER) {
          this.closeUnmatched();
          this.openQuote();
          paragraphMatched = false;
          this.advanceNextNonspace();
          this.advanceOffset(1, false);
          if (isBlank(this.line.charCodeAt(this.offset))) this.advanceOffset(1, true);
          continue;
        }
        if (code === HASH) {
          const heading = atxHeadingContent(this.line.slice(this.nextNonspace));
          if (heading) {
            this.closeUnmatched();
            this.startLeaf(Leaf.None);
            this.headingLevel = heading.level;
            this.headingTopLevel = containers.length === 0;
            this.headingLine = this.lineIndex;
            this.atxText = heading.text;
            return;
          }
        }
        if ((code === BACKTICK || code === TILDE) && this.opensFence(code)) {
          this.closeUnmatched();
          this.startLeaf(Leaf.Fence);
          this.code = true;
          return;
        }
        if (code === LESS) {
          const kind = this.htmlBlockKind();
          if (kind !== 0) {
            this.closeUnmatched();
            this.startLeaf(Leaf.Html);
            this.htmlKind = kind;
            this.endHtmlBlockAt(this.line.slice(this.nextNonspace));
            return;
          }
        }
        if (
          paragraphMatched &&
          !this.closedUnmatched &&
          (code === EQUALS || code === DASH) &&
          this.isSetextUnderline(code)
        ) {
          this.headingLevel = code === EQUALS ? 1 : 2;
          this.headingTopLevel = containers.length === 0;
          this.headingLine = this.paragraphStart;
          this.leaf = Leaf.None;
          this.markContent();
          return;
        }
        if ((code === STAR || code === DASH || code === UNDERSCORE) && this.isThematicBreak(code)) {
          this.closeUnmatched();
          this.startLeaf(Leaf.None);
          return;
        }
        if (this.opensItem(paragraphMatched)) {
          paragraphMatched = false;
          continue;
        }
      } else if (this.leaf !== Leaf.Paragraph && !this.restBlank) {
        // Indented code, which cannot interrupt a paragraph (not even a lazy one).
        this.advanceOffset(codeIndent, true);
        this.closeUnmatched();
        this.startLeaf(Leaf.IndentedCode);
        this.code = true;
        return;
      }
      break;
    }

    // What is left of the line is paragraph text, or it is blank.
    if (!this.closedUnmatched && !allMatched && !this.restBlank && tipIsParagraph) {
      // A lazy continuation line: the paragraph goes on, its containers stay open.
      this.addParagraphLine();
      return;
    }
    this.closeUnmatched();
    if (this.restBlank) {
      if (this.leaf === Leaf.Paragraph || this.leaf === Leaf.Table) this.leaf = Leaf.None;
      return;
    }
    if (this.leaf === Leaf.Paragraph && paragraphMatched) {
      if (this.indent < codeIndent && this.startsTable()) {
        this.leaf = Leaf.Table;
        this.markContent();
        return;
      }
      this.addParagraphLine();
      return;
    }
    if (this.leaf === Leaf.Table && allMatched) {
      this.markContent();
      return;
    }
    this.startLeaf(Leaf.Paragraph);
    this.paragraphStart = this.lineIndex;
    this.addParagraphLine();
  }

  /**
   * Ends the containers the line does not continue (and the leaf inside
   * them), once per line: before the line opens a block, or when it is
   * not a lazy continuation.
   */
  private closeUnmatched(): void {
    if (this.closedUnmatched) return;
    this.closedUnmatched = true;
    if (this.containers.length > this.matched) {
      this.containers.length = this.matched;
      this.leaf = Leaf.None;
    }
  }

  /** Whether the line continues an open container; consumes the container's prefix when it does. */
  private continues(container: OpenContainer): boolean {
    this.findNextNonspace();
    switch (container.type) {
      case Container.Quote:
        if (this.indent >= codeIndent || this.line.charCodeAt(this.nextNonspace) !== GREATER)
          return false;
        this.advanceNextNonspace();
        this.advanceOffset(1, false);
        if (isBlank(this.line.charCodeAt(this.offset))) this.advanceOffset(1, true);
        return true;
      case Container.List:
        return true;
      case Container.Item:
        if (this.restBlank) {
          // A list item can begin with at most one blank line.
          if (!container.hasContent) return false;
          this.advanceNextNonspace();
          return true;
        }
        if (this.indent < container.contentIndent) return false;
        this.advanceOffset(container.contentIndent, true);
        return true;
    }
  }

  /**
   * Continues an open fence, indented code or HTML block with the line;
   * false when the leaf is of another kind or the line ends it without
   * belonging to it.
   */
  private continueLiteralLeaf(): boolean {
    switch (this.leaf) {
      case Leaf.Fence: {
        this.code = true;
        if (
          this.indent < codeIndent &&
          this.line.charCodeAt(this.nextNonspace) === this.fenceChar &&
          this.closesFence()
        ) {
          this.leaf = Leaf.None;
        }
        return true;
      }
      case Leaf.IndentedCode:
        if (this.indent < codeIndent && !this.restBlank) {
          this.leaf = Leaf.None;
          return false;
        }
        this.code = true;
        return true;
      case Leaf.Html:
        if (this.restBlank && this.htmlKind >= 6) {
          this.leaf = Leaf.None;
          return true;
        }
        this.endHtmlBlockAt(this.line.slice(this.offset));
        return true;
      default:
        return false;
    }
  }

  /** Opens a block quote under the deepest open container (a list only holds items). */
  private openQuote(): void {
    this.startLeaf(Leaf.None);
    this.containers.push({ type: Container.Quote, marker: 0, contentIndent: 0, hasContent: false });
  }

  /**
   * Starts a leaf block under the deepest open container, after the lists
   * that end there (a list only holds items); Leaf.None for the blocks of
   * one line (headings, thematic breaks) and before a container.
   */
  private startLeaf(leaf: Leaf): void {
    this.closeTrailingList();
    this.markContent();
    if (this.containers.length === 0) this.topLevelStart = true;
    this.leaf = leaf;
  }

  /** A list holds only items: a block that is not an item ends the lists it would land in. */
  private closeTrailingList(): void {
    const containers = this.containers;
    while (containers.length > 0 && containers[containers.length - 1].type === Container.List) {
      containers.pop();
    }
  }

  /** The innermost list item now holds a block. */
  private markContent(): void {
    const containers = this.containers;
    for (let i = containers.length - 1; i >= 0; i -= 1) {
      if (containers[i].type === Container.Item) {
        containers[i].hasContent = true;
        return;
      }
    }
  }

  private addParagraphLine(): void {
    this.paragraphLastLine = this.line;
    this.paragraphLastOffset = this.nextNonspace;
    this.markContent();
  }

  /** Whether the line is a table's delimiter row under a header row (the paragraph's last line) of as many cells. */
  private startsTable(): boolean {
    const rest = this.line.slice(this.nextNonspace);
    if (!tableDelimiterRow.test(rest)) return false;
    const header = this.paragraphLastLine.slice(this.paragraphLastOffset);
    if (!rest.includes('|') && !header.includes('|')) return false;
    return tableCellCount(header) === tableCellCount(rest);
  }

  /**
   * Opens a list item when the line starts with a list marker (and a list
   * when the marker does not continue the open one). An item interrupting
   * a paragraph must not be empty, and an ordered one must start at 1.
   */
  private opensItem(paragraphMatched: boolean): boolean {
    const line = this.line;
    let at = this.nextNonspace;
    const code = line.charCodeAt(at);
    let marker: number;
    if (code === STAR || code === PLUS || code === DASH) {
      marker = code;
      at += 1;
    } else {
      let digits = 0;
      let start = 0;
      while (digits < 10) {
        const digit = line.charCodeAt(at + digits);
        if (!(digit >= 48 && digit <= 57)) break;
        start = start * 10 + (digit - 48);
        digits += 1;
      }
      if (digits === 0 || digits > 9) return false;
      const delimiter = line.charCodeAt(at + digits);
      if (delimiter !== DOT && delimiter !== PAREN_CLOSE) return false;
      if (paragraphMatched && start !== 1) return false;
      marker = delimiter;
      at += digits + 1;
    }
    if (at < line.length && !isBlank(line.charCodeAt(at))) return false;
    if (paragraphMatched) {
      let next = at;
      while (next < line.length && isBlank(line.charCodeAt(next))) next += 1;
      if (next >= line.length) return false;
    }

    this.closeUnmatched();
    const markerIndent = this.indent;
    const markerLength = at - this.nextNonspace;
    this.advanceNextNonspace();
    this.advanceOffset(markerLength, true);
    const spacesStartColumn = this.column;
    const spacesStartOffset = this.offset;
    const spacesStartPartial = this.partialTab;
    do {
      this.advanceOffset(1, true);
    } while (this.column - spacesStartColumn < 5 && isBlank(line.charCodeAt(this.offset)));
    const blankItem = this.offset >= line.length;
    const spaces = this.column - spacesStartColumn;
    let padding: number;
    if (spaces >= 5 || spaces < 1 || blankItem) {
      // The content starts one column after the marker (the rest is indented code, or nothing).
      padding = markerLength + 1;
      this.column = spacesStartColumn;
      this.offset = spacesStartOffset;
      this.partialTab = spacesStartPartial;
      if (isBlank(line.charCodeAt(this.offset))) this.advanceOffset(1, true);
    } else {
      padding = markerLength + spaces;
    }

    // Items whose markers share the character (bullets) or delimiter (ordered) share a list.
    const containers = this.containers;
    const top = containers[containers.length - 1];
    if (!(top && top.type === Container.List && top.marker === marker)) {
      this.startLeaf(Leaf.None);
      containers.push({ type: Container.List, marker, contentIndent: 0, hasContent: false });
    }
    this.leaf = Leaf.None;
    this.opensListItem = true;
    containers.push({
      type: Container.Item,
      marker,
      contentIndent: markerIndent + padding,
      hasContent: false,
    });
    return true;
  }

  /** Whether the line opens a fence (at the next non-blank); records it. */
  private opensFence(char: number): boolean {
    const line = this.line;
    let end = this.nextNonspace;
    while (line.charCodeAt(end) === char) end += 1;
    const length = end - this.nextNonspace;
    if (length < 3) return false;
    if (char === BACKTICK && line.indexOf('`', end) !== -1) return false;
    this.fenceChar = char;
    this.fenceLength = length;
    return true;
  }

  /** Whether the line (at the next non-blank) closes the open fence. */
  private closesFence(): boolean {
    const line = this.line;
    let end = this.nextNonspace;
    while (line.charCodeAt(end) === this.fenceChar) end += 1;
    if (end - this.nextNonspace < this.fenceLength) return false;
    for (; end < line.length; end += 1) if (!isBlank(line.charCodeAt(end))) return false;
    return true;
  }

  /** The kind (1–7) of HTML block the line opens, or 0. Kind 7 cannot interrupt a paragraph (not even a lazy one). */
  private htmlBlockKind(): number {
    const rest = this.line.slice(this.nextNonspace);
    const last = this.leaf === Leaf.Paragraph ? 6 : 7;
    for (let kind = 1; kind <= last; kind += 1) {
      if (htmlBlockStarts[kind].test(rest)) return kind;
    }
    return 0;
  }

  /** Ends an HTML block of kinds 1–5 when `text` holds its end marker. */
  private endHtmlBlockAt(text: string): void {
    const end = htmlBlockEnds[this.htmlKind];
    if (end && end.test(text)) this.leaf = Leaf.None;
  }

  private isSetextUnderline(char: number): boolean {
    const line = this.line;
    let at = this.nextNonspace;
    while (line.charCodeAt(at) === char) at += 1;
    for (; at < line.length; at += 1) if (!isBlank(line.charCodeAt(at))) return false;
    return true;
  }

  private isThematicBreak(char: number): boolean {
    const line = this.line;
    let count = 0;
    for (let at = this.nextNonspace; at < line.length; at += 1) {
      const code = line.charCodeAt(at);
      if (code === char) count += 1;
      else if (!isBlank(code)) return false;
    }
    return count >= 3;
  }

  /** Finds the next non-blank character from the reading position, and the indentation up to it. */
  private findNextNonspace(): void {
    const line = this.line;
    let at = this.offset;
    let column = this.column;
    for (;;) {
      const code = line.charCodeAt(at);
      if (code === SPACE) column += 1;
      else if (code === TAB) column += 4 - (column % 4);
      else break;
      at += 1;
    }
    this.nextNonspace = at;
    this.nextNonspaceColumn = column;
    this.indent = column - this.column;
    this.restBlank = at >= line.length;
  }

  private advanceNextNonspace(): void {
    this.offset = this.nextNonspace;
    this.column = this.nextNonspaceColumn;
    this.partialTab = false;
  }

  /**
   * Moves the reading position on by `count` characters, or by `count`
   * columns when `columns` is set (consuming part of a tab when needed).
   */
  private advanceOffset(count: number, columns: boolean): void {
    const line = this.line;
    while (count > 0 && this.offset < line.length) {
      if (line.charCodeAt(this.offset) === TAB) {
        const toTabStop = 4 - (this.column % 4);
        if (columns) {
          this.partialTab = toTabStop > count;
          const advance = Math.min(count, toTabStop);
          this.column += advance;
          if (!this.partialTab) this.offset += 1;
          count -= advance;
        } else {
          this.partialTab = false;
          this.column += toTabStop;
          this.offset += 1;
          count -= 1;
        }
      } else {
        this.partialTab = false;
        this.offset += 1;
        this.column += 1;
        count -= 1;
      }
    }
  }
}
