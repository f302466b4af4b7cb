// Mouse handling of the live preview's text: Ctrl/Cmd-click follows links
// (the editor shows a pointer over them while the key is held) and a click
// on a task's box toggles it, also in read-only documents.
import { syntaxTree } from '@codemirror/language';
import type { EditorState, Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { toggleTaskEvent } from '../core';
import { followLink } from '../host';
import { sanitizeUrl } from '../../base/markdown';
import type { SharedEditorOptions } from '../core';
import { previewStateOf } from './previewField';
import { bareTaskPattern, normalizeLabel } from './textReading';

const emailPattern = /^[^@\s]+@[^@\s]+\.[^@\s]+$/;
const taskPattern = /^(\s*(?:(?:[-*+]|\d+[.)])\s+)?)\[([ xX])\](\s|$)/;

/**
 * The link a Ctrl/Cmd-click follows, or undefined when there is none (an
 * empty target). What the HTML policy accepts is followed as it reads it;
 * any other target is handed on as written: the follower gives the
 * desktop's opener only web, mail and phone links, resolves the rest as a
 * local document and answers what it refuses (another scheme such as ftp:
 * or javascript:, a drive-letter path) with the local-link error, so a
 * click on a link never passes silently and never opens what the policy
 * refused.
 */
export function clickableLink(link: string): string | undefined {
  const safe = sanitizeUrl(link, 'link');
  if (safe !== undefined) return safe;
  const trimmed = link.trim();
  return trimmed === '' ? undefined : trimmed;
}

/** The link target at a document position: URL, autolink, inline or reference link; null without one. */
export function linkTargetAt(state: EditorState, pos: number): string | null {
  const definitions = previewStateOf(state)?.facts.definitions;
  const text = (from: number, to: number) => state.sliceDoc(from, to);
  const withMail = (target: string) => (emailPattern.test(target) ? `mailto:${target}` : target);
  for (
    let node: ReturnType<typeof syntaxTree>['topNode'] | null = syntaxTree(state).resolveInner(
      pos,
      1,
    );
    node;
    node = node.parent
  ) {
    if (node.name === 'URL' && node.parent?.name !== 'Link' && node.parent?.name !== 'Image') {
      return withMail(text(node.from, node.to).replace(/^<|>$/g, ''));
    }
    if (node.name === 'Autolink') {
      return withMail(text(node.from, node.to).replace(/^<|>$/g, ''));
    }
    if (node.name === 'Link') {
      if (text(node.from, node.from + 2) === '[^') return null;
      const url = node.getChild('URL');
      if (url) return withMail(text(url.from, url.to).replace(/^<|>$/g, ''));
      const label = node.getChild('LinkLabel');
      const marks = node.getChildren('LinkMark');
      const key = label
        ? text(label.from + 1, label.to - 1)
        : marks.length >= 2
          ? text(marks[0].to, marks[1].from)
          : '';
      const definition = definitions?.get(normalizeLabel(key));
      return definition ? withMail(definition.url) : null;
    }
  }
  return null;
}

function markerWidth(line: HTMLElement): number {
  const style = getComputedStyle(line);
  const fontSize = parseFloat(style.fontSize) || 16;
  const read = (value: string) => {
    const trimmed = value.trim();
    const number = parseFloat(trimmed);
    if (!Number.isFinite(number)) return 22;
    return trimmed.endsWith('em') ? number * fontSize : number;
  };
  const own = line.getAttribute('style')?.includes('--md-list-marker-left')
    ? style.getPropertyValue('--md-list-marker-width')
    : '';
  return read(own.trim() !== '' ? own : style.getPropertyValue('--editor-list-marker-offset'));
}

function toggleTask(view: EditorView, event: MouseEvent): boolean {
  const target = event.target as HTMLElement | null;
  const lineElement = target?.closest?.('.cm-line') as HTMLElement | null;
  if (!lineElement || !lineElement.classList.contains('md-task-item')) return false;
  let lineStart: number;
  try {
    lineStart = view.posAtDOM(lineElement, 0);
  } catch {
    return false;
  }
  const line = view.state.doc.lineAt(lineStart);
  const match = taskPattern.exec(line.text) ?? bareTaskPattern.exec(line.text);
  if (!match) return false;
  const box = line.from + match[1].length;
  const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
  const bounds = lineElement.getBoundingClientRect();
  const padding = parseFloat(getComputedStyle(lineElement).paddingLeft);
  const markerLeft = Number.isFinite(padding)
    ? bounds.left + padding - markerWidth(lineElement)
    : bounds.left;
  const hit =
    (pos !== null && pos >= box && pos <= box + 3) ||
    (event.clientX >= markerLeft - 6 && event.clientX <= markerLeft + 20);
  if (!hit) return false;
  const current = line.text[match[1].length + 1];
  view.dispatch({
    changes: { from: box + 1, to: box + 2, insert: current === 'x' || current === 'X' ? ' ' : 'x' },
    userEvent: toggleTaskEvent,
  });
  return true;
}

export function previewContentEvents(options: SharedEditorOptions): Extension {
  const setHeld = (view: EditorView, held: boolean) =>
    view.dom.classList.toggle('cm-mod-held', held);
  return EditorView.domEventHandlers({
    keydown(event, view) {
      if (event.key === 'Control' || event.key === 'Meta') setHeld(view, true);
      return false;
    },
    keyup(event, view) {
      if (event.key === 'Control' || event.key === 'Meta') setHeld(view, false);
      return false;
    },
    blur(_event, view) {
      setHeld(view, false);
      return false;
    },
    mousedown(event, view) {
      if (event.button !== 0 || !previewStateOf(view.state)) return false;
      if (event.ctrlKey || event.metaKey) {
        const target = event.target as HTMLElement | null;
        const holder = target?.closest?.('[data-html-href], .cm-md-link') as HTMLElement | null;
        if (holder) {
          const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
          const link =
            holder.getAttribute('data-html-href') ??
            (pos === null ? null : linkTargetAt(view.state, pos));
          const safe = link ? clickableLink(link) : undefined;
          if (safe !== undefined) {
            event.preventDefault();
            void followLink(view, safe, options.filePath);
            return true;
          }
        }
      }
      if (toggleTask(view, event)) {
        event.preventDefault();
        return true;
      }
      return false;
    },
  });
}
