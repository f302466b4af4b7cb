// Pending fences: opening code fences the user has just typed and not closed
// yet. Enter on such a line closes the block at once (see previewKeys.ts);
// the fence-language completion offers languages only there. Undo restores
// the list a step started with.
import {
  autocompletion,
  type CompletionContext,
  type CompletionResult,
} from '@codemirror/autocomplete';
import { invertedEffects } from '@codemirror/commands';
import {
  Facet,
  StateEffect,
  StateField,
  type EditorState,
  type Extension,
} from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';
import type { SharedEditorOptions } from '../core';
import { codeLanguages } from './widgets';
import { treeWithoutPendingFences } from './pendingFenceTree';

/** An opening fence line: three or more backticks or tildes, an optional info word, trailing blanks. */
export const fencePattern = /^(`{3,}|~{3,})([^\s`~]*)\s*$/;

export const setPendingFences = StateEffect.define<readonly number[]>();

/**
 * Whether `pos` lies in fenced or indented code, as the preview reads the
 * state: with the lines of the `pending` fences blanked out.
 */
function insideCode(state: EditorState, pending: readonly number[], pos: number): boolean {
  const tree = treeWithoutPendingFences(state, pending, pos + 1);
  for (let node: SyntaxNode | null = tree.resolveInner(pos, 1); node; node = node.parent) {
    if (node.name === 'FencedCode' || node.name === 'CodeBlock') return true;
  }
  return false;
}

export function pendingFenceFieldFor(options: SharedEditorOptions): StateField<readonly number[]> {
  return StateField.define<readonly number[]>({
    create: () => [],
    update(value, tr) {
      let list = value;
      for (const effect of tr.effects) if (effect.is(setPendingFences)) list = effect.value;
      if (!tr.docChanged) return list;
      const doc = tr.state.doc;
      list = list
        .map((pos) => tr.changes.mapPos(pos, -1))
        .filter((pos) => {
          const line = doc.lineAt(pos);
          return line.from === pos && fencePattern.test(line.text);
        });
      const main = tr.state.selection.main;
      if (!options.readOnly && tr.isUserEvent('input.type') && main.empty) {
        const line = doc.lineAt(main.head);
        if (main.head === line.to && fencePattern.test(line.text) && !list.includes(line.from)) {
          const old = tr.changes.invertedDesc.mapPos(line.from, -1);
          if (!insideCode(tr.startState, value, Math.min(old, tr.startState.doc.length)))
            list = [...list, line.from];
        }
      }
      return list;
    },
  });
}

/** Completes the language after a pending fence's characters. */
function fenceLanguageSource(options: SharedEditorOptions, field: StateField<readonly number[]>) {
  return (context: CompletionContext): CompletionResult | null => {
    if (options.readOnly) return null;
    const line = context.state.doc.lineAt(context.pos);
    if (!context.state.field(field, false)?.includes(line.from)) return null;
    const match = fencePattern.exec(line.text);
    if (!match) return null;
    const from = line.from + match[1].length;
    if (context.pos < from) return null;
    return {
      from,
      options: codeLanguages.filter((id) => id !== '').map((id) => ({ label: id, type: 'type' })),
      validFor: /^[\w+-]*$/,
    };
  };
}

export function pendingFenceExtensions(options: SharedEditorOptions): {
  field: StateField<readonly number[]>;
  extension: Extension;
} {
  const field = pendingFenceFieldFor(options);
  const undoSupport = invertedEffects.of((tr) => {
    const before = tr.startState.field(field, false) ?? [];
    const after = tr.state.field(field, false) ?? [];
    // A transaction that leaves the text and the list alone (the parse
    // catching up, a caret move) has nothing to take back: an inverse for it
    // would be an undo step of its own, and Ctrl+Z would seem to do nothing.
    if (before === after && !tr.docChanged) return [];
    return before.length > 0 || after.length > 0 ? [setPendingFences.of(before)] : [];
  });
  return {
    field,
    extension: [
      field,
      pendingFenceFacet.of(field),
      undoSupport,
      autocompletion({
        override: [fenceLanguageSource(options, field)],
        defaultKeymap: false,
        interactionDelay: 0,
      }),
    ],
  };
}

const pendingFenceFacet = Facet.define<
  StateField<readonly number[]>,
  StateField<readonly number[]> | null
>({
  combine: (values) => values[0] ?? null,
});

const noPendingFences: readonly number[] = Object.freeze([]);

/**
 * The pending fence positions of a state (empty outside preview mode). The
 * same list object while the list is unchanged, so callers may compare them.
 */
export function pendingFencesOf(state: EditorState): readonly number[] {
  const field = state.facet(pendingFenceFacet);
  return field ? (state.field(field, false) ?? noPendingFences) : noPendingFences;
}
