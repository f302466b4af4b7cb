// The floating toolbar of a table widget: the rows-and-columns menu, the
// three alignment buttons and the delete button. Texts and titles come from
// the message tables and are translated again on every in-place update.
import { getLocale, translate } from '../../base/messages';
import { putTitlesAside } from '../../base/ui';

interface MenuEntry {
  action: string;
  key: string;
  danger?: boolean;
}

const menuEntries: MenuEntry[] = [
  { action: 'row-below', key: 'table.toolbar.insertRowBelow' },
  { action: 'row-above', key: 'table.toolbar.insertRowAbove' },
  { action: 'row-delete', key: 'table.toolbar.deleteRow', danger: true },
  { action: 'col-left', key: 'table.toolbar.insertColLeft' },
  { action: 'col-right', key: 'table.toolbar.insertColRight' },
  { action: 'col-delete', key: 'table.toolbar.deleteCol', danger: true },
];

const alignButtons = [
  { action: 'align-left', key: 'table.toolbar.alignLeft', lines: [[2, 14], [2, 10], [2, 14], [2, 9]] },
  { action: 'align-center', key: 'table.toolbar.alignCenter', lines: [[2, 14], [4, 12], [2, 14], [5, 11]] },
  { action: 'align-right', key: 'table.toolbar.alignRight', lines: [[2, 14], [6, 14], [2, 14], [7, 14]] },
]; // prettier-ignore

const svgNs = 'http://www.w3.org/2000/svg';

/** A 14 × 14 pixel icon on a 16 × 16 grid, drawn in the current text colour. */
function icon(paths: string[]): SVGElement {
  const svg = document.createElementNS(svgNs, 'svg');
  svg.setAttribute('width', '14');
  svg.setAttribute('height', '14');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('fill', 'none');
  svg.setAttribute('stroke', 'currentColor');
  svg.setAttribute('stroke-width', '1.5');
  svg.setAttribute('stroke-linecap', 'round');
  svg.setAttribute('aria-hidden', 'true');
  for (const d of paths) {
    const path = document.createElementNS(svgNs, 'path');
    path.setAttribute('d', d);
    svg.appendChild(path);
  }
  return svg;
}

function linesIcon(lines: number[][]): SVGElement {
  return icon(lines.map(([from, to], i) => `M${from} ${3 + i * 3.33}H${to}`));
}

function button(className: string, action: string): HTMLButtonElement {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = className;
  element.dataset.action = action;
  element.tabIndex = -1;
  return element;
}

/** The toolbar slot with its buttons, texts translated. */
export function buildToolbar(): HTMLElement {
  const slot = document.createElement('div');
  slot.className = 'md-table-toolbar-slot';
  const toolbar = document.createElement('div');
  toolbar.className = 'md-table-toolbar';
  toolbar.contentEditable = 'false';

  const dropdown = document.createElement('div');
  dropdown.className = 'md-table-toolbar-dropdown';
  const toggle = button('md-table-toolbar-btn', 'menu-toggle');
  toggle.dataset.i18n = 'table.toolbar.rows';
  toggle.dataset.i18nTitle = 'true';
  toggle.appendChild(icon(['M3 4.5H13', 'M3 8H13', 'M3 11.5H13']));
  const menu = document.createElement('div');
  menu.className = 'md-table-toolbar-menu';
  for (const entry of menuEntries) {
    const item = button(
      entry.danger
        ? 'md-table-toolbar-menu-item md-table-toolbar-menu-danger'
        : 'md-table-toolbar-menu-item',
      entry.action,
    );
    item.dataset.i18n = entry.key;
    menu.appendChild(item);
  }
  dropdown.append(toggle, menu);

  const group = document.createElement('div');
  group.className = 'md-table-toolbar-group';
  for (const align of alignButtons) {
    const item = button('md-table-toolbar-btn', align.action);
    item.dataset.i18n = align.key;
    item.dataset.i18nTitle = 'true';
    item.appendChild(linesIcon(align.lines));
    group.appendChild(item);
  }

  const remove = button('md-table-toolbar-btn md-table-toolbar-delete', 'delete');
  remove.dataset.i18n = 'table.toolbar.delete';
  remove.dataset.i18nTitle = 'true';
  remove.appendChild(
    icon(['M3 4.5H13', 'M6 4.5V3H10V4.5', 'M4.5 4.5L5.2 13H10.8L11.5 4.5', 'M7 7V11', 'M9 7V11']),
  );

  toolbar.append(dropdown, group, remove);
  slot.appendChild(toolbar);
  translateToolbar(slot);
  return slot;
}

/** Puts the current language's texts on the toolbar (titles for icon buttons, text for menu items). */
export function translateToolbar(container: HTMLElement): void {
  const locale = getLocale();
  for (const element of Array.from(container.querySelectorAll<HTMLElement>('[data-i18n]'))) {
    const text = translate(locale, element.dataset.i18n ?? '');
    if (element.dataset.i18nTitle === 'true') {
      element.title = text;
      element.setAttribute('aria-label', text);
    } else element.textContent = text;
  }
}

/** Puts back the titles set aside while a toolbar menu is open. */
let titlesBack: (() => void) | null = null;

/**
 * Shows a toolbar menu. While it is open the titles of the page's other
 * elements are put aside: the menu opens right under its button, where the
 * pointer rests, and the button's tooltip would cover its first item.
 */
export function showToolbarMenu(menu: HTMLElement): void {
  menu.classList.add('is-open');
  titlesBack?.();
  titlesBack = putTitlesAside(menu.ownerDocument, menu);
}

/** Closes every open toolbar menu of the page, and puts the titles back. */
export function closeToolbarMenus(): void {
  for (const menu of Array.from(document.querySelectorAll('.md-table-toolbar-menu.is-open'))) {
    menu.classList.remove('is-open');
  }
  titlesBack?.();
  titlesBack = null;
}
