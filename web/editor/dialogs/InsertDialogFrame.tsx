// The frame of the editor's insert dialogs: backdrop, box, title, fields and
// the Cancel / OK row. A mouse-down on the backdrop itself cancels, so a
// text selection dragged out of a field and released there does not.
import type { ReactNode } from 'react';
import { closeOnBackdropPress, useModalEscape } from '../../base/ui';

export interface InsertDialogFrameProps {
  title: string;
  /** Size or purpose classes added to "modal". */
  className: string;
  cancelLabel: string;
  confirmLabel: string;
  confirmDisabled?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
  children: ReactNode;
}

export function InsertDialogFrame({
  title,
  className,
  cancelLabel,
  confirmLabel,
  confirmDisabled = false,
  onCancel,
  onConfirm,
  children,
}: InsertDialogFrameProps) {
  useModalEscape(true, onCancel);
  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(onCancel)}>
      <div className={`modal ${className}`} role="dialog" aria-modal="true" aria-label={title}>
        <div className="modal-header">
          <h2>{title}</h2>
        </div>
        <div className="modal-body">{children}</div>
        <div className="modal-actions">
          <button type="button" className="btn-secondary" onClick={onCancel}>
            {cancelLabel}
          </button>
          <button
            type="button"
            className="btn-primary"
            disabled={confirmDisabled}
            onClick={onConfirm}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
