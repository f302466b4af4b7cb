// The fixed formatting keys; each runs a named editor action.
import type { KeyBinding } from '@codemirror/view';

/**
 * Key → action name, the one place the formatting keys are decided ("Mod"
 * is Cmd on macOS and Ctrl elsewhere). Each key names one action; an
 * action may have more than one key.
 */
const actionOfKey: Readonly<Record<string, string>> = {
  'Mod-z': 'undo',
  'Mod-y': 'redo',
  'Mod-Shift-z': 'redo',
  'Mod-Shift-v': 'pastePlain',
  'Mod-b': 'bold',
  'Mod-i': 'italic',
  'Mod-k': 'link',
  'Mod-f': 'find',
  'Mod-h': 'findReplace',
  'Mod-1': 'heading1',
  'Mod-2': 'heading2',
  'Mod-3': 'heading3',
  'Mod-4': 'heading4',
  'Mod-5': 'heading5',
  'Mod-6': 'heading6',
  'Mod-0': 'paragraph',
  'Mod-Shift-8': 'bulletList',
  'Mod-Shift-7': 'orderedList',
  'Mod-Shift-x': 'taskList',
  'Mod-Shift-q': 'blockquote',
  'Mod-Shift-k': 'codeBlock',
  'Mod-Shift-m': 'mathBlock',
  'Mod-Shift-i': 'image',
  'Mod-Shift-`': 'inlineCode',
  'Mod-t': 'table',
};

/** The keys macOS uses instead (Cmd-H hides the application there). */
const macKeyOf: Readonly<Record<string, string>> = {
  'Mod-h': 'Mod-Alt-f',
};

/** Key → action name, with the macOS key where it differs. */
export const formattingKeys: ReadonlyArray<{ key: string; mac?: string; action: string }> =
  Object.entries(actionOfKey).map(([key, action]) =>
    key in macKeyOf ? { key, mac: macKeyOf[key], action } : { key, action },
  );

/** The formatting keymap, each key running `run` with its action name. */
export function formattingKeymap(
  run: (view: Parameters<NonNullable<KeyBinding['run']>>[0], action: string) => boolean,
): KeyBinding[] {
  return formattingKeys.map(({ key, mac, action }) => ({
    key,
    mac,
    run: (view) => run(view, action),
    preventDefault: true,
  }));
}
