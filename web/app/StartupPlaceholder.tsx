// Stands in for the App until the application shell exists: the start-up
// shell's own look, plus the App's single toast so in-page notices show,
// and the colour theme following the system when that is the choice.
import { getColorTheme, useFollowSystemColorScheme } from '../settings/index';
import { Toast, useToast } from '../shell';

export function StartupPlaceholder() {
  const toast = useToast();
  useFollowSystemColorScheme(getColorTheme());
  return (
    <div className="app startup-shell">
      <header className="titlebar startup-titlebar" data-vorlane-drag-region="">
        <div className="startup-mac-leading" data-vorlane-drag-region="" />
        <div className="titlebar-center" data-vorlane-drag-region="">
          <span className="titlebar-brand">Vorlane</span>
        </div>
      </header>
      <div className="startup-body" />
      <Toast message={toast.message} kind={toast.toastKind} />
    </div>
  );
}
