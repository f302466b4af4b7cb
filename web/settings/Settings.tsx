// The settings dialog: an overlay with a search field, the categories the
// search leaves and the page of the selected one. Every control takes
// effect and is stored at once through the App's handlers; closing only
// unmounts the dialog (its search and selected page are not kept). The AI
// page is the one the App registered (web/base/ui/settingsPages.ts). The
// App loads this module the first time the dialog opens.
import { Search, X } from 'lucide-react';
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type ComponentType } from 'react';
import { translate } from '../base/messages';
import {
  registeredSettingsPage,
  useFocusReturn,
  useOpenDialog,
  type SettingsPageRegistration,
} from '../base/ui';
import { shortcutRecorderAttribute, type ShortcutAction } from '../base';
import {
  categoryLabelKey,
  visibleCategories,
  type SettingsCategoryId,
  type SettingsHandlers,
  type SettingsValues,
} from './settingsModel';
import {
  AboutPage,
  AppearancePage,
  DocumentPage,
  EditorPage,
  GeneralPage,
  SettingsPage,
  WorkspacePage,
  type PageProps,
} from './SettingsPages';
import { ShortcutsPage } from './ShortcutsPage';

export interface SettingsProps {
  initialCategory?: SettingsCategoryId;
  onClose(): void;
  values: SettingsValues;
  handlers: SettingsHandlers;
}

const pages: Record<Exclude<SettingsCategoryId, 'shortcuts' | 'ai'>, ComponentType<PageProps>> = {
  general: GeneralPage,
  workspace: WorkspacePage,
  editor: EditorPage,
  appearance: AppearancePage,
  document: DocumentPage,
  about: AboutPage,
};

/** The page of a category nothing has registered: empty. */
const noPage: SettingsPageRegistration<unknown> = { usePage: () => null };

function insideRecorder(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(`[${shortcutRecorderAttribute}]`) !== null;
}

export function Settings({
  initialCategory = 'general',
  onClose,
  values,
  handlers,
}: SettingsProps) {
  const { locale } = values;
  const t = (key: string) => translate(locale, key);
  const [selected, setSelected] = useState<SettingsCategoryId>(initialCategory);
  const [search, setSearch] = useState('');
  const [recording, setRecording] = useState<ShortcutAction | null>(null);
  const [shortcutError, setShortcutError] = useState<string | null>(null);
  const searchField = useRef<HTMLInputElement>(null);
  useOpenDialog(true, 'settings');
  useFocusReturn(true);
  // The AI page, as the App registered it, is fixed for the dialog's life;
  // its state lives while the dialog is open, so a typed key, the key check
  // and the test's status survive a visit to another category.
  const [aiPage] = useState(() => registeredSettingsPage('ai') ?? noPage);
  const aiContent = aiPage.usePage({
    locale,
    value: values.aiConfig,
    onValue: handlers.onAiConfig,
  });

  useEffect(() => searchField.current?.focus(), []);

  // Escape anywhere but on a recorder (which handles its own keys) ends a
  // recording, or closes the dialog when none runs; listened for from the
  // commit that shows the dialog, as it counts as open from then.
  const latest = useRef({ recording, onClose });
  latest.current = { recording, onClose };
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || insideRecorder(event.target)) return;
      event.preventDefault();
      if (latest.current.recording !== null) {
        setRecording(null);
        setShortcutError(null);
      } else {
        latest.current.onClose();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const categories = useMemo(() => visibleCategories(locale, search), [locale, search]);
  const shown = categories.includes(selected) ? selected : (categories[0] ?? null);

  let page = null;
  if (shown === 'shortcuts') {
    page = (
      <ShortcutsPage
        locale={locale}
        shortcutMap={values.shortcutMap}
        recording={recording}
        error={shortcutError}
        onRecording={setRecording}
        onError={setShortcutError}
        onShortcutMap={handlers.onShortcutMap}
        onResetShortcuts={handlers.onResetShortcuts}
      />
    );
  } else if (shown === 'ai') {
    page = aiContent;
  } else if (shown !== null) {
    const Page = pages[shown];
    page = <Page locale={locale} values={values} handlers={handlers} />;
  }

  return (
    <div
      className="settings-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        className="settings-panel"
        role="dialog"
        aria-modal="true"
        aria-label={t('settings.title')}
      >
        <div className="settings-toolbar">
          <div className="settings-search-wrap">
            <Search className="settings-search-icon" size={14} aria-hidden="true" />
            <input
              ref={searchField}
              type="search"
              className="settings-search"
              placeholder={t('settings.search')}
              aria-label={t('settings.search')}
              value={search}
              spellCheck={false}
              onChange={(event) => setSearch(event.target.value)}
            />
          </div>
          <button
            type="button"
            className="settings-close"
            aria-label={t('dialog.close')}
            title={t('dialog.close')}
            onClick={onClose}
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="settings-layout">
          <nav className="settings-nav">
            {categories.map((category) => (
              <button
                key={category}
                type="button"
                className={category === shown ? 'settings-nav-item active' : 'settings-nav-item'}
                aria-current={category === shown ? 'page' : undefined}
                onClick={() => setSelected(category)}
              >
                {t(categoryLabelKey(category))}
              </button>
            ))}
          </nav>
          <div className="settings-content">
            {shown === null ? (
              <div className="settings-empty">{t('settings.noResults')}</div>
            ) : (
              <SettingsPage key={shown} title={t(`settings.section.${shown}`)}>
                {page}
              </SettingsPage>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
