// The in-window menubar (Windows and Linux): one trigger per group, at most
// one dropdown open, hover switching between open menus, submenus that open
// on hover and stay inside the window, and entries that act on mouse press
// so the editor keeps its focus and selection.
import { Check, ChevronRight } from 'lucide-react';
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent,
} from 'react';
import type { MenuEntry, MenuGroup } from './menubarModel';
import { placeSubmenu } from './submenuPlacement';

export interface MenubarProps {
  model: readonly MenuGroup[];
}

const keepFocus = (event: MouseEvent) => event.preventDefault();

interface EntryListProps {
  entries: readonly MenuEntry[];
  onDone: () => void;
}

function MenuItemButton({ entry, onDone }: { entry: MenuEntry; onDone: () => void }) {
  const isCheck = entry.checked !== undefined;
  const press = (event: MouseEvent) => {
    event.preventDefault();
    if (event.button !== 0 || entry.disabled) return;
    onDone();
    entry.action?.();
  };
  return (
    <button
      type="button"
      role="menuitem"
      className="menubar-item menubar-item--with-gutter"
      disabled={entry.disabled}
      title={entry.title}
      aria-checked={isCheck ? entry.checked : undefined}
      data-vorlane-drag-region="false"
      onMouseDown={press}
    >
      <span className={entry.checked ? 'menubar-check is-checked' : 'menubar-check'} aria-hidden>
        {entry.checked ? <Check size={13} strokeWidth={2.25} /> : null}
      </span>
      <span className="menubar-item-label">{entry.label}</span>
      <span className="menubar-shortcut">{entry.shortcut ?? ''}</span>
    </button>
  );
}

function SubmenuRow({ entry, onDone }: { entry: MenuEntry; onDone: () => void }) {
  const [open, setOpen] = useState(false);
  const rowRef = useRef<HTMLLIElement>(null);
  const menuRef = useRef<HTMLUListElement>(null);
  const [placement, setPlacement] = useState<CSSProperties | null>(null);

  // Placed before it is painted: measured where the stylesheet puts it, then
  // moved (relative to its row) to where it fits inside the window.
  useLayoutEffect(() => {
    const row = rowRef.current;
    const menu = menuRef.current;
    if (!open || !row || !menu) {
      setPlacement(null);
      return;
    }
    const box = row.getBoundingClientRect();
    const place = placeSubmenu(
      box,
      menu.offsetWidth,
      menu.scrollHeight,
      window.innerWidth,
      window.innerHeight,
    );
    setPlacement({
      left: place.left - box.left,
      top: place.top - box.top,
      maxHeight: place.maxHeight ?? undefined,
      overflowY: place.maxHeight === null ? undefined : 'auto',
    });
  }, [open]);

  return (
    <li
      ref={rowRef}
      className={open ? 'menubar-submenu-row is-open' : 'menubar-submenu-row'}
      role="none"
      onMouseEnter={() => {
        if (!entry.disabled) setOpen(true);
      }}
      onMouseLeave={() => setOpen(false)}
    >
      <button
        type="button"
        role="menuitem"
        aria-haspopup="menu"
        aria-expanded={open}
        className="menubar-item menubar-item--with-gutter menubar-item--submenu"
        disabled={entry.disabled}
        title={entry.title}
        data-vorlane-drag-region="false"
        onMouseDown={keepFocus}
      >
        <span className="menubar-check" aria-hidden />
        <span className="menubar-item-label">{entry.label}</span>
        <ChevronRight className="menubar-submenu-arrow" size={14} aria-hidden />
      </button>
      {open ? (
        <ul className="menubar-submenu" role="menu" ref={menuRef} style={placement ?? undefined}>
          <EntryList entries={entry.children ?? []} onDone={onDone} />
        </ul>
      ) : null}
    </li>
  );
}

function EntryList({ entries, onDone }: EntryListProps) {
  return (
    <>
      {entries.map((entry, index) => {
        if (entry.separator) return <li key={index} className="menubar-sep" role="separator" />;
        if (entry.children && entry.children.length > 0) {
          return <SubmenuRow key={index} entry={entry} onDone={onDone} />;
        }
        return (
          <li key={index} role="none">
            <MenuItemButton entry={entry} onDone={onDone} />
          </li>
        );
      })}
    </>
  );
}

export function Menubar({ model }: MenubarProps) {
  const [openIndex, setOpenIndex] = useState<number | null>(null);
  const rootRef = useRef<HTMLElement>(null);
  const close = () => setOpenIndex(null);

  useEffect(() => {
    if (openIndex === null) return;
    const onPointerDown = (event: Event) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpenIndex(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      event.stopPropagation();
      setOpenIndex(null);
    };
    const onBlur = () => setOpenIndex(null);
    document.addEventListener('mousedown', onPointerDown, true);
    document.addEventListener('keydown', onKey, true);
    window.addEventListener('blur', onBlur);
    return () => {
      document.removeEventListener('mousedown', onPointerDown, true);
      document.removeEventListener('keydown', onKey, true);
      window.removeEventListener('blur', onBlur);
    };
  }, [openIndex]);

  return (
    <nav className="menubar" role="menubar" ref={rootRef} data-vorlane-drag-region="false">
      {model.map((group, index) => {
        const open = openIndex === index;
        return (
          <div className="menubar-group" key={group.id} role="none">
            <button
              type="button"
              role="menuitem"
              className={open ? 'menubar-trigger active' : 'menubar-trigger'}
              aria-haspopup="menu"
              aria-expanded={open}
              data-vorlane-drag-region="false"
              onMouseDown={(event) => {
                event.preventDefault();
                if (event.button !== 0) return;
                setOpenIndex(open ? null : index);
              }}
              onClick={(event) => {
                // Keyboard activation (Enter, Space) arrives as a click without a press.
                if (event.detail === 0) setOpenIndex(open ? null : index);
              }}
              onMouseEnter={() => {
                if (openIndex !== null && !open) setOpenIndex(index);
              }}
            >
              {group.label}
            </button>
            {open ? (
              <ul className="menubar-dropdown" role="menu" aria-label={group.label}>
                <EntryList entries={group.items} onDone={close} />
              </ul>
            ) : null}
          </div>
        );
      })}
    </nav>
  );
}
