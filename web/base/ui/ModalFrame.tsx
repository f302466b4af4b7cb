// The frame every dialog shares: a backdrop that cancels when pressed, the box
// with its size or purpose class, a header with the title, the body and an
// action row (secondary buttons first, the primary one last). Escape closes
// through useModalEscape; a press on the backdrop through closeOnBackdropPress.
import type { ReactNode } from 'react';
import { closeOnBackdropPress, useModalEscape, type ModalEscapeOptions } from './useModalEscape';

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
  /** Classes added to the header, the body and the action row ("ai-dialog-header"). */
  headerClassName?: string;
  bodyClassName?: string;
  actionsClassName?: string;
  /**
   * The body scrolls content without controls (a list to read): it takes
   * the focus itself, named like the dialog, so the keyboard can scroll it.
   */
  focusableBody?: boolean;
  /** How Escape counts the dialog (a dialog that leaves window shortcuts working). */
  escapeOptions?: ModalEscapeOptions;
  children?: ReactNode;
}

function withClass(base: string, extra?: string): string {
  return extra ? `${base} ${extra}` : base;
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
  headerClassName,
  bodyClassName,
  actionsClassName,
  focusableBody = false,
  escapeOptions,
  children,
}: ModalFrameProps) {
  useModalEscape(true, onClose, escapeOptions);
  const label = ariaLabel ?? (typeof title === 'string' ? title : undefined);
  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(onClose)}>
      <div className={modalClassName(className)} role="dialog" aria-modal="true" aria-label={label}>
        <div className={withClass('modal-header', headerClassName)}>
          <h2>{title}</h2>
          {headerExtra}
        </div>
        <div
          className={withClass('modal-body', bodyClassName)}
          {...(focusableBody ? { tabIndex: 0, role: 'region', 'aria-label': label } : {})}
        >
          {children}
        </div>
        {actions ? (
          <div className={withClass('modal-actions', actionsClassName)}>{actions}</div>
        ) : null}
      </div>
    </div>
  );
}
