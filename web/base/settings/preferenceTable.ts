// The one table of the editor and workspace preferences. Each row gives a
// preference's stored form (switch, ranged number, choice or text), its
// default, the editor's CSS variables it feeds, how the App holds it, and
// where the settings dialog shows it with which label texts. The accessors,
// the names, the CSS variables, the dialog's rows and handlers and the App's
// write-back all derive from here, so a new preference is one row (plus its
// label texts in the messages when it is shown).
//
// Rows stand in the order the legacy migration copies them; the stored
// keys are "parvex." + the row's name (kept in the settings file under
// "preferences.").

/** The dialog categories that show preferences. */
export type PreferencePage = 'general' | 'workspace' | 'editor' | 'appearance' | 'document';

/**
 * Who holds a preference while the window runs:
 * - "writeBack": the App's state, stored normalised after the first render
 *   and after every change;
 * - "onChange": the App's state, stored only when the dialog changes it;
 * - "outside": held elsewhere in the App (or not at all); the settings
 *   dialog's hook names where its value comes from.
 */
export type PreferenceHolding = 'writeBack' | 'onChange' | 'outside';

/**
 * Reads another preference's value, for CSS variables that join two of them.
 * Untyped by name (a typed one would make the table refer to itself); the
 * variables' test reads every variable.
 */
export type PreferenceReader = (name: string) => unknown;

interface RowBase<T> {
  readonly default: T;
  readonly holding: PreferenceHolding;
  /**
   * The editor's custom properties on the root element; null removes one.
   * (A method, so that a row of a narrower choice still counts as a row.)
   */
  css?(value: T, read: PreferenceReader): Record<string, string | null>;
  /** Where the dialog shows it, with its label and description texts. */
  readonly page?: PreferencePage;
  readonly labelKey?: string;
  readonly descKey?: string;
}

export interface SwitchRow extends RowBase<boolean> {
  readonly type: 'switch';
}

export interface NumberRow extends RowBase<number> {
  readonly type: 'number';
  readonly min: number;
  readonly max: number;
  readonly step: number;
  /** Clamped into [min, max] when written; others are stored as given. */
  readonly clampOnWrite?: boolean;
}

export interface ChoiceRow<T extends string> extends RowBase<T> {
  readonly type: 'choice';
  readonly choices: readonly T[];
  /** The dialog's option labels: this prefix + the choice. */
  readonly optionKeyPrefix?: string;
}

export interface TextRow extends RowBase<string> {
  readonly type: 'text';
  /** The switch preference that must be on for the dialog's field to be editable. */
  readonly enabledBy?: string;
}

export type PreferenceRow = SwitchRow | NumberRow | ChoiceRow<string> | TextRow;

/** Where the dialog shows a preference: its page and label texts. */
interface Placement<P extends PreferencePage = PreferencePage> {
  readonly page: P;
  readonly labelKey: string;
  readonly descKey?: string;
}
type RowFields<T> = Omit<RowBase<T>, keyof Placement>;
type Held<H extends PreferenceHolding> = { readonly holding: H };

// Each maker keeps the placement's literal page in the row's type, so that
// the pages' row lists can be checked against the table.
const switchRow = <const H extends PreferenceHolding, const P extends Placement | object = object>(
  fields: RowFields<boolean> & { holding: H },
  place: P = {} as P,
) => ({ type: 'switch', ...fields, ...place }) as SwitchRow & Held<H> & P;

const numberRow = <const H extends PreferenceHolding, const P extends Placement | object = object>(
  fields: RowFields<number> & {
    holding: H;
    min: number;
    max: number;
    step: number;
    clampOnWrite?: boolean;
  },
  place: P = {} as P,
) => ({ type: 'number', ...fields, ...place }) as NumberRow & Held<H> & P;

const choiceRow = <
  const T extends string,
  const H extends PreferenceHolding,
  const P extends Placement | object = object,
>(
  choices: readonly T[],
  fields: RowFields<NoInfer<T>> & { holding: H; optionKeyPrefix?: string },
  place: P = {} as P,
) => ({ type: 'choice', choices, ...fields, ...place }) as ChoiceRow<T> & Held<H> & P;

const textRow = <const H extends PreferenceHolding, const P extends Placement | object = object>(
  fields: RowFields<string> & { holding: H; enabledBy?: string },
  place: P = {} as P,
) => ({ type: 'text', ...fields, ...place }) as TextRow & Held<H> & P;

/** The usual placement: "settings." + name as label, + "Desc" as description. */
const shown = <P extends PreferencePage>(page: P, name: string, described = true) => ({
  page,
  labelKey: `settings.${name}`,
  ...(described ? { descKey: `settings.${name}Desc` } : {}),
});

/** Fixed sidebar geometry in px; narrower than the threshold hides the sidebar. */
export const SIDEBAR_MIN_WIDTH = 180;
export const SIDEBAR_MAX_WIDTH = 520;
export const SIDEBAR_DEFAULT_WIDTH = 248;
export const SIDEBAR_COLLAPSE_THRESHOLD = 140;

export const bodyFontStacks = {
  system: 'system-ui, -apple-system, Segoe UI, Microsoft YaHei, PingFang SC, sans-serif',
  serif: 'Georgia, Cambria, Times New Roman, serif',
} as const;

export const monoFontStacks = {
  jetbrains: 'JetBrains Mono, ui-monospace, Consolas, monospace',
  system: 'ui-monospace, Cascadia Code, Consolas, monospace',
} as const;

export const editorMaxWidths = {
  compact: '46rem',
  standard: '64rem',
  wide: '80rem',
  full: '95vw',
} as const;

const keysOf = <T extends string>(record: Readonly<Record<T, string>>) =>
  Object.keys(record) as T[];

export const preferenceTable = {
  fontSize: numberRow(
    {
      min: 12,
      max: 28,
      default: 15,
      step: 1,
      holding: 'writeBack',
      css: (size) => ({ '--editor-font-size': `${size}px` }),
    },
    shown('editor', 'fontSize'),
  ),
  lineHeight: numberRow(
    {
      min: 1.4,
      max: 2.4,
      default: 1.75,
      step: 0.05,
      holding: 'writeBack',
      css: (height) => ({ '--editor-line-height': String(height) }),
    },
    shown('editor', 'lineHeight'),
  ),
  editorWidthPreset: choiceRow(
    keysOf(editorMaxWidths),
    {
      default: 'full',
      holding: 'writeBack',
      css: (preset) => ({ '--editor-max-width': editorMaxWidths[preset] }),
      optionKeyPrefix: 'settings.editorWidth.',
    },
    shown('editor', 'editorMaxWidth'),
  ),
  focusMaxWidth: numberRow(
    {
      min: 28,
      max: 60,
      default: 40,
      step: 1,
      holding: 'writeBack',
      css: (width) => ({ '--editor-focus-max-width': `${width}rem` }),
    },
    shown('editor', 'focusMaxWidth'),
  ),
  defaultEditorMode: choiceRow(
    ['preview', 'source'],
    { default: 'preview', holding: 'onChange', optionKeyPrefix: 'settings.mode.' },
    shown('editor', 'defaultMode'),
  ),
  lineNumbers: switchRow({ default: false, holding: 'writeBack' }, shown('editor', 'lineNumbers')),
  wordWrap: switchRow({ default: true, holding: 'writeBack' }, shown('editor', 'wordWrap')),
  tabSize: numberRow(
    { min: 2, max: 8, default: 2, step: 1, holding: 'writeBack' },
    shown('editor', 'tabSize'),
  ),
  spellCheck: switchRow({ default: false, holding: 'writeBack' }, shown('editor', 'spellCheck')),
  restoreLastFolder: switchRow(
    { default: true, holding: 'writeBack' },
    shown('general', 'restoreLastFolder'),
  ),
  restoreLastFile: switchRow(
    { default: true, holding: 'writeBack' },
    shown('general', 'restoreLastFile'),
  ),
  fontFamily: choiceRow(
    keysOf(bodyFontStacks),
    {
      default: 'system',
      holding: 'writeBack',
      css: (family) => ({
        '--editor-font-family': bodyFontStacks[family],
        '--editor-custom-font': family === 'system' ? null : bodyFontStacks[family],
      }),
      optionKeyPrefix: 'settings.fontFamily.',
    },
    shown('editor', 'fontFamily', false),
  ),
  monoFontFamily: choiceRow(
    ['system', 'jetbrains'],
    {
      default: 'system',
      holding: 'writeBack',
      css: (family) => ({ '--editor-mono-font': monoFontStacks[family] }),
      optionKeyPrefix: 'settings.monoFontFamily.',
    },
    shown('editor', 'monoFontFamily', false),
  ),
  editorZoom: numberRow(
    {
      min: 80,
      max: 150,
      default: 100,
      step: 10,
      holding: 'writeBack',
      css: (zoom, read) => ({
        '--editor-zoom': String(zoom / 100),
        '--editor-render-font-size': `${(Number(read('fontSize')) * zoom) / 100}px`,
      }),
    },
    shown('editor', 'editorZoom'),
  ),
  sidebarVisible: switchRow(
    { default: true, holding: 'outside' },
    shown('workspace', 'sidebarVisible'),
  ),
  sidebarWidth: numberRow({
    min: SIDEBAR_MIN_WIDTH,
    max: SIDEBAR_MAX_WIDTH,
    default: SIDEBAR_DEFAULT_WIDTH,
    step: 1,
    clampOnWrite: true,
    holding: 'writeBack',
  }),
  defaultSidebarTab: choiceRow(
    ['files', 'outline', 'recent'],
    { default: 'files', holding: 'onChange', optionKeyPrefix: 'settings.sidebarTab.' },
    shown('workspace', 'defaultSidebarTab'),
  ),
  confirmDiscard: switchRow(
    { default: true, holding: 'writeBack' },
    shown('general', 'confirmDiscard'),
  ),
  confirmDelete: switchRow(
    { default: true, holding: 'writeBack' },
    shown('general', 'confirmDelete'),
  ),
  recentFilesLimit: numberRow(
    { min: 5, max: 30, default: 12, step: 1, holding: 'writeBack' },
    shown('general', 'recentFilesLimit'),
  ),
  showStatusBar: switchRow(
    { default: true, holding: 'writeBack' },
    shown('appearance', 'showStatusBar'),
  ),
  typewriterPadding: numberRow(
    {
      min: 20,
      max: 50,
      default: 40,
      step: 1,
      holding: 'writeBack',
      css: (padding) => ({ '--typewriter-padding': `${padding}vh` }),
    },
    shown('editor', 'typewriterPadding'),
  ),
  // Shown as a choice between opening for preview (on) and for editing (off).
  externalOpenReadOnly: switchRow(
    { default: true, holding: 'writeBack' },
    shown('general', 'externalOpenMode'),
  ),
  autoAddDocumentFolder: switchRow(
    { default: false, holding: 'onChange' },
    shown('general', 'autoAddDocumentFolder'),
  ),
  newDocumentMetadata: switchRow(
    { default: false, holding: 'onChange' },
    { page: 'document', labelKey: 'settings.yamlEnable', descKey: 'settings.yamlEnableDesc' },
  ),
  metadataTitle: textRow(
    { default: 'title', holding: 'onChange', enabledBy: 'newDocumentMetadata' },
    { page: 'document', labelKey: 'settings.yamlTitle' },
  ),
  metadataAuthor: textRow(
    { default: 'author', holding: 'onChange', enabledBy: 'newDocumentMetadata' },
    { page: 'document', labelKey: 'settings.yamlAuthor' },
  ),
} satisfies Record<string, PreferenceRow>;

export type PreferenceTable = typeof preferenceTable;
export type PreferenceName = keyof PreferenceTable;

/** A preference's value type, from its row. */
export type PreferenceValue<N extends PreferenceName> = PreferenceTable[N]['default'];

/** All preferences' values. */
export type PreferenceValues = { [N in PreferenceName]: PreferenceValue<N> };

/** The names of the preferences whose row has the given field value. */
export type PreferencesWhere<Field extends string, Value> = {
  [N in PreferenceName]: PreferenceTable[N] extends Record<Field, Value> ? N : never;
}[PreferenceName];

/** The preferences the settings dialog shows, and those shown on one page. */
export type ShownPreferenceName = PreferencesWhere<'page', PreferencePage>;
export type PreferenceOnPage<P extends PreferencePage> = PreferencesWhere<'page', P>;

/** The names in table order. */
export const preferenceNames = Object.keys(preferenceTable) as PreferenceName[];

/** The row of a preference, seen through the row union (for code that walks the table). */
export function preferenceRow(name: PreferenceName): PreferenceRow {
  return preferenceTable[name];
}
