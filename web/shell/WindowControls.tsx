// The three window buttons of Windows and Linux. Close only asks: the shell
// turns it into a close request that the App's close flow answers.
import { Copy, Minus, Square, X } from 'lucide-react';
import { translate, type Locale } from '../base/messages';
import { isMac } from '../base';
import { getCurrentWindow } from '../platform';
import { useWindowMaximized } from './useWindowMaximized';

export interface WindowControlsProps {
  locale: Locale;
}

function ignore(): void {}

export function WindowControls({ locale }: WindowControlsProps) {
  const maximized = useWindowMaximized();
  if (isMac) return null;
  const appWindow = getCurrentWindow();
  const t = (key: string) => translate(locale, key);
  const maximizeLabel = t(maximized ? 'win.restore' : 'win.maximize');
  return (
    <div className="window-controls win" data-vorlane-drag-region="false">
      <button
        type="button"
        className="wc-btn wc-minimize"
        title={t('win.minimize')}
        aria-label={t('win.minimize')}
        onClick={() => void appWindow.minimize().catch(ignore)}
      >
        <Minus size={15} strokeWidth={1.5} aria-hidden />
      </button>
      <button
        type="button"
        className="wc-btn wc-maximize"
        title={maximizeLabel}
        aria-label={maximizeLabel}
        onClick={() => void appWindow.toggleMaximize().catch(ignore)}
      >
        {maximized ? (
          <Copy size={12} strokeWidth={1.5} className="wc-restore-icon" aria-hidden />
        ) : (
          <Square size={11} strokeWidth={1.5} aria-hidden />
        )}
      </button>
      <button
        type="button"
        className="wc-btn wc-close"
        title={t('win.close')}
        aria-label={t('win.close')}
        onClick={() => void appWindow.close().catch(ignore)}
      >
        <X size={16} strokeWidth={1.5} aria-hidden />
      </button>
    </div>
  );
}
