// The settings dialog's pages, one per category, each a list of rows built
// from the shared controls: a preference's row is drawn from its table row
// (switch, number, select or text field, with the row's label texts), the
// others are written here. Every control reports to the App's handlers;
// the pages keep no preference of their own.
import { Fragment, type ReactNode } from 'react';
import { translate, type Locale } from '../base/messages';
import {
  preferenceNames,
  preferenceTable,
  type PreferenceOnPage,
  type PreferencePage,
  type PreferenceRow,
  type ShownPreferenceName,
} from '../base/settings';
import {
  SettingsItem,
  SettingsNumber,
  SettingsSelect,
  SettingsText,
  SettingsTextButton,
  SettingsToggle,
} from '../base/ui';
import { CustomCssRow } from './CustomCssRow';
import { preferenceHandlerName, type SettingsHandlers, type SettingsValues } from './settingsModel';
import { MarkdownThemePicker, ThemePicker } from './ThemePickers';

export interface PageProps {
  locale: Locale;
  values: SettingsValues;
  handlers: SettingsHandlers;
}

type Translate = (key: string) => string;

function translator(locale: Locale): Translate {
  return (key) => translate(locale, key);
}

/** A switch row: label, description and the switch named after the label. */
function ToggleRow(props: {
  t: Translate;
  labelKey: string;
  descKey?: string;
  checked: boolean;
  disabled?: boolean;
  onChange(on: boolean): void;
}) {
  const { t, labelKey, descKey } = props;
  return (
    <SettingsItem label={t(labelKey)} description={descKey ? t(descKey) : undefined}>
      <SettingsToggle
        label={t(labelKey)}
        checked={props.checked}
        disabled={props.disabled}
        onChange={props.onChange}
      />
    </SettingsItem>
  );
}

/** A number row for one of the ranged preferences. */
function NumberRow(props: {
  t: Translate;
  labelKey: string;
  descKey: string;
  range: { min: number; max: number; step: number };
  value: number;
  onChange(value: number): void;
}) {
  const { t, labelKey, range } = props;
  return (
    <SettingsItem label={t(labelKey)} description={t(props.descKey)}>
      <SettingsNumber
        label={t(labelKey)}
        value={props.value}
        min={range.min}
        max={range.max}
        step={range.step}
        onChange={props.onChange}
      />
    </SettingsItem>
  );
}

/** The row of one preference, drawn from its table row. */
function PreferenceSettingRow({
  name,
  t,
  values,
  handlers,
}: {
  name: ShownPreferenceName;
  t: Translate;
  values: SettingsValues;
  handlers: SettingsHandlers;
}) {
  const row: PreferenceRow & { labelKey?: string; descKey?: string } = preferenceTable[name];
  const labelKey = row.labelKey ?? '';
  const value: unknown = values[name];
  const onChange = handlers[preferenceHandlerName(name)] as (value: unknown) => void;
  switch (row.type) {
    case 'switch':
      return (
        <ToggleRow
          t={t}
          labelKey={labelKey}
          descKey={row.descKey}
          checked={value as boolean}
          onChange={onChange}
        />
      );
    case 'number':
      return (
        <NumberRow
          t={t}
          labelKey={labelKey}
          descKey={row.descKey ?? ''}
          range={row}
          value={value as number}
          onChange={onChange}
        />
      );
    case 'choice':
      return (
        <SettingsItem label={t(labelKey)} description={row.descKey ? t(row.descKey) : undefined}>
          <SettingsSelect
            label={t(labelKey)}
            value={value as string}
            options={row.choices.map((choice) => ({
              value: choice,
              label: t(`${row.optionKeyPrefix ?? ''}${choice}`),
            }))}
            onChange={onChange}
          />
        </SettingsItem>
      );
    case 'text':
      return (
        <SettingsItem label={t(labelKey)}>
          <SettingsText
            label={t(labelKey)}
            value={value as string}
            disabled={row.enabledBy ? !values[row.enabledBy as ShownPreferenceName] : false}
            onChange={onChange}
          />
        </SettingsItem>
      );
  }
}

/** A row of a page that is not drawn from the table (it may still show a preference). */
export interface OtherSettingRow<P extends PreferencePage> {
  /** The preference it shows, if any. */
  preference?: PreferenceOnPage<P>;
  render(props: PageProps & { t: Translate }): ReactNode;
}

/** A page's rows in order: a preference's name, or a row written here. */
export type PageRows<P extends PreferencePage> = ReadonlyArray<
  PreferenceOnPage<P> | OtherSettingRow<P>
>;

function RowsPage<P extends PreferencePage>({ rows, ...props }: PageProps & { rows: PageRows<P> }) {
  const t = translator(props.locale);
  return (
    <>
      {rows.map((row, index) =>
        typeof row === 'string' ? (
          <PreferenceSettingRow
            key={row}
            name={row}
            t={t}
            values={props.values}
            handlers={props.handlers}
          />
        ) : (
          <Fragment key={index}>{row.render({ ...props, t })}</Fragment>
        ),
      )}
    </>
  );
}

const generalRows: PageRows<'general'> = [
  {
    render: ({ t, values, handlers }) => (
      <SettingsItem label={t('settings.language')} description={t('settings.languageDesc')}>
        <SettingsSelect
          label={t('settings.language')}
          value={values.locale}
          options={[
            { value: 'zh', label: t('settings.language.zh') },
            { value: 'en', label: t('settings.language.en') },
          ]}
          onChange={handlers.onLocale}
        />
      </SettingsItem>
    ),
  },
  {
    // A switch shown as the choice of how files from elsewhere open.
    preference: 'externalOpenReadOnly',
    render: ({ t, values, handlers }) => (
      <SettingsItem
        label={t('settings.externalOpenMode')}
        description={t('settings.externalOpenModeDesc')}
      >
        <SettingsSelect
          label={t('settings.externalOpenMode')}
          value={values.externalOpenReadOnly ? 'preview' : 'edit'}
          options={[
            { value: 'preview', label: t('documentAccess.preview') },
            { value: 'edit', label: t('documentAccess.edit') },
          ]}
          onChange={(mode) => handlers.onExternalOpenReadOnly(mode === 'preview')}
        />
      </SettingsItem>
    ),
  },
  'restoreLastFolder',
  'autoAddDocumentFolder',
  'restoreLastFile',
  'confirmDiscard',
  'confirmDelete',
  'recentFilesLimit',
  {
    render: ({ t, handlers }) => (
      <SettingsItem label={t('settings.clearRecent')} description={t('settings.clearRecentDesc')}>
        <SettingsTextButton onClick={handlers.onClearRecent}>
          {t('settings.clearRecentBtn')}
        </SettingsTextButton>
      </SettingsItem>
    ),
  },
  {
    render: ({ t, values, handlers }) => (
      <SettingsItem
        label={t('settings.defaultMarkdownApp')}
        description={t('settings.defaultMarkdownAppDesc')}
      >
        <SettingsTextButton
          disabled={values.systemSettingsBusy}
          onClick={handlers.onConfigureMarkdownDefault}
        >
          {values.systemSettingsBusy
            ? t('settings.systemWorking')
            : t('settings.defaultMarkdownAppAction')}
        </SettingsTextButton>
      </SettingsItem>
    ),
  },
  {
    render: ({ t, values, handlers }) => (
      <ToggleRow
        t={t}
        labelKey="settings.launchAtLogin"
        descKey="settings.launchAtLoginDesc"
        checked={values.launchAtLogin === true}
        disabled={values.launchAtLogin === null || values.systemSettingsBusy}
        onChange={handlers.onLaunchAtLogin}
      />
    ),
  },
];

const workspaceRows: PageRows<'workspace'> = ['sidebarVisible', 'defaultSidebarTab'];

const editorRows: PageRows<'editor'> = [
  'defaultEditorMode',
  'fontSize',
  'lineHeight',
  'fontFamily',
  'monoFontFamily',
  'editorZoom',
  'editorWidthPreset',
  'focusMaxWidth',
  'lineNumbers',
  'wordWrap',
  'tabSize',
  'spellCheck',
  'typewriterPadding',
];

const appearanceRows: PageRows<'appearance'> = [
  {
    render: ({ locale, t, values, handlers }) => (
      <SettingsItem label={t('settings.theme')} description={t('settings.themeDesc')} wraps>
        <ThemePicker locale={locale} value={values.theme} onChange={handlers.onTheme} />
      </SettingsItem>
    ),
  },
  {
    render: ({ locale, t, values, handlers }) => (
      <SettingsItem
        label={t('settings.markdownTheme')}
        description={t('settings.markdownThemeDesc')}
        stacked
      >
        <MarkdownThemePicker
          locale={locale}
          value={values.markdownTheme}
          onChange={handlers.onMarkdownTheme}
        />
      </SettingsItem>
    ),
  },
  'showStatusBar',
  { render: ({ locale }) => <CustomCssRow locale={locale} /> },
];

const documentRows: PageRows<'document'> = [
  { render: ({ t }) => <p className="settings-page-desc">{t('settings.yamlDesc')}</p> },
  'newDocumentMetadata',
  'metadataTitle',
  'metadataAuthor',
  {
    render: ({ t }) => (
      <SettingsItem label={t('settings.yamlDate')} description={t('settings.yamlDateDesc')}>
        <input
          type="text"
          className="settings-text settings-date"
          aria-label={t('settings.yamlDate')}
          value={t('settings.yamlDateAutomatic')}
          disabled
          readOnly
        />
      </SettingsItem>
    ),
  },
];

/** The rows each page lists, in order. */
const listedRows: { readonly [P in PreferencePage]: PageRows<P> } = {
  general: generalRows,
  workspace: workspaceRows,
  editor: editorRows,
  appearance: appearanceRows,
  document: documentRows,
};

/**
 * A page's rows as shown: those it lists, then (in table order) any
 * preference the table places on it that the list does not name, so a new
 * preference shows with its row alone.
 */
export function pageRows<P extends PreferencePage>(page: P): PageRows<P> {
  const listed: PageRows<P> = listedRows[page];
  const named = new Set(listed.map((row) => (typeof row === 'string' ? row : row.preference)));
  const unlisted = preferenceNames.filter(
    (name): name is PreferenceOnPage<P> =>
      (preferenceTable[name] as { page?: string }).page === page && !named.has(name as never),
  );
  return [...listed, ...unlisted];
}

const pageOf =
  <P extends PreferencePage>(page: P) =>
  (props: PageProps) => <RowsPage rows={pageRows(page)} {...props} />;

export const GeneralPage = pageOf('general');
export const WorkspacePage = pageOf('workspace');
export const EditorPage = pageOf('editor');
export const AppearancePage = pageOf('appearance');
export const DocumentPage = pageOf('document');

export function AboutPage({ locale }: PageProps) {
  const t = translator(locale);
  return (
    <>
      <p className="settings-page-desc">{t('settings.aboutText')}</p>
      <p className="settings-page-desc">{t('settings.aboutPrivacy')}</p>
    </>
  );
}

/** A page: its section title over its rows. */
export function SettingsPage({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="settings-page">
      <h2 className="settings-page-title">{title}</h2>
      <div className="settings-page-body">{children}</div>
    </section>
  );
}
