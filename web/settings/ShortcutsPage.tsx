// The settings dialog's shortcuts page: one recorder per action. A click on
// a recorder starts recording; the next key that makes a valid accelerator
// free of other actions and reserved keys becomes the action's shortcut.
// The recording state lives in the dialog, whose Escape rule needs it.
import type { KeyboardEvent } from 'react';
import { translate, type Locale } from '../base/messages';
import {
  isMac,
  shortcutRecorderAttribute,
  eventToAccelerator,
  findReservedShortcut,
  findShortcutConflict,
  formatAccelerator,
  isValidAccelerator,
  shortcutActions,
  shortcutLabelKeys,
  type KeyEventLike,
  type ShortcutAction,
  type ShortcutMap,
} from '../base';

/** What one key pressed on a recorder means. */
export type RecordedKey =
  | { kind: 'cancel' }
  | { kind: 'invalid' }
  /** Refused: the key belongs to the action or reserved entry named by `labelKey`. */
  | { kind: 'taken'; labelKey: string }
  | { kind: 'store'; map: ShortcutMap };

/**
 * Reads a key pressed on `action`'s recorder: Escape cancels; a modifier
 * alone or an invalid accelerator is refused; a key another action or a
 * reserved entry holds is refused naming it; anything else gives the map
 * with the new key.
 */
export function recordShortcutKey(
  map: ShortcutMap,
  action: ShortcutAction,
  event: KeyEventLike,
  mac: boolean = isMac,
): RecordedKey {
  if (event.key === 'Escape') return { kind: 'cancel' };
  const accelerator = eventToAccelerator(event, mac);
  if (accelerator === null || !isValidAccelerator(accelerator)) return { kind: 'invalid' };
  const other = findShortcutConflict(map, action, accelerator);
  if (other) return { kind: 'taken', labelKey: shortcutLabelKeys[other] };
  const reserved = findReservedShortcut(accelerator, mac);
  if (reserved) return { kind: 'taken', labelKey: reserved.labelKey };
  return { kind: 'store', map: { ...map, [action]: accelerator } };
}

export interface ShortcutsPageProps {
  locale: Locale;
  shortcutMap: ShortcutMap;
  recording: ShortcutAction | null;
  error: string | null;
  onRecording(action: ShortcutAction | null): void;
  onError(error: string | null): void;
  onShortcutMap(map: ShortcutMap): void;
  onResetShortcuts(): void;
}

export function ShortcutsPage({
  locale,
  shortcutMap,
  recording,
  error,
  onRecording,
  onError,
  onShortcutMap,
  onResetShortcuts,
}: ShortcutsPageProps) {
  const t = (key: string, params?: Record<string, string>) => translate(locale, key, params);

  const onKey = (action: ShortcutAction, event: KeyboardEvent<HTMLButtonElement>) => {
    // Keys of a composition belong to the input method; plain Tab keeps
    // moving the focus while nothing is being recorded.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    const plainTab = event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey;
    if (plainTab && recording !== action) return;
    event.preventDefault();
    event.stopPropagation();
    const result = recordShortcutKey(shortcutMap, action, event);
    if (result.kind === 'cancel') {
      onRecording(null);
      onError(null);
    } else if (result.kind === 'invalid') {
      onError(t('settings.shortcutsInvalid'));
    } else if (result.kind === 'taken') {
      onError(t('settings.shortcutsConflict', { action: t(result.labelKey) }));
    } else {
      onShortcutMap(result.map);
      onRecording(null);
      onError(null);
    }
  };

  return (
    <>
      <div className="settings-shortcuts-header">
        <p className="settings-page-desc">{t('settings.shortcutsDesc')}</p>
        <button type="button" className="settings-text-btn" onClick={onResetShortcuts}>
          {t('settings.shortcutsReset')}
        </button>
      </div>
      {error !== null ? (
        <div className="settings-shortcut-error" role="alert">
          {error}
        </div>
      ) : null}
      {shortcutActions.map((action) => {
        const isRecording = recording === action;
        const label = t(shortcutLabelKeys[action]);
        return (
          <div key={action} className="settings-item settings-item--compact">
            <div className="settings-item-info">
              <div className="settings-item-label">{label}</div>
            </div>
            <div className="settings-item-control">
              <button
                type="button"
                className={
                  isRecording
                    ? 'settings-shortcut-recorder is-recording'
                    : 'settings-shortcut-recorder'
                }
                {...{ [shortcutRecorderAttribute]: '' }}
                aria-label={label}
                onClick={() => {
                  onRecording(action);
                  onError(null);
                }}
                onBlur={() => {
                  if (isRecording) onRecording(null);
                }}
                onKeyDown={(event) => onKey(action, event)}
              >
                {isRecording
                  ? t('settings.shortcutsRecording')
                  : formatAccelerator(shortcutMap[action])}
              </button>
            </div>
          </div>
        );
      })}
    </>
  );
}
