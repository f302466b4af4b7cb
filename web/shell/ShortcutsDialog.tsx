// The read-only list of every key: the person's own shortcuts beside the
// fixed editing, formatting, tree and component keys, grouped as the menus
// are. Escape, the close button or a press on the backdrop close it.
import { X } from 'lucide-react';
import { translate, type Locale } from '../base/messages';
import { isMac, formatAccelerator, type ShortcutAction, type ShortcutMap } from '../base';
import { ModalFrame } from '../base/ui';

export interface ShortcutRow {
  labelKey: string;
  keys: string;
}

export interface ShortcutGroup {
  titleKey: string;
  rows: ShortcutRow[];
}

const mapped = (
  map: ShortcutMap,
  mac: boolean,
  entries: Array<[string, ShortcutAction]>,
): ShortcutRow[] =>
  entries.map(([labelKey, action]) => ({ labelKey, keys: formatAccelerator(map[action], mac) }));

/** The dialog's groups and rows in order, keys as the platform writes them. */
export function shortcutGroups(map: ShortcutMap, mac: boolean = isMac): ShortcutGroup[] {
  const mod = mac ? '⌘' : 'Ctrl';
  const alt = mac ? '⌥' : 'Alt';
  const fixed = (labelKey: string, keys: string): ShortcutRow => ({ labelKey, keys });
  return [
    {
      titleKey: 'shortcuts.file',
      rows: mapped(map, mac, [
        ['shortcuts.new', 'new'],
        ['shortcuts.open', 'open'],
        ['shortcuts.save', 'save'],
        ['shortcuts.saveAs', 'saveAs'],
        ['shortcuts.closeFile', 'closeFile'],
        ['shortcuts.reopenClosed', 'reopenClosed'],
        ['shortcuts.quickOpen', 'quickOpen'],
        ['shortcuts.settings', 'settings'],
      ]),
    },
    {
      titleKey: 'shortcuts.edit',
      rows: [
        fixed('shortcuts.undo', `${mod}+Z`),
        fixed('shortcuts.redo', mac ? `${mod}+Shift+Z` : `${mod}+Y / ${mod}+Shift+Z`),
        fixed('menu.cut', `${mod}+X`),
        fixed('menu.copy', `${mod}+C`),
        fixed('menu.paste', `${mod}+V`),
        fixed('shortcuts.pastePlain', `${mod}+Shift+V`),
        fixed('menu.selectAll', `${mod}+A`),
        ...mapped(map, mac, [
          ['shortcuts.find', 'find'],
          ['shortcuts.findReplace', 'findReplace'],
          ['shortcuts.globalSearch', 'globalSearch'],
        ]),
      ],
    },
    {
      titleKey: 'shortcuts.workspace',
      rows: [
        fixed('tree.newFile', `${alt}+N`),
        fixed('tree.newFolder', `${alt}+Shift+N`),
        fixed('tree.open', 'Enter'),
        fixed('tree.rename', 'F2'),
        fixed('tree.delete', mac ? '⌫' : 'Delete'),
        fixed('tree.refresh', 'F5'),
      ],
    },
    {
      titleKey: 'shortcuts.paragraph',
      rows: [
        fixed('menu.paragraphText', `${mod}+0`),
        ...[1, 2, 3, 4, 5, 6].map((level) => fixed(`menu.heading${level}`, `${mod}+${level}`)),
        fixed('menu.bulletList', `${mod}+Shift+8`),
        fixed('menu.orderedList', `${mod}+Shift+7`),
        fixed('menu.taskList', `${mod}+Shift+X`),
        fixed('menu.blockquote', `${mod}+Shift+Q`),
      ],
    },
    {
      titleKey: 'shortcuts.format',
      rows: [
        fixed('shortcuts.bold', `${mod}+B`),
        fixed('shortcuts.italic', `${mod}+I`),
        fixed('menu.inlineCode', `${mod}+Shift+\``),
        fixed('shortcuts.link', `${mod}+K`),
        fixed('shortcuts.codeBlock', `${mod}+Shift+K`),
        fixed('shortcuts.exitCodeBlock', `${mod}+Enter`),
        fixed('shortcuts.exitCodeBlockAtEnd', 'Enter × 2'),
        fixed('shortcuts.codeBlockLineBreak', 'Shift+Enter'),
        fixed('menu.mathBlock', `${mod}+Shift+M`),
        fixed('shortcuts.table', `${mod}+T`),
        fixed('shortcuts.image', `${mod}+Shift+I`),
      ],
    },
    {
      titleKey: 'shortcuts.view',
      rows: mapped(map, mac, [
        ['shortcuts.sidebar', 'toggleSidebar'],
        ['shortcuts.toggleMode', 'toggleMode'],
        ['shortcuts.zoomIn', 'zoomIn'],
        ['shortcuts.zoomOut', 'zoomOut'],
        ['shortcuts.focus', 'focusMode'],
        ['shortcuts.typewriter', 'typewriterMode'],
        ['shortcuts.fullscreen', 'fullscreen'],
      ]),
    },
    {
      titleKey: 'shortcuts.components',
      rows: [
        fixed('shortcuts.componentSelectAll', `${mod}+A`),
        fixed('shortcuts.tableNextCell', 'Tab'),
        fixed('shortcuts.tablePrevCell', 'Shift+Tab'),
        fixed('shortcuts.tableLineBreak', 'Enter / Shift+Enter'),
        fixed('shortcuts.exitComponent', 'Esc'),
      ],
    },
  ];
}

export interface ShortcutsDialogProps {
  locale: Locale;
  shortcutMap: ShortcutMap;
  onClose(): void;
}

export function ShortcutsDialog({ locale, shortcutMap, onClose }: ShortcutsDialogProps) {
  const t = (key: string) => translate(locale, key);
  return (
    <ModalFrame
      title={t('shortcuts.title')}
      onClose={onClose}
      className="shortcuts-modal"
      focusableBody
      headerExtra={
        <button
          type="button"
          className="settings-close"
          aria-label={t('dialog.close')}
          title={t('dialog.close')}
          onClick={onClose}
        >
          <X size={16} aria-hidden="true" />
        </button>
      }
    >
      <div className="shortcuts-body">
        {shortcutGroups(shortcutMap).map((group) => (
          <section key={group.titleKey} className="shortcuts-group">
            <h3 className="shortcuts-group-title">{t(group.titleKey)}</h3>
            <ul className="shortcuts-list">
              {group.rows.map((row) => (
                <li key={row.labelKey} className="shortcuts-row">
                  <span className="shortcuts-label">{t(row.labelKey)}</span>
                  <kbd className="shortcuts-kbd">{row.keys}</kbd>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </ModalFrame>
  );
}
