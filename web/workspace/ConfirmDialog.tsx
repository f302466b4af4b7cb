// The page's general confirmation dialog, also the editor's confirm service.
import { translate, type Locale } from '../base/messages';
import { closeOnBackdropPress, useModalEscape } from '../base/ui';

export interface ConfirmDialogProps {
  locale: Locale;
  message: string;
  /** Default: "dialog.confirmTitle". */
  title?: string;
  /** Default: "dialog.confirm". */
  confirmLabel?: string;
  /** Default: "dialog.cancel". */
  cancelLabel?: string;
  /** A third choice (for example "discard"), shown only with its handler. */
  alternativeLabel?: string;
  onAlternative?: () => void;
  onConfirm: () => void;
  /** Also on Escape and on a press on the backdrop. */
  onCancel: () => void;
}

export function ConfirmDialog({
  locale,
  message,
  title,
  confirmLabel,
  cancelLabel,
  alternativeLabel,
  onAlternative,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  useModalEscape(true, onCancel);
  const heading = title ?? translate(locale, 'dialog.confirmTitle');
  return (
    <div className="modal-backdrop" onMouseDown={closeOnBackdropPress(onCancel)}>
      <div className="modal modal-sm" role="alertdialog" aria-modal="true" aria-label={heading}>
        <div className="modal-header">
          <h2>{heading}</h2>
        </div>
        <div className="modal-body">
          <p className="modal-text">{message}</p>
        </div>
        <div className="modal-actions">
          {alternativeLabel && onAlternative && (
            <button type="button" className="btn-secondary" onClick={onAlternative}>
              {alternativeLabel}
            </button>
          )}
          <button type="button" className="btn-secondary" onClick={onCancel}>
            {cancelLabel ?? translate(locale, 'dialog.cancel')}
          </button>
          <button type="button" className="btn-primary" autoFocus onClick={onConfirm}>
            {confirmLabel ?? translate(locale, 'dialog.confirm')}
          </button>
        </div>
      </div>
    </div>
  );
}
