// The insert-link dialog: link text and URL.
import { useState } from 'react';
import { translate, type Locale } from '../../base/messages';
import { InsertDialogFrame } from './InsertDialogFrame';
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

  const confirm = () => {
    const finalUrl = finalLinkUrl(url);
    if (finalUrl === undefined) return;
    onConfirm(finalLinkText(text, finalUrl), finalUrl);
  };

  return (
    <InsertDialogFrame
      title={t('dialog.linkTitle')}
      className="modal-sm"
      cancelLabel={t('dialog.cancel')}
      confirmLabel={t('dialog.confirm')}
      onCancel={onCancel}
      onConfirm={confirm}
    >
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
    </InsertDialogFrame>
  );
}
