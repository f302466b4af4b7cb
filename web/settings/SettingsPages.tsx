// The settings dialog's pages, one per category, each a list of rows built
// from the shared controls. Every control reports to the App's handlers;
// the pages keep no preference of their own.
import type { ReactNode } from 'react';
import { translate, type Locale } from '../base/messages';
import {
  editorWidthPresets,
  numberPrefRanges,
  sidebarTabs,
  type EditorMode,
  type FontFamilyChoice,
  type MonoFontFamilyChoice,
} from '../base/settings';
import {
  SettingsItem,
  SettingsNumber,
  SettingsSelect,
  SettingsText,
  SettingsTextButton,
  SettingsToggle,
} from './controls';
import { CustomCssRow } from './CustomCssRow';
import type { SettingsHandlers, SettingsValues } from './settingsModel';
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

export function GeneralPage({ locale, values, handlers }: PageProps) {
  const t = translator(locale);
  return (
    <>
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
      <ToggleRow
        t={t}
        labelKey="settings.restoreLastFolder"
        descKey="settings.restoreLastFolderDesc"
        checked={values.restoreLastFolder}
        onChange={handlers.onRestoreLastFolder}
      />
      <ToggleRow
        t={t}
        labelKey="settings.autoAddDocumentFolder"
        descKey="settings.autoAddDocumentFolderDesc"
        checked={values.autoAddDocumentFolder}
        onChange={handlers.onAutoAddDocumentFolder}
      />
      <ToggleRow
        t={t}
        labelKey="settings.restoreLastFile"
        descKey="settings.restoreLastFileDesc"
        checked={values.restoreLastFile}
        onChange={handlers.onRestoreLastFile}
      />
      <ToggleRow
        t={t}
        labelKey="settings.confirmDiscard"
        descKey="settings.confirmDiscardDesc"
        checked={values.confirmDiscard}
        onChange={handlers.onConfirmDiscard}
      />
      <ToggleRow
        t={t}
        labelKey="settings.confirmDelete"
        descKey="settings.confirmDeleteDesc"
        checked={values.confirmDelete}
        onChange={handlers.onConfirmDelete}
      />
      <NumberRow
        t={t}
        labelKey="settings.recentFilesLimit"
        descKey="settings.recentFilesLimitDesc"
        range={numberPrefRanges.recentFilesLimit}
        value={values.recentFilesLimit}
        onChange={handlers.onRecentFilesLimit}
      />
      <SettingsItem label={t('settings.clearRecent')} description={t('settings.clearRecentDesc')}>
        <SettingsTextButton onClick={handlers.onClearRecent}>
          {t('settings.clearRecentBtn')}
        </SettingsTextButton>
      </SettingsItem>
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
      <ToggleRow
        t={t}
        labelKey="settings.launchAtLogin"
        descKey="settings.launchAtLoginDesc"
        checked={values.launchAtLogin === true}
        disabled={values.launchAtLogin === null || values.systemSettingsBusy}
        onChange={handlers.onLaunchAtLogin}
      />
    </>
  );
}

export function WorkspacePage({ locale, values, handlers }: PageProps) {
  const t = translator(locale);
  return (
    <>
      <ToggleRow
        t={t}
        labelKey="settings.sidebarVisible"
        descKey="settings.sidebarVisibleDesc"
        checked={values.sidebarVisible}
        onChange={handlers.onSidebarVisible}
      />
      <SettingsItem
        label={t('settings.defaultSidebarTab')}
        description={t('settings.defaultSidebarTabDesc')}
      >
        <SettingsSelect
          label={t('settings.defaultSidebarTab')}
          value={values.defaultSidebarTab}
          options={sidebarTabs.map((tab) => ({
            value: tab,
            label: t(`settings.sidebarTab.${tab}`),
          }))}
          onChange={handlers.onDefaultSidebarTab}
        />
      </SettingsItem>
    </>
  );
}

export function EditorPage({ locale, values, handlers }: PageProps) {
  const t = translator(locale);
  const ranges = numberPrefRanges;
  return (
    <>
      <SettingsItem label={t('settings.defaultMode')} description={t('settings.defaultModeDesc')}>
        <SettingsSelect<EditorMode>
          label={t('settings.defaultMode')}
          value={values.defaultEditorMode}
          options={[
            { value: 'preview', label: t('settings.mode.preview') },
            { value: 'source', label: t('settings.mode.source') },
          ]}
          onChange={handlers.onDefaultEditorMode}
        />
      </SettingsItem>
      <NumberRow
        t={t}
        labelKey="settings.fontSize"
        descKey="settings.fontSizeDesc"
        range={ranges.fontSize}
        value={values.fontSize}
        onChange={handlers.onFontSize}
      />
      <NumberRow
        t={t}
        labelKey="settings.lineHeight"
        descKey="settings.lineHeightDesc"
        range={ranges.lineHeight}
        value={values.lineHeight}
        onChange={handlers.onLineHeight}
      />
      <SettingsItem label={t('settings.fontFamily')}>
        <SettingsSelect<FontFamilyChoice>
          label={t('settings.fontFamily')}
          value={values.fontFamily}
          options={[
            { value: 'system', label: t('settings.fontFamily.system') },
            { value: 'serif', label: t('settings.fontFamily.serif') },
          ]}
          onChange={handlers.onFontFamily}
        />
      </SettingsItem>
      <SettingsItem label={t('settings.monoFontFamily')}>
        <SettingsSelect<MonoFontFamilyChoice>
          label={t('settings.monoFontFamily')}
          value={values.monoFontFamily}
          options={[
            { value: 'system', label: t('settings.monoFontFamily.system') },
            { value: 'jetbrains', label: t('settings.monoFontFamily.jetbrains') },
          ]}
          onChange={handlers.onMonoFontFamily}
        />
      </SettingsItem>
      <NumberRow
        t={t}
        labelKey="settings.editorZoom"
        descKey="settings.editorZoomDesc"
        range={ranges.editorZoom}
        value={values.editorZoom}
        onChange={handlers.onEditorZoom}
      />
      <SettingsItem
        label={t('settings.editorMaxWidth')}
        description={t('settings.editorMaxWidthDesc')}
      >
        <SettingsSelect
          label={t('settings.editorMaxWidth')}
          value={values.editorWidthPreset}
          options={editorWidthPresets.map((preset) => ({
            value: preset,
            label: t(`settings.editorWidth.${preset}`),
          }))}
          onChange={handlers.onEditorWidthPreset}
        />
      </SettingsItem>
      <NumberRow
        t={t}
        labelKey="settings.focusMaxWidth"
        descKey="settings.focusMaxWidthDesc"
        range={ranges.focusMaxWidth}
        value={values.focusMaxWidth}
        onChange={handlers.onFocusMaxWidth}
      />
      <ToggleRow
        t={t}
        labelKey="settings.lineNumbers"
        descKey="settings.lineNumbersDesc"
        checked={values.lineNumbers}
        onChange={handlers.onLineNumbers}
      />
      <ToggleRow
        t={t}
        labelKey="settings.wordWrap"
        descKey="settings.wordWrapDesc"
        checked={values.wordWrap}
        onChange={handlers.onWordWrap}
      />
      <NumberRow
        t={t}
        labelKey="settings.tabSize"
        descKey="settings.tabSizeDesc"
        range={ranges.tabSize}
        value={values.tabSize}
        onChange={handlers.onTabSize}
      />
      <ToggleRow
        t={t}
        labelKey="settings.spellCheck"
        descKey="settings.spellCheckDesc"
        checked={values.spellCheck}
        onChange={handlers.onSpellCheck}
      />
      <NumberRow
        t={t}
        labelKey="settings.typewriterPadding"
        descKey="settings.typewriterPaddingDesc"
        range={ranges.typewriterPadding}
        value={values.typewriterPadding}
        onChange={handlers.onTypewriterPadding}
      />
    </>
  );
}

export function AppearancePage({ locale, values, handlers }: PageProps) {
  const t = translator(locale);
  return (
    <>
      <SettingsItem label={t('settings.theme')} description={t('settings.themeDesc')} wraps>
        <ThemePicker locale={locale} value={values.theme} onChange={handlers.onTheme} />
      </SettingsItem>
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
      <ToggleRow
        t={t}
        labelKey="settings.showStatusBar"
        descKey="settings.showStatusBarDesc"
        checked={values.showStatusBar}
        onChange={handlers.onShowStatusBar}
      />
      <CustomCssRow locale={locale} />
    </>
  );
}

export function DocumentPage({ locale, values, handlers }: PageProps) {
  const t = translator(locale);
  const off = !values.newDocumentMetadata;
  return (
    <>
      <p className="settings-page-desc">{t('settings.yamlDesc')}</p>
      <ToggleRow
        t={t}
        labelKey="settings.yamlEnable"
        descKey="settings.yamlEnableDesc"
        checked={values.newDocumentMetadata}
        onChange={handlers.onNewDocumentMetadata}
      />
      <SettingsItem label={t('settings.yamlTitle')}>
        <SettingsText
          label={t('settings.yamlTitle')}
          value={values.metadataTitle}
          disabled={off}
          onChange={handlers.onMetadataTitle}
        />
      </SettingsItem>
      <SettingsItem label={t('settings.yamlAuthor')}>
        <SettingsText
          label={t('settings.yamlAuthor')}
          value={values.metadataAuthor}
          disabled={off}
          onChange={handlers.onMetadataAuthor}
        />
      </SettingsItem>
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
    </>
  );
}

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
