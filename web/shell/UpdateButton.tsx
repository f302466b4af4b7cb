// The update control at the right of the title bar: hidden without an
// update state, otherwise a button showing the phase (checking, an offered
// version, download progress, installing), enabled only while an update is
// available, with a progress track while it downloads and installs. In a
// narrow window an offered update shows its version alone and a download its
// percentage alone (the label would be cut before either); the whole label
// stays the tooltip and what is read out.
import { Download, Package, RefreshCw } from 'lucide-react';
import { translate, type Locale } from '../base/messages';
import { formatBytes, type UpdateState } from './updateProgress';

export interface UpdateButtonProps {
  locale: Locale;
  state: UpdateState | null;
  onInstall(): void;
}

function labelOf(state: UpdateState, locale: Locale): string {
  switch (state.phase) {
    case 'checking':
      return translate(locale, 'update.checking');
    case 'available':
      return translate(locale, 'update.action', { v: state.version ?? '' });
    case 'downloading':
      return state.total > 0
        ? translate(locale, 'update.downloading', { n: state.percent })
        : translate(locale, 'update.downloadingUnknown');
    case 'installing':
      return translate(locale, 'update.installing');
  }
}

function iconOf(state: UpdateState) {
  const props = { className: 'update-control-icon', size: 14, 'aria-hidden': true } as const;
  if (state.phase === 'available') return <Package {...props} />;
  if (state.phase === 'downloading') return <Download {...props} />;
  return <RefreshCw {...props} />;
}

export function UpdateButton({ locale, state, onInstall }: UpdateButtonProps) {
  if (state === null) return <span className="update-slot" hidden />;
  const label = labelOf(state, locale);
  const known = state.total > 0;
  const showsTrack = state.phase === 'downloading' || state.phase === 'installing';
  return (
    <button
      type="button"
      className={`update-control ${state.phase}`}
      disabled={state.phase !== 'available'}
      title={label}
      data-vorlane-drag-region="false"
      onClick={state.phase === 'available' ? onInstall : undefined}
    >
      {iconOf(state)}
      <span className="update-control-label" aria-live="polite">
        {label}
      </span>
      {state.phase === 'available' ? (
        <span className="update-control-version" aria-hidden="true">
          v{state.version ?? ''}
        </span>
      ) : null}
      {state.phase === 'downloading' && known ? (
        <span className="update-control-percent" aria-hidden="true">
          {state.percent}%
        </span>
      ) : null}
      {state.phase === 'downloading' && known ? (
        <span className="update-control-detail">
          {formatBytes(state.downloaded, locale)} / {formatBytes(state.total, locale)}
        </span>
      ) : null}
      {showsTrack ? (
        known ? (
          <span
            className="update-control-track"
            role="progressbar"
            aria-label={label}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={state.percent}
          >
            <span className="update-control-bar" style={{ width: `${state.percent}%` }} />
          </span>
        ) : (
          <span
            className="update-control-track indeterminate"
            role="progressbar"
            aria-label={label}
          >
            <span className="update-control-bar" />
          </span>
        )
      ) : null}
    </button>
  );
}
