// The page's context menu, shared by the tab bar, the workspace tree and the
// editor: a list of items at a viewport position, kept inside the viewport,
// closed by a press outside or Escape, and driven by arrow keys, Enter and
// the items' accelerators while it is open. While it is open, the page's
// element titles are put aside, so that no tooltip shows over it.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import {
  clampMenuPosition,
  enabledItemIndexes,
  findAcceleratedItem,
  isEnabledItem,
  type ContextMenuItem,
} from './contextMenuItems';
import { putTitlesAside } from './titlesAside';

export interface ContextMenuProps {
  /** Viewport pixels. */
  x: number;
  y: number;
  items: readonly ContextMenuItem[];
  onClose: () => void;
  variant?: 'default' | 'tree';
}

export function ContextMenu({ x, y, items, onClose, variant = 'default' }: ContextMenuProps) {
  const menuRef = useRef<HTMLUListElement>(null);
  const [position, setPosition] = useState({ left: x, top: y });
  // Index into the enabled items (not into `items`).
  const [focused, setFocused] = useState(0);
  const [keyboardMode, setKeyboardMode] = useState(false);

  const latest = useRef({ items, onClose, focused });
  latest.current = { items, onClose, focused };

  // A new position starts over: at the pointer, first item, mouse mode.
  useLayoutEffect(() => {
    setPosition({ left: x, top: y });
    setFocused(0);
    setKeyboardMode(false);
  }, [x, y]);

  // Measure one frame after the position or the items change, then keep the menu in view.
  useEffect(() => {
    const frame = requestAnimationFrame(() => {
      const menu = menuRef.current;
      if (!menu) return;
      const rect = menu.getBoundingClientRect();
      setPosition(
        clampMenuPosition(x, y, rect.width, rect.height, window.innerWidth, window.innerHeight),
      );
    });
    return () => cancelAnimationFrame(frame);
  }, [x, y, items]);

  // No element's tooltip while the menu is open: it would show over the menu.
  useEffect(() => putTitlesAside(document, menuRef.current), []);

  useEffect(() => {
    const activate = (item: ContextMenuItem | undefined) => {
      if (!item || !isEnabledItem(item) || !item.onClick) return;
      item.onClick();
      latest.current.onClose();
    };
    const onPointerDown = (event: Event) => {
      const menu = menuRef.current;
      if (menu && event.target instanceof Node && menu.contains(event.target)) return;
      latest.current.onClose();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      const { items: current, focused: index } = latest.current;
      const enabled = enabledItemIndexes(current);
      const handled = () => {
        event.preventDefault();
        event.stopPropagation();
      };
      if (event.key === 'Escape') {
        handled();
        latest.current.onClose();
        return;
      }
      const accelerated = findAcceleratedItem(current, event);
      if (accelerated) {
        handled();
        activate(accelerated);
        return;
      }
      if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        handled();
        setKeyboardMode(true);
        if (enabled.length === 0) return;
        const step = event.key === 'ArrowDown' ? 1 : -1;
        setFocused((index + step + enabled.length) % enabled.length);
        return;
      }
      if (event.key === 'Enter') {
        handled();
        activate(current[enabled[index]]);
      }
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('keydown', onKeyDown, true);
    };
  }, []);

  const enabled = enabledItemIndexes(items);
  const focusedItemIndex = keyboardMode ? enabled[focused] : -1;
  const className = variant === 'tree' ? 'context-menu context-menu--tree' : 'context-menu';

  return (
    <ul
      ref={menuRef}
      className={className}
      role="menu"
      tabIndex={-1}
      style={{ position: 'fixed', left: position.left, top: position.top }}
      onContextMenu={(event) => event.preventDefault()}
      onMouseMove={() => setKeyboardMode(false)}
    >
      {items.map((item, index) => {
        if (item.separator) return <li key={index} className="context-menu-sep" role="separator" />;
        const classes = ['context-menu-item'];
        if (item.danger) classes.push('danger');
        if (index === focusedItemIndex) classes.push('focused');
        return (
          <li key={index} className="context-menu-row" role="none">
            <button
              type="button"
              role="menuitem"
              className={classes.join(' ')}
              disabled={item.disabled}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => {
                if (item.disabled || !item.onClick) return;
                item.onClick();
                onClose();
              }}
            >
              <span className="context-menu-item-label">{item.label}</span>
              <span className="context-menu-shortcut">{item.shortcut ?? ''}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
