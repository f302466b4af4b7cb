// Keys typed while a block the editor has just written waits to be entered.
// The block is entered once the preview has drawn it, on a later frame; a
// fast typist (or a loaded machine, which draws no frame between keys)
// sends keys before that. Left to the editor they went to its caret after
// the block, and the first characters of the code landed below it. So the
// keys that type are held, and replayed in order once the block has been
// entered (or the wait is over), each to whatever has the focus by then:
// the block's source, or the editor again once a closing fence among them
// has left the block. Nothing typed is dropped: the held keys are replayed
// whatever ends the wait.
import { EditorView } from '@codemirror/view';
import { caretOffset, collapsed, insertIntoSource, setCaretOffset, sourceText } from './sourceArea';

/** A held key: what is needed to press it again. */
interface HeldKey {
  key: string;
  shiftKey: boolean;
}

export interface KeyHold {
  /** Stops holding and replays the held keys, in order, to whatever has the focus now. */
  release(): void;
}

/** Keys that only modify others: pressed alone they type nothing and end no wait. */
const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock']);

/** Keys that start or go on with a composition (an input method, a dead key): never held nor redirected. */
const composingKeys = new Set(['Process', 'Dead', 'Unidentified']);

/** Keys a held press of stands for exactly (their default is replayed too, see `replayKey`). */
function isHeldKey(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return false;
  const { key } = event;
  return [...key].length === 1 || key === 'Enter' || key === 'Backspace';
}

/** The source area (of a widget of `view`) holding `element`, or null. */
function sourceOf(view: EditorView, element: Element | null): HTMLElement | null {
  const source = element?.closest<HTMLElement>('[data-block-source]') ?? null;
  return source && view.contentDOM.contains(source) ? source : null;
}

/** Deletes the selection of a source area, or the character before its caret. */
function deleteBackwardInSource(source: HTMLElement): void {
  if (!collapsed(source)) {
    insertIntoSource(source, '');
    return;
  }
  const offset = caretOffset(source);
  if (offset === null || offset === 0) return;
  const text = sourceText(source);
  const pair = offset >= 2 && /[\uDC00-\uDFFF]/.test(text[offset - 1]!) ? 2 : 1;
  source.textContent = text.slice(0, offset - pair) + text.slice(offset);
  setCaretOffset(source, offset - pair);
}

/** What the browser does for a key in a source area that no handler took. */
function typeIntoSource(source: HTMLElement, { key }: HeldKey): void {
  if (key === 'Backspace') deleteBackwardInSource(source);
  else insertIntoSource(source, key === 'Enter' ? '\n' : key);
  source.dispatchEvent(new Event('input', { bubbles: true }));
}

/**
 * What typing does in the editor's text for a key that no key binding took:
 * a character goes through the editor's input handlers (pairing), as typed
 * text does. (Enter and Backspace have bindings there.)
 */
function typeIntoEditor(view: EditorView, { key }: HeldKey): void {
  if ([...key].length !== 1 || view.state.readOnly) return;
  const { from, to } = view.state.selection.main;
  const insert = () =>
    view.state.update(view.state.replaceSelection(key), {
      userEvent: 'input.type',
      scrollIntoView: true,
    });
  for (const handler of view.state.facet(EditorView.inputHandler))
    if (handler(view, from, to, key, insert)) return;
  view.dispatch(insert());
}

/**
 * Presses `held` again on whatever has the focus: its handlers run on a
 * copy of the key (a source's Enter closing the block, the editor's key
 * bindings), then, unless one took it, what the browser would have done.
 * A focus outside the editor sends it to the editor's text: it was typed
 * for the editor.
 */
function replayKey(view: EditorView, held: HeldKey): void {
  const source = sourceOf(view, document.activeElement);
  const target = source ?? view.contentDOM;
  const copy = new KeyboardEvent('keydown', {
    key: held.key,
    shiftKey: held.shiftKey,
    bubbles: true,
    cancelable: true,
  });
  target.dispatchEvent(copy);
  if (copy.defaultPrevented) return;
  if (source) typeIntoSource(source, held);
  else typeIntoEditor(view, held);
}

/**
 * Holds the keys typed in `view`'s text (not in a source) from now until
 * `release`. A key that comes once `waitOver` says the wait has lost its
 * point (something else changed the text or the caret) calls `settle`,
 * which releases, and then goes on as typed, after the keys held before it.
 * A key that is not held (a shortcut, an arrow, a composition) first calls
 * `settle`, which ends the wait at once (entering the block when it can,
 * and releasing); an unmodified key then goes on to a source that took the
 * focus meanwhile, as a copy (its default, a caret move in the new block,
 * is not replayed), and a shortcut or a key of a composition goes on as it
 * is (the page's shortcuts, the input method).
 */
export function holdTypedKeys(
  view: EditorView,
  settle: () => void,
  waitOver: () => boolean,
): KeyHold {
  const held: HeldKey[] = [];
  let holding = true;

  const onKey = (event: KeyboardEvent) => {
    if (!holding) return;
    const target = event.target instanceof Element ? event.target : null;
    if (!target || !view.contentDOM.contains(target) || sourceOf(view, target)) return;
    if (modifierKeys.has(event.key)) return;
    if (isHeldKey(event) && !waitOver()) {
      event.preventDefault();
      event.stopPropagation();
      held.push({ key: event.key, shiftKey: event.shiftKey });
      return;
    }
    settle();
    if (isHeldKey(event)) return;
    const source = sourceOf(view, document.activeElement);
    const modified = event.ctrlKey || event.metaKey || event.altKey;
    if (!source || modified || event.isComposing || composingKeys.has(event.key)) return;
    event.preventDefault();
    event.stopPropagation();
    source.dispatchEvent(new KeyboardEvent('keydown', event));
  };
  // Capture on the editor's outer element: before the editor's own handlers
  // on its text element (the key bindings, typing at a block's end).
  view.dom.addEventListener('keydown', onKey, true);

  return {
    release() {
      if (!holding) return;
      holding = false;
      view.dom.removeEventListener('keydown', onKey, true);
      if (!view.dom.isConnected) return;
      for (const key of held.splice(0)) replayKey(view, key);
    },
  };
}
