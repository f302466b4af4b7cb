// The fixed formatting keys; each runs a named editor action.
import type { KeyBinding } from '@codemirror/view';

/** Key → action name ("Mod" is Cmd on macOS and Ctrl elsewhere). */
export const formattingKeys: ReadonlyArray<{ key: string; mac?: string; action: string }> = [
  { key: 'Mod-z', action: 'undo' },
  { key: 'Mod-y', action: 'redo' },
  { key: 'Mod-Shift-z', action: 'redo' },
  { key: 'Mod-Shift-v', action: 'pastePlain' },
  { key: 'Mod-b', action: 'bold' },
  { key: 'Mod-i', action: 'italic' },
  { key: 'Mod-k', action: 'link' },
  { key: 'Mod-f', action: 'find' },
  { key: 'Mod-h', mac: 'Mod-Alt-f', action: 'findReplace' },
  ...[1, 2, 3, 4, 5, 6].map((level) => ({ key: `Mod-${level}`, action: `heading${level}` })),
  { key: 'Mod-0', action: 'paragraph' },
  { key: 'Mod-Shift-8', action: 'bulletList' },
  { key: 'Mod-Shift-7', action: 'orderedList' },
  { key: 'Mod-Shift-x', action: 'taskList' },
  { key: 'Mod-Shift-q', action: 'blockquote' },
  { key: 'Mod-Shift-k', action: 'codeBlock' },
  { key: 'Mod-Shift-m', action: 'mathBlock' },
  { key: 'Mod-Shift-i', action: 'image' },
  { key: 'Mod-Shift-`', action: 'inlineCode' },
  { key: 'Mod-t', action: 'table' },
];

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
