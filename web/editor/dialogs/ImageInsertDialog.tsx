// The insert-image dialog: alt text and image path, with a browse button.
import { useState } from 'react';
import { translate, type Locale } from '../../base/messages';
import { InsertDialogFrame } from './InsertDialogFrame';

export interface ImageInsertDialogProps {
  locale: Locale;
  defaultAlt: string;
  defaultPath?: string;
  /** Asks for an image file; answers its path (relative to the document when possible) or nothing. */
  onBrowse: () => Promise<string | null | undefined>;
  onConfirm: (alt: string, path: string) => void;
  onCancel: () => void;
}

export function ImageInsertDialog({
  locale,
  defaultAlt,
  defaultPath = '',
  onBrowse,
  onConfirm,
  onCancel,
}: ImageInsertDialogProps) {
  const t = (key: string) => translate(locale, key);
  const [alt, setAlt] = useState(defaultAlt);
  const [path, setPath] = useState(defaultPath);

  const canConfirm = path.trim() !== '';
  const confirm = () => {
    if (canConfirm) onConfirm(alt, path.trim());
  };
  const browse = async () => {
    const chosen = await onBrowse();
    if (chosen) setPath(chosen);
  };

  return (
    <InsertDialogFrame
      title={t('dialog.imageTitle')}
      className="modal-sm image-dialog"
      cancelLabel={t('dialog.cancel')}
      confirmLabel={t('dialog.confirm')}
      confirmDisabled={!canConfirm}
      onCancel={onCancel}
      onConfirm={confirm}
    >
      <div className="image-dialog-field">
        <label className="image-dialog-label" htmlFor="image-alt">
          {t('dialog.imageAlt')}
        </label>
        <div className="image-dialog-control">
          <input
            id="image-alt"
            type="text"
            value={alt}
            autoFocus
            onChange={(event) => setAlt(event.target.value)}
          />
        </div>
      </div>
      <div className="image-dialog-field">
        <label className="image-dialog-label" htmlFor="image-path">
          {t('dialog.imagePath')}
        </label>
        <div className="image-dialog-control setting-control-row">
          <input
            id="image-path"
            type="text"
            value={path}
            placeholder={t('dialog.imagePathPlaceholder')}
            onChange={(event) => setPath(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && canConfirm) {
                event.preventDefault();
                confirm();
              }
            }}
          />
          <button type="button" className="btn-secondary" onClick={() => void browse()}>
            {t('dialog.browse')}
          </button>
        </div>
      </div>
    </InsertDialogFrame>
  );
}
