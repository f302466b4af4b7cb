// The frame every dialog shares: a backdrop that cancels when pressed, the box
// with its size or purpose class, a header with the title, the body and an
// action row (secondary buttons first, the primary one last). Escape closes
// through useModalEscape. The backdrop reacts to the press rather than the
// click: a drag that starts inside the box (selecting text in a field) and
// ends outside it must not close the dialog.
import type { MouseEvent, ReactNode } from 'react';
import { useModalEscape } from './useModalEscape';

export interface ModalFrameProps {
  title: ReactNode;
  /** Cancels or closes the dialog: a press on the backdrop and Escape. */
  onClose: () => void;
  /** Size or purpose class added to "modal", e.g. "modal-sm" or "shortcuts-modal". */
  className?: string;
  /** Extra header content after the title, such as a close button. */
  headerExtra?: ReactNode;
  /** Buttons of the action row, in order; omitted rows are not rendered. */
  actions?: ReactNode;
  /** Accessible name of the dialog when the title is not plain text. */
  ariaLabel?: string;
  children?: ReactNode;
}

/** Joins class names, skipping empty ones. */
export function modalClassName(className?: string): string {
  return className ? `modal ${className}` : 'modal';
}

export function ModalFrame({
  title,
  onClose,
  className,
  headerExtra,
  actions,
  ariaLabel,
  children,
}: ModalFrameProps) {
  useModalEscape(true, onClose);
  const onBackdrop = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onClose();
  };
  return (
    <div className="modal-backdrop" onMouseDown={onBackdrop}>
      <div
        className={modalClassName(className)}
        role="dialog"
        aria-modal="true"
        aria-label={ariaLabel ?? (typeof title === 'string' ? title : undefined)}
      >
        <div className="modal-header">
          <h2>{title}</h2>
          {headerExtra}
        </div>
        <div className="modal-body">{children}</div>
        {actions ? <div className="modal-actions">{actions}</div> : null}
      </div>
    </div>
  );
}
