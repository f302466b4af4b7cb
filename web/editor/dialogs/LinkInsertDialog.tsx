// The insert-link dialog: link text and URL.
import { useState, type MouseEvent } from 'react';
import { translate, type Locale } from '../../app/messages';
import { useModalEscape } from '../../shell';
import { finalLinkText, finalLinkUrl } from './linkUrl';

export interface LinkInsertDialogProps {
  locale: Locale;
  defaultText: string;
  onConfirm: (text: string, url: string) => void;
  onCancel: () => void;
}

export function LinkInsertDialog({
  locale,
  defaultText,
  onConfirm,
  onCancel,
}: LinkInsertDialogProps) {
  const t = (key: string) => translate(locale, key);
  const [text, setText] = useState(defaultText);
  const [url, setUrl] = useState('https://');
  useModalEscape(true, onCancel);

  const confirm = () => {
    const finalUrl = finalLinkUrl(url);
    if (finalUrl === undefined) return;
    onConfirm(finalLinkText(text, finalUrl), finalUrl);
  };
  const onBackdrop = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onCancel();
  };

  return (
    <div className="modal-backdrop" onMouseDown={onBackdrop}>
      <div
        className="modal modal-sm"
        role="dialog"
        aria-modal="true"
        aria-label={t('dialog.linkTitle')}
      >
        <div className="modal-header">
          <h2>{t('dialog.linkTitle')}</h2>
        </div>
        <div className="modal-body">
          <div className="setting-row">
            <label className="setting-label" htmlFor="link-text">
              {t('dialog.linkText')}
            </label>
            <div className="setting-control">
              <input
                id="link-text"
                type="text"
                value={text}
                autoFocus={defaultText === ''}
                onChange={(event) => setText(event.target.value)}
              />
            </div>
          </div>
          <div className="setting-row">
            <label className="setting-label" htmlFor="link-url">
              {t('dialog.linkUrl')}
            </label>
            <div className="setting-control">
              <input
                id="link-url"
                type="text"
                value={url}
                placeholder="https://"
                autoFocus={defaultText !== ''}
                onChange={(event) => setUrl(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') {
                    event.preventDefault();
                    confirm();
                  } else if (event.key === 'Escape') {
                    event.preventDefault();
                    event.stopPropagation();
                    onCancel();
                  }
                }}
              />
            </div>
          </div>
        </div>
        <div className="modal-actions">
          <button type="button" className="btn-secondary" onClick={onCancel}>
            {t('dialog.cancel')}
          </button>
          <button type="button" className="btn-primary" onClick={confirm}>
            {t('dialog.confirm')}
          </button>
        </div>
      </div>
    </div>
  );
}
