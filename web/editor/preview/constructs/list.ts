// Lists and tasks: each item's lines get the list's classes and, nested,
// their indent; ordered items carry their number for the stylesheet to draw.
// List marks and task boxes are hidden for good (the classes draw them). A
// task box written without a list marker ("[ ] text") is found by a scan of
// the text, since the syntax tree does not take it for a task.
import type { SyntaxNode } from '@lezer/common';
import { bareTaskPattern } from '../textReading';
import type { LineSource } from '../textReading';
import { neverReveal, type ConstructContext } from './context';
import type { Construct } from './construct';

/** An ordered list's mark as drawn: its digits, "." and ")" ("12." of " 12. "). */
function markerOf(mark: string): string {
  let marker = '';
  for (const c of mark) if ((c >= '0' && c <= '9') || c === '.' || c === ')') marker += c;
  return marker;
}

/** The list-item styles: indent per nesting level, marker variables for ordered lists. */
function listItemAttributes(
  node: SyntaxNode,
  doc: LineSource,
): { className: string; style: string } {
  let depth = 0;
  for (let parent = node.parent; parent; parent = parent.parent) {
    if (parent.name === 'BulletList' || parent.name === 'OrderedList') depth++;
  }
  const declarations: string[] = [];
  if (depth > 1) {
    const indent = 24 * (depth - 1);
    declarations.push(
      `--md-list-marker-left: calc(var(--editor-padding-x) + ${indent}px)`,
      `padding-left: calc(var(--editor-padding-x) + var(--md-list-marker-width, var(--editor-list-marker-offset)) + ${indent}px)`,
    );
  }
  const list = node.parent?.name;
  let className = 'md-list-item';
  if (list === 'OrderedList') {
    className = 'md-list-item md-ordered-list';
    const mark = node.getChild('ListMark');
    if (mark) {
      const marker = markerOf(doc.sliceString(mark.from, mark.to));
      const width = Math.max(1.35, 0.58 * marker.length + 0.3);
      declarations.push(
        `--md-marker: "${marker}"`,
        `--md-list-marker-width: ${width.toFixed(2)}em`,
      );
    }
  } else if (list === 'BulletList') {
    className = 'md-list-item md-bullet-list';
  }
  return { className, style: declarations.join('; ') };
}

/**
 * Whether a line starting with the code unit `c` (after spaces and tabs) may
 * be a task line: "[", a list marker or digit, or another blank the pattern
 * takes (the pattern runs on the few lines that pass; a pattern per line
 * costs much in the web view).
 */
function mayStartTask(c: number): boolean {
  return (
    c === 91 ||
    c === 45 ||
    c === 42 ||
    c === 43 ||
    (c >= 48 && c <= 57) ||
    (c >= 10 && c <= 13) ||
    c >= 128
  );
}

/** Task lines without list marker, outside code, HTML blocks and the front matter. */
function scanBareTasks(context: ConstructContext): void {
  const { doc, windowFrom, windowTo } = context;
  const frontMatterEnd = context.facts.frontMatterEnd;
  for (let pos = windowFrom; pos <= windowTo;) {
    const line = doc.lineAt(pos);
    let first = line.from;
    while (first < line.to && (context.charCodeAt(first) === 32 || context.charCodeAt(first) === 9))
      first++;
    if (first === line.to || !mayStartTask(context.charCodeAt(first))) {
      pos = line.to + 1;
      continue;
    }
    const match = bareTaskPattern.exec(line.text);
    if (match && match[1].trim() === '') {
      const box = line.from + match[1].length;
      if (!context.inCodeOrHtml(box, box + 3) && box >= frontMatterEnd) {
        context.addLine(
          line.from,
          /[xX]/.test(match[2]) ? 'md-task-item md-task-done' : 'md-task-item',
        );
        context.hide(box, Math.min(line.to, box + 4), neverReveal);
      }
    }
    pos = line.to + 1;
  }
}

export const list: Construct = {
  nodes: ['ListItem', 'ListMark', 'Task', 'TaskMarker'],
  decorate(node, context) {
    const { doc } = context;
    switch (node.name) {
      case 'ListItem': {
        const { className, style } = listItemAttributes(node.node, doc);
        const nodeFrom = node.from;
        const nodeTo = node.to;
        context.addLine(doc.lineAt(nodeFrom).from, className, style);
        if (nodeFrom >= context.windowFrom && nodeTo <= context.windowTo) {
          // The item's further lines start after each line break within it.
          const { windowText, windowFrom } = context;
          const last = nodeTo - windowFrom;
          for (let at = windowText.indexOf('\n', nodeFrom - windowFrom); at !== -1 && at < last;) {
            context.addLine(windowFrom + at + 1, 'md-list-item', style);
            at = windowText.indexOf('\n', at + 1);
          }
          return true;
        }
        const first = doc.lineAt(nodeFrom).number;
        const last = doc.lineAt(nodeTo).number;
        for (let n = first + 1; n <= last; n++)
          context.addLine(doc.line(n).from, 'md-list-item', style);
        return true;
      }
      case 'Task': {
        const marker = node.node.getChild('TaskMarker');
        const done = marker ? /x/i.test(doc.sliceString(marker.from, marker.to)) : false;
        context.addLine(
          doc.lineAt(node.from).from,
          done ? 'md-task-item md-task-done' : 'md-task-item',
        );
        return true;
      }
      default: // ListMark, TaskMarker
        context.hide(node.from, context.followingSpace(node.to), neverReveal);
        return false;
    }
  },
  scan: scanBareTasks,
};
