// The about dialog: what the program is, its version when the shell answers,
// and a link to the project's page.
import { useEffect, useState } from 'react';
import { translate, type Locale } from '../base/messages';
import { getVersion, openUrl } from '../platform';
import { ModalFrame } from '../base/ui';

/** The project's page, opened with the desktop's URL opener. */
export const projectUrl = 'https://github.com/vorlane/vorlane';

export interface AboutDialogProps {
  locale: Locale;
  onClose(): void;
}

export function AboutDialog({ locale, onClose }: AboutDialogProps) {
  const t = (key: string, params?: Record<string, string>) => translate(locale, key, params);
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    getVersion()
      .then((value) => {
        if (live) setVersion(value);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  return (
    <ModalFrame
      title={t('about.title')}
      onClose={onClose}
      className="modal-sm about-modal"
      actions={
        <button type="button" className="btn-primary" autoFocus onClick={onClose}>
          {t('dialog.ok')}
        </button>
      }
    >
      <p className="modal-text">{t('about.body')}</p>
      {version !== null ? (
        <p className="modal-text-muted">{t('about.version', { v: version })}</p>
      ) : null}
      <p className="modal-text-muted">{t('about.tech')}</p>
      <button
        type="button"
        className="about-github-link"
        onClick={() => void openUrl(projectUrl).catch(() => undefined)}
      >
        {`${t('about.github')} · ${projectUrl}`}
      </button>
    </ModalFrame>
  );
}
