// The appearance page's stylesheet row: choose a CSS file for the editor
// area, or clear it. The row reads the stored path again after each pick
// or clear, and shows it even when the file has gone (the editors then
// simply carry no stylesheet).
import { useState } from 'react';
import { translate, type Locale } from '../base/messages';
import { emitToast, errorMessage, pickCssFile } from '../base';
import { SettingsItem, SettingsTextButton } from '../base/ui';
import { getCustomCssPath, setCustomCssPath } from './customTheme';

/** The last component of a path, for either separator. */
function lastComponent(path: string): string {
  const parts = path.split(/[\\/]/).filter(Boolean);
  return parts[parts.length - 1] ?? path;
}

export function CustomCssRow({ locale }: { locale: Locale }) {
  const t = (key: string) => translate(locale, key);
  const [, setReadCount] = useState(0);
  const path = getCustomCssPath();
  const reread = () => setReadCount((count) => count + 1);

  const pick = async () => {
    try {
      const chosen = await pickCssFile();
      if (chosen) setCustomCssPath(chosen);
    } catch (error) {
      emitToast(errorMessage(error), 'error');
    }
    reread();
  };

  return (
    <SettingsItem label={t('settings.customCss')} description={t('settings.customCssDesc')}>
      <div className="settings-inline-actions">
        <SettingsTextButton onClick={() => void pick()}>{t('settings.pickCss')}</SettingsTextButton>
        {path ? (
          <>
            <SettingsTextButton
              onClick={() => {
                setCustomCssPath(null);
                reread();
              }}
            >
              {t('settings.clearCss')}
            </SettingsTextButton>
            <span className="settings-file-name" title={path}>
              {lastComponent(path)}
            </span>
          </>
        ) : null}
      </div>
    </SettingsItem>
  );
}
