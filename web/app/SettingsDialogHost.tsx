// The settings dialog and the shortcuts list as `useSettingsDialog` keeps
// them, each loaded with its module the first time it opens; the settings
// dialog's module brings the AI page, which is registered with it.
import { lazy, Suspense } from 'react';
import type { Locale } from '../base/messages';
import { registerSettingsPage } from '../base/ui';
import type { SettingsDialogState } from './useSettingsDialog';

// The dialog's AI page comes with the dialog's chunk and is registered
// before the dialog first renders.
const Settings = lazy(() =>
  Promise.all([import('../settings/Settings'), import('../ai/AiSettingsPage')]).then(
    ([settings, ai]) => {
      registerSettingsPage('ai', ai.aiSettingsPage);
      return { default: settings.Settings };
    },
  ),
);
const ShortcutsDialog = lazy(() =>
  import('../shell/ShortcutsDialog').then((module) => ({ default: module.ShortcutsDialog })),
);

export function SettingsDialogHost({
  locale,
  dialog,
}: {
  locale: Locale;
  dialog: SettingsDialogState;
}) {
  return (
    <Suspense fallback={null}>
      {dialog.settingsCategory !== null ? (
        <Settings
          // Asked for another category while open, the dialog starts over on it.
          key={dialog.settingsCategory}
          initialCategory={dialog.settingsCategory}
          onClose={dialog.closeSettings}
          values={dialog.values}
          handlers={dialog.handlers}
        />
      ) : null}
      {dialog.shortcutsOpen ? (
        <ShortcutsDialog
          locale={locale}
          shortcutMap={dialog.values.shortcutMap}
          onClose={dialog.closeShortcuts}
        />
      ) : null}
    </Suspense>
  );
}
