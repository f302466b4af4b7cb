// The items of the editor's context menu: history, clipboard, find and
// select-all, plus the AI entry when the assistant is switched on.
import { translate, type Locale } from '../base/messages';
import { menuSeparator, type ContextMenuItem } from '../base/ui';

export interface EditorMenuContext {
  locale: Locale;
  readOnly: boolean;
  aiEnabled: boolean;
  isMac: boolean;
  /** Text captured when the menu opened (selected table cells or the page selection), or null. */
  capturedText: string | null;
  run(action: string): void;
  copyText(text: string): void;
  requestAi(capturedText: string | null): void;
}

/** A shortcut label: "Mod" shown as "⌘" on macOS and "Ctrl" elsewhere, parts joined by "+". */
export function shortcutLabel(accelerator: string, isMac: boolean): string {
  return accelerator.replace(/^Mod(?=\+|$)/, isMac ? '⌘' : 'Ctrl');
}

export function editorContextMenuItems(context: EditorMenuContext): ContextMenuItem[] {
  const { locale, readOnly, isMac, capturedText, run } = context;
  const t = (key: string) => translate(locale, key);
  const label = (accelerator: string) => shortcutLabel(accelerator, isMac);
  const redoLabel = isMac ? label('Mod+Shift+Z') : `${label('Mod+Y')} / ${label('Mod+Shift+Z')}`;
  const items: ContextMenuItem[] = [
    {
      label: t('menu.undo'),
      shortcut: label('Mod+Z'),
      accelerator: 'Mod+z',
      disabled: readOnly,
      onClick: () => run('undo'),
    },
    {
      label: t('menu.redo'),
      shortcut: redoLabel,
      accelerator: 'Mod+Shift+z',
      disabled: readOnly,
      onClick: () => run('redo'),
    },
    menuSeparator,
    {
      label: t('menu.cut'),
      shortcut: label('Mod+X'),
      accelerator: 'Mod+x',
      disabled: readOnly,
      onClick: () => run('cut'),
    },
    {
      label: t('menu.copy'),
      shortcut: label('Mod+C'),
      accelerator: 'Mod+c',
      onClick: () => (capturedText !== null ? context.copyText(capturedText) : run('copy')),
    },
    {
      label: t('menu.paste'),
      shortcut: label('Mod+V'),
      accelerator: 'Mod+v',
      disabled: readOnly,
      onClick: () => run('paste'),
    },
    { label: t('menu.copyHtml'), onClick: () => run('copyHtml') },
    menuSeparator,
    { label: t('menu.find'), shortcut: label('Mod+F'), onClick: () => run('find') },
    { label: t('menu.selectAll'), shortcut: label('Mod+A'), onClick: () => run('selectAll') },
  ];
  if (context.aiEnabled) {
    items.push(menuSeparator, {
      label: t('ai.contextAction'),
      onClick: () => context.requestAi(capturedText),
    });
  }
  return items;
}
