// The frame every dialog shares: a backdrop that cancels when pressed, the box
// with its size or purpose class, a header with the title, the body and an
// action row (secondary buttons first, the primary one last). Escape closes
// through useModalEscape; a press on the backdrop through closeOnBackdropPress.
import type { ReactNode } from 'react';
import { closeOnBackdropPress, useModalEscape } from './useModalEscape';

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
  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(onClose)}>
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
