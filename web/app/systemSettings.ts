// The settings dialog's two system integrations: start at login (the
// autostart plugin) and making the program the default Markdown app. Both
// share one busy flag: while either runs, the switch and the button are
// disabled and a second action does nothing.
import { translate, type Locale } from '../base/messages';
import { errorMessage, type ToastKind } from '../base';
import { configureMarkdownDefaultApp, isAutostartEnabled, setAutostart } from '../platform';

export interface SystemServices {
  setAutostart(enable: boolean): Promise<void>;
  isAutostartEnabled(): Promise<boolean>;
  configureMarkdownDefaultApp(): Promise<string>;
}

export interface SystemSettingsHost {
  locale(): Locale;
  isBusy(): boolean;
  setBusy(busy: boolean): void;
  /** The switch's value; null while not known (the switch is disabled). */
  setLaunchAtLogin(value: boolean | null): void;
  show(text: string, kind: ToastKind): void;
}

export const programSystemServices: SystemServices = {
  setAutostart,
  isAutostartEnabled,
  configureMarkdownDefaultApp,
};

/** Asked each time the dialog opens: unknown first, then the plugin's answer. */
export async function refreshLaunchAtLogin(
  services: SystemServices,
  host: SystemSettingsHost,
): Promise<void> {
  host.setLaunchAtLogin(null);
  try {
    host.setLaunchAtLogin(await services.isAutostartEnabled());
  } catch (failure) {
    host.show(errorMessage(failure), 'error');
  }
}

/** Turns start at login on or off, then shows what the system now says. */
export async function setLaunchAtLogin(
  enable: boolean,
  services: SystemServices,
  host: SystemSettingsHost,
): Promise<void> {
  if (host.isBusy()) return;
  host.setBusy(true);
  try {
    await services.setAutostart(enable);
    const enabled = await services.isAutostartEnabled();
    host.setLaunchAtLogin(enabled);
    host.show(
      translate(host.locale(), enabled ? 'toast.launchAtLoginOn' : 'toast.launchAtLoginOff'),
      'success',
    );
  } catch (failure) {
    host.show(errorMessage(failure), 'error');
  } finally {
    host.setBusy(false);
  }
}

/**
 * Makes the program the default app for Markdown files. "opened-settings"
 * means the system's own settings were opened for the user to choose;
 * any other answer that the association was made.
 */
export async function configureMarkdownDefault(
  services: SystemServices,
  host: SystemSettingsHost,
): Promise<void> {
  if (host.isBusy()) return;
  host.setBusy(true);
  try {
    const answer = await services.configureMarkdownDefaultApp();
    const key =
      answer === 'opened-settings'
        ? 'toast.defaultMarkdownSettingsOpened'
        : 'toast.defaultMarkdownConfigured';
    host.show(translate(host.locale(), key), 'success');
  } catch (failure) {
    host.show(errorMessage(failure), 'error');
  } finally {
    host.setBusy(false);
  }
}
