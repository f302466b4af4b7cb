// The appearance page's two pickers: the colour theme as three miniature
// windows (light, dark, and the system's current choice), and the Markdown
// themes in their groups, each card with a light and a dark sample.
import { translate, type Locale } from '../base/messages';
import { colorThemes, resolveColorTheme, type ColorTheme } from './colorTheme';
import {
  markdownThemeGroupKey,
  markdownThemeGroups,
  markdownThemes,
  type MarkdownThemeId,
} from '../base/settings';

export interface ThemePickerProps {
  locale: Locale;
  value: ColorTheme;
  onChange(theme: ColorTheme): void;
}

export function ThemePicker({ locale, value, onChange }: ThemePickerProps) {
  const t = (key: string) => translate(locale, key);
  return (
    <div className="theme-picker">
      {colorThemes.map((theme) => {
        const selected = theme === value;
        return (
          <button
            key={theme}
            type="button"
            className={selected ? 'theme-picker-card selected' : 'theme-picker-card'}
            aria-pressed={selected}
            onClick={() => onChange(theme)}
          >
            <div
              className="theme-preview-mock"
              data-theme={resolveColorTheme(theme)}
              aria-hidden="true"
            >
              <div className="theme-preview-sidebar" />
              <div className="theme-preview-main">
                <div className="theme-preview-bar" />
                <div className="theme-preview-editor">
                  <div className="theme-preview-h">{t('themePreview.heading')}</div>
                  <div className="theme-preview-p">{t('themePreview.body')}</div>
                  <div className="theme-preview-code">code</div>
                </div>
              </div>
            </div>
            <span className="theme-picker-label">{t(`settings.theme.${theme}`)}</span>
          </button>
        );
      })}
    </div>
  );
}

function MarkdownThemePreview({ id }: { id: MarkdownThemeId }) {
  return (
    <div className="md-theme-preview" aria-hidden="true">
      {(['light', 'dark'] as const).map((mode) => (
        <div
          key={mode}
          className="md-theme-preview-pane"
          data-md-preview={id}
          data-preview-mode={mode}
        >
          <div className="md-theme-preview-title">Aa</div>
          <div className="md-theme-preview-line md-theme-preview-line-long" />
          <div className="md-theme-preview-quote" />
          <div className="md-theme-preview-table">
            <span />
            <span />
            <span />
            <span />
          </div>
          <div className="md-theme-preview-code">const note = true</div>
        </div>
      ))}
    </div>
  );
}

export interface MarkdownThemePickerProps {
  locale: Locale;
  value: MarkdownThemeId;
  onChange(id: MarkdownThemeId): void;
}

export function MarkdownThemePicker({ locale, value, onChange }: MarkdownThemePickerProps) {
  const t = (key: string) => translate(locale, key);
  return (
    <div className="markdown-theme-groups">
      {markdownThemeGroups.map((group) => (
        <div key={group} className="markdown-theme-group">
          <div className="markdown-theme-group-title">{t(markdownThemeGroupKey(group))}</div>
          <div className="theme-picker markdown-theme-picker">
            {markdownThemes
              .filter((theme) => theme.group === group)
              .map((theme) => {
                const selected = theme.id === value;
                return (
                  <button
                    key={theme.id}
                    type="button"
                    className={selected ? 'theme-picker-card selected' : 'theme-picker-card'}
                    aria-pressed={selected}
                    onClick={() => onChange(theme.id)}
                  >
                    <MarkdownThemePreview id={theme.id} />
                    <div className="theme-picker-meta">
                      <span className="theme-picker-label">{t(theme.nameKey)}</span>
                      <span className="theme-picker-sub">{t(theme.descKey)}</span>
                    </div>
                  </button>
                );
              })}
          </div>
        </div>
      ))}
    </div>
  );
}
