// The status bar: mode, the dirty/focus/typewriter flags, cursor line, the
// document's statistics and the path button that copies the path.
import { translate, type Locale } from '../base/messages';
import type { EditorMode } from '../base/settings';
import type { DocumentStats } from './documentStats';

export interface StatusBarProps {
  locale: Locale;
  mode: EditorMode;
  stats: DocumentStats;
  path: string | null;
  dirty: boolean;
  cursorLine: number;
  focusMode: boolean;
  typewriterMode: boolean;
  onCopyPath(path: string): void;
}

export function StatusBar({
  locale,
  mode,
  stats,
  path,
  dirty,
  cursorLine,
  focusMode,
  typewriterMode,
  onCopyPath,
}: StatusBarProps) {
  const t = (key: string, n?: number) =>
    translate(locale, key, n === undefined ? undefined : { n });
  const flags: string[] = [];
  if (dirty) flags.push(t('status.modified'));
  if (focusMode) flags.push(t('status.focus'));
  if (typewriterMode) flags.push(t('status.typewriter'));
  const pathTitle = path === null ? t('status.unsaved') : `${path}\n${t('status.clickCopy')}`;

  return (
    <footer className="statusbar">
      <span className="status-item status-mode">
        {t(mode === 'preview' ? 'status.preview' : 'status.source')}
      </span>
      {flags.length > 0 ? (
        <>
          <span className="status-sep" />
          <span className="status-item status-flags">{flags.join(' · ')}</span>
        </>
      ) : null}
      <span className="status-sep" />
      <span className="status-item">{t('status.line', cursorLine)}</span>
      <span className="status-item">{t('status.words', stats.words)}</span>
      <span className="status-item">{t('status.chars', stats.chars)}</span>
      <span className="status-item">{t('status.lines', stats.lines)}</span>
      <span className="status-item">{t('status.readMin', stats.readMin)}</span>
      <span className="status-spacer" />
      <button
        type="button"
        className="status-path-btn"
        title={pathTitle}
        disabled={path === null}
        onClick={() => {
          if (path !== null) onCopyPath(path);
        }}
      >
        <bdi className="status-path-text">{path ?? t('status.unsaved')}</bdi>
      </button>
    </footer>
  );
}
