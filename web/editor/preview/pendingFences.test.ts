// @vitest-environment jsdom
import { history, redo, undo } from '@codemirror/commands';
import { ensureSyntaxTree, language } from '@codemirror/language';
import { EditorSelection, EditorState, type Transaction } from '@codemirror/state';
import type { Tree } from '@lezer/common';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../base/messages';
import { chunkedParseMinLength, type ChunkedMarkdownParser, editorMarkdown } from '../core';
import { pendingFenceExtensions, pendingFencesOf } from './pendingFences';
import { treeWithoutPendingFences } from './pendingFenceTree';
import { previewDecorationsExtension, previewStateOf } from './previewField';

beforeAll(() => setLocale('en'));

const options = { filePath: null, readOnly: false };

function stateOf(doc: string, caret: number, withPreview = true): EditorState {
  const state = EditorState.create({
    doc,
    selection: EditorSelection.cursor(caret),
    extensions: [
      editorMarkdown(),
      history(),
      pendingFenceExtensions(options).extension,
      withPreview ? previewDecorationsExtension(options) : [],
    ],
  });
  return settled(state);
}

/**
 * The state once its parse has reached the end: a state parses only within
 * a time budget of its own, which a loaded machine can use up before the
 * end of even a short text, and the empty transaction hands the finished
 * tree to the preview as the editor's parse worker would.
 */
function settled(state: EditorState): EditorState {
  ensureSyntaxTree(state, state.doc.length, 20000);
  return state.update({}).state;
}

/** Types `text` at the caret as a keystroke would. */
function type(state: EditorState, text: string): EditorState {
  const at = state.selection.main.head;
  return settled(
    state.update({
      changes: { from: at, insert: text },
      selection: EditorSelection.cursor(at + text.length),
      userEvent: 'input.type',
    }).state,
  );
}

/** Runs a history command on a state, returning the state it dispatches. */
function run(state: EditorState, command: typeof undo): EditorState {
  let next = state;
  command({ state, dispatch: (tr: Transaction) => (next = tr.state) });
  return next;
}

/** Whether the preview renders the emphasis below the fence (hides its marks), as it does outside code. */
function emphasisRendered(state: EditorState): boolean {
  const at = state.doc.toString().indexOf('*under*');
  let found = false;
  previewStateOf(state)!.statics.between(at, at + 1, (from, to) => {
    if (from === at && to === at + 1) found = true;
  });
  return found;
}

function headingLines(state: EditorState): number[] {
  const found: number[] = [];
  previewStateOf(state)!.lines.between(0, state.doc.length, (from, _to, deco) => {
    if (String(deco.spec.class).includes('md-heading-')) found.push(state.doc.lineAt(from).number);
  });
  return found;
}

function insideCode(tree: Tree, pos: number): boolean {
  for (let node = tree.resolveInner(pos, 1); node; node = node.parent!) {
    if (node.name === 'FencedCode' || node.name === 'CodeBlock') return true;
    if (!node.parent) break;
  }
  return false;
}

const below = 'intro\n\n\n\n# Below\n\ntext *under* it\n';

describe('pending fences', () => {
  it('keeps the text below a fence being typed out of code until it is closed', () => {
    expect(emphasisRendered(stateOf(below, 6))).toBe(true);
    const typed = type(stateOf(below, 6), '```');
    expect(pendingFencesOf(typed)).toEqual([6]);
    expect(emphasisRendered(typed)).toBe(true);
    expect(headingLines(typed)).toEqual([5]);
    // The same fence not typed (pasted) is no pending fence: the text below is code.
    const pasted = settled(
      stateOf(below, 6).update({
        changes: { from: 6, insert: '```' },
        userEvent: 'input.paste',
      }).state,
    );
    expect(pendingFencesOf(pasted)).toEqual([]);
    expect(headingLines(pasted)).toEqual([]);
    expect(emphasisRendered(pasted)).toBe(false);
  });

  it('keeps the line pending while a language is typed, and drops it once it no longer matches', () => {
    let state = type(stateOf(below, 6), '```');
    state = type(state, 'js');
    expect(pendingFencesOf(state)).toEqual([6]);
    expect(emphasisRendered(state)).toBe(true);
    state = type(state, ' x');
    expect(pendingFencesOf(state)).toEqual([]);
  });

  it('takes a second fence typed below a pending one as pending too', () => {
    let state = type(stateOf(below, 6), '```');
    const second = state.doc.toString().indexOf('text') - 1;
    state = type(state.update({ selection: EditorSelection.cursor(second) }).state, '\n~~~');
    expect(pendingFencesOf(state)).toEqual([6, second + 1]);
    expect(headingLines(state)).toEqual([5]);
  });

  it('takes the typed fence back with one undo after transactions that changed nothing', () => {
    let typed = type(stateOf(below, 6), '```');
    typed = typed.update({}).state;
    typed = typed.update({ selection: EditorSelection.cursor(7) }).state;
    const undone = run(typed, undo);
    expect(undone.doc.toString()).toBe(below);
    expect(pendingFencesOf(undone)).toEqual([]);
  });

  it('restores the list on undo and redo, and the preview with it', () => {
    const typed = type(stateOf(below, 6), '```');
    const undone = run(typed, undo);
    expect(undone.doc.toString()).toBe(below);
    expect(pendingFencesOf(undone)).toEqual([]);
    const redone = run(undone, redo);
    expect(redone.doc.toString()).toBe(typed.doc.toString());
    expect(pendingFencesOf(redone)).toEqual([6]);
    expect(emphasisRendered(redone)).toBe(true);
    expect(headingLines(redone)).toEqual([5]);
  });

  it('is not started inside code', () => {
    const doc = '```\ncode\n\nx\n```\n';
    const typed = type(stateOf(doc, 10), '```');
    expect(pendingFencesOf(typed)).toEqual([]);
  });
});

// Whole parses of a document of several hundred kilobytes: seconds on a loaded machine.
describe('the tree without pending fences in a large document', { timeout: 60_000 }, () => {
  const section = (i: number) =>
    `## Section ${i}\n\nSome *text* with \`code\` and a [link](x).\n\n- a\n- b\n\n`;
  let doc = '';
  for (let i = 0; doc.length < 6 * chunkedParseMinLength; i++) doc += section(i);
  const middle = doc.indexOf('## Section', doc.length / 2);
  const fenceAt = middle - 1; // the blank line before a section

  it('parses only the chunk around the fence and the text up to the position asked for', () => {
    const typed = type(stateOf(doc, fenceAt, false), '```');
    expect(pendingFencesOf(typed)).toEqual([fenceAt]);
    const pending = pendingFencesOf(typed);
    const upTo = fenceAt + 3000;
    expect(insideCode(ensureSyntaxTree(typed, upTo, 20000)!, upTo)).toBe(true);

    const parser = typed.facet(language)!.parser as ChunkedMarkdownParser;
    const inputs: number[] = [];
    const original = parser.inner.startParse.bind(parser.inner);
    const watched = vi
      .spyOn(parser.inner, 'startParse')
      .mockImplementation((input, fragments, ranges) => {
        inputs.push(input.length);
        return original(input, fragments, ranges);
      });
    let tree: Tree;
    try {
      tree = treeWithoutPendingFences(typed, pending, upTo);
    } finally {
      watched.mockRestore();
    }
    expect(inputs.length).toBeGreaterThan(0);
    const parsed = inputs.reduce((sum, length) => sum + length, 0);
    expect(Math.max(...inputs)).toBeLessThan(3 * 4096);
    expect(parsed).toBeLessThan(typed.doc.length / 8);
    expect(insideCode(tree, upTo)).toBe(false);

    // The same syntax as a parse of the text with the fence line blanked, up to that position.
    const blankedText =
      typed.doc.sliceString(0, fenceAt) + '   ' + typed.doc.sliceString(fenceAt + 3);
    const reference = stateOf(blankedText, 0, false);
    const nodes = (t: Tree) => {
      const out: string[] = [];
      t.iterate({
        from: fenceAt - 2000,
        to: upTo,
        enter: (n) => {
          if (n.to <= upTo && n.name) out.push(`${n.name}@${n.from}-${n.to}`);
        },
      });
      return out;
    };
    expect(nodes(tree)).toEqual(nodes(ensureSyntaxTree(reference, upTo, 20000)!));
  });
});
