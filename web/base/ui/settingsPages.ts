// The pages a feature gives the settings dialog (today the AI page), kept
// here so that the dialog and the feature need not import each other: the
// App registers the feature's page when it loads the dialog's module, and
// the dialog shows whatever is registered for the category.
import type { ReactNode } from 'react';
import type { Locale } from '../messages';

/** The categories whose page a feature registers. */
export type RegisteredSettingsCategory = 'ai';

export interface SettingsPageProps<Value> {
  locale: Locale;
  /** The page's value as the App holds it; the dialog passes it through untouched. */
  value: Value;
  onValue(value: Value): void;
}

export interface SettingsPageRegistration<Value> {
  /**
   * The page's content. A hook: the open dialog calls it on every render,
   * shown or not, so state it holds lives while the dialog is open (a
   * visit to another category keeps it).
   */
  usePage(props: SettingsPageProps<Value>): ReactNode;
}

let registered: Partial<Record<RegisteredSettingsCategory, SettingsPageRegistration<unknown>>> = {};

/** Registers (or with null removes) the page of a category. */
export function registerSettingsPage<Value>(
  category: RegisteredSettingsCategory,
  page: SettingsPageRegistration<Value> | null,
): void {
  if (page === null) {
    const { [category]: _removed, ...rest } = registered;
    registered = rest;
  } else {
    registered = { ...registered, [category]: page as SettingsPageRegistration<unknown> };
  }
}

/** The registered page of a category, if any. */
export function registeredSettingsPage(
  category: RegisteredSettingsCategory,
): SettingsPageRegistration<unknown> | undefined {
  return registered[category];
}
