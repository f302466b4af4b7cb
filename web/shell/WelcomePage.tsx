// The welcome page of an empty window: the four start actions, the newest
// recent files and a way to the settings.
import { BookOpen, FilePlus, FileText, FolderOpen } from 'lucide-react';
import { translate, type Locale } from '../base/messages';
import { recentName, welcomeRecentLimit } from './welcome';

export interface WelcomePageProps {
  locale: Locale;
  /** Newest first. */
  recentFiles: readonly string[];
  onNew(): void;
  onOpen(): void;
  onOpenFolder(): void;
  onOpenSample(): void;
  onOpenRecent(path: string): void;
  onOpenSettings(): void;
}

export function WelcomePage({
  locale,
  recentFiles,
  onNew,
  onOpen,
  onOpenFolder,
  onOpenSample,
  onOpenRecent,
  onOpenSettings,
}: WelcomePageProps) {
  const t = (key: string) => translate(locale, key);
  const recent = recentFiles.slice(0, welcomeRecentLimit);
  const item = 'welcome-animate-item';
  return (
    <div className="welcome-panel">
      <div className="welcome-orb welcome-orb-1" aria-hidden="true" />
      <div className="welcome-orb welcome-orb-2" aria-hidden="true" />
      <div className="welcome-content welcome-animate-in">
        <h1 className={`welcome-title ${item}`}>{t('welcome.title')}</h1>
        <p className={`welcome-desc ${item} welcome-animate-delay-1`}>{t('welcome.desc')}</p>
        <div className="welcome-actions">
          <button
            type="button"
            className={`btn-primary ${item} welcome-animate-delay-2`}
            onClick={onNew}
          >
            <FilePlus size={16} aria-hidden />
            {t('welcome.new')}
          </button>
          <button
            type="button"
            className={`btn-secondary ${item} welcome-animate-delay-3`}
            onClick={onOpen}
          >
            <FileText size={16} aria-hidden />
            {t('welcome.open')}
          </button>
          <button
            type="button"
            className={`btn-secondary ${item} welcome-animate-delay-4`}
            onClick={onOpenFolder}
          >
            <FolderOpen size={16} aria-hidden />
            {t('welcome.openFolder')}
          </button>
          <button
            type="button"
            className={`btn-secondary ${item} welcome-animate-delay-5`}
            onClick={onOpenSample}
          >
            <BookOpen size={16} aria-hidden />
            {t('welcome.sample')}
          </button>
        </div>
        {recent.length > 0 ? (
          <div className={`welcome-recent ${item} welcome-animate-delay-6`}>
            <h2 className="welcome-recent-title">{t('welcome.recent')}</h2>
            <ul className="welcome-recent-list">
              {recent.map((path) => (
                <li key={path}>
                  <button
                    type="button"
                    className="welcome-recent-item"
                    title={path}
                    onClick={() => onOpenRecent(path)}
                  >
                    <span className="welcome-recent-name">{recentName(path)}</span>
                    <span className="welcome-recent-path">{path}</span>
                  </button>
                </li>
              ))}
            </ul>
          </div>
        ) : null}
        <button
          type="button"
          className={`welcome-settings-link ${item} welcome-animate-delay-8`}
          onClick={onOpenSettings}
        >
          {t('welcome.settings')}
        </button>
      </div>
    </div>
  );
}
