// The resizable frame around the sidebar: a drag handle that resizes it,
// hides it when dragged narrower than the collapse threshold, and restores
// the default width on double-click.
import { useRef, useState, type PointerEvent, type ReactNode } from 'react';
import { translate, type Locale } from '../base/messages';
import { draggedSidebarWidth, releasedSidebarWidth, sidebarResetWidth } from './sidebarWidth';

export interface SidebarFrameProps {
  locale: Locale;
  width: number;
  onWidthChange(width: number): void;
  /** Hides the sidebar for this run. */
  onHide(): void;
  children?: ReactNode;
}

interface Drag {
  pointerId: number;
  startX: number;
  startWidth: number;
}

const resizingClass = 'sidebar-resizing';

export function SidebarFrame({
  locale,
  width,
  onWidthChange,
  onHide,
  children,
}: SidebarFrameProps) {
  const drag = useRef<Drag | null>(null);
  const [dragging, setDragging] = useState(false);
  const label = translate(locale, 'sidebar.resize');

  const end = (event: PointerEvent<HTMLDivElement>, finalWidth: number | null) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    drag.current = null;
    setDragging(false);
    document.body.classList.remove(resizingClass);
    if (event.currentTarget.hasPointerCapture?.(event.pointerId)) {
      event.currentTarget.releasePointerCapture(event.pointerId);
    }
    // A cancelled drag ends as if released at the start width.
    const outcome = releasedSidebarWidth(current.startWidth, finalWidth ?? current.startWidth);
    onWidthChange(outcome.width);
    if (outcome.hide) onHide();
  };

  return (
    <>
      <div className="sidebar-shell" style={{ width }}>
        {children}
      </div>
      <div
        className={dragging ? 'sidebar-resize-handle is-dragging' : 'sidebar-resize-handle'}
        role="separator"
        aria-orientation="vertical"
        aria-label={label}
        title={label}
        onPointerDown={(event) => {
          if (event.button !== 0) return;
          event.preventDefault();
          event.currentTarget.setPointerCapture?.(event.pointerId);
          drag.current = { pointerId: event.pointerId, startX: event.clientX, startWidth: width };
          setDragging(true);
          document.body.classList.add(resizingClass);
        }}
        onPointerMove={(event) => {
          const current = drag.current;
          if (!current || current.pointerId !== event.pointerId) return;
          onWidthChange(draggedSidebarWidth(current.startWidth, event.clientX - current.startX));
        }}
        onPointerUp={(event) => {
          const current = drag.current;
          if (!current) return;
          end(event, current.startWidth + event.clientX - current.startX);
        }}
        onPointerCancel={(event) => end(event, null)}
        onDoubleClick={() => onWidthChange(sidebarResetWidth)}
      />
    </>
  );
}
