// The text of an element edited in place by the browser (a widget's source
// area, a table cell): text nodes as they are, a line break as "\n" unless
// it is one of the caller's helper breaks, and a div or paragraph the
// browser made starting a new line when the text so far does not end in
// one. Both kinds of element read through this one walk, so what the
// browser leaves behind while editing reads the same in both.

/** A point of the DOM: a node and an offset in it. */
export interface DomPoint {
  node: Node;
  offset: number;
}

export interface EditableTextOptions {
  /** Only the text before this point. */
  stopAt?: DomPoint;
  /** True for a line break that stands for no line feed (a caret helper). */
  helperBreak(br: Element): boolean;
  /** No-break spaces read as blanks. */
  noBreakSpaceAsBlank?: boolean;
}

/** The text of `root` as its reader sees it (see the module's comment). */
export function editableText(root: Node, options: EditableTextOptions): string {
  const { stopAt, helperBreak, noBreakSpaceAsBlank = false } = options;
  let text = '';
  let stopped = false;
  const visit = (node: Node) => {
    if (stopped) return;
    if (stopAt && node === stopAt.node && node.nodeType !== Node.TEXT_NODE) {
      const children = Array.from(node.childNodes);
      for (let i = 0; i < stopAt.offset && i < children.length; i++) visit(children[i]);
      stopped = true;
      return;
    }
    if (node.nodeType === Node.TEXT_NODE) {
      const raw = node.nodeValue ?? '';
      const value = noBreakSpaceAsBlank ? raw.replace(/\u00a0/g, ' ') : raw;
      if (stopAt && node === stopAt.node) {
        text += value.slice(0, stopAt.offset);
        stopped = true;
        return;
      }
      text += value;
      return;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) return;
    const element = node as HTMLElement;
    if (element.tagName === 'BR') {
      if (!helperBreak(element)) text += '\n';
      return;
    }
    if ((element.tagName === 'DIV' || element.tagName === 'P') && node !== root) {
      if (text !== '' && !text.endsWith('\n')) text += '\n';
    }
    for (const child of Array.from(node.childNodes)) visit(child);
  };
  visit(root);
  return text;
}
