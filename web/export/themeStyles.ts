// The sheets of the eleven Markdown themes for exported pages: each sets the
// page colour for printing, overrides the base sheet's variables and adds
// its own element rules, in a light and a dark form ("night" has one form).
import type { MarkdownThemeId } from '../base/settings';
import { oneLine } from './baseStyles';

/** The two forms of an exported page, and so of each theme's sheet. */
export type PageMode = 'light' | 'dark';

type Variables = Readonly<Record<string, string>>;

interface ThemeSheet {
  /** Page background for printing (the `@page` rule), light and dark. */
  page: readonly [light: string, dark: string];
  /** The theme's `:root` block and element rules for one mode. */
  rules(dark: boolean): string;
}

/** A `:root` block of the given variables (name without "--"), in order; empty without any. */
function root(variables: Variables): string {
  const lines = Object.entries(variables).map(([name, value]) =>
    name === 'color-scheme' ? `color-scheme:${value};` : `--${name}:${value};`,
  );
  return lines.length === 0 ? '' : `:root{\n${lines.join('\n')}\n}\n`;
}

/** The ten colour variables in table order: bg, fg, muted, border, accent, panel, code, inline code bg and fg, radius ("" = not set). */
function colours(values: readonly string[]): Variables {
  const names = [
    'doc-bg',
    'doc-fg',
    'doc-muted',
    'doc-border',
    'doc-accent',
    'doc-panel',
    'doc-code-bg',
    'doc-inline-code-bg',
    'doc-inline-code-fg',
    'doc-radius',
  ];
  return Object.fromEntries(
    names.flatMap((name, index) => (values[index] ? [[name, values[index]]] : [])),
  );
}

/** The eight highlight variables in table order ("" = not set). */
function highlight(values: readonly string[]): Variables {
  const names = ['fg', 'comment', 'keyword', 'string', 'number', 'title', 'builtin', 'operator'];
  return Object.fromEntries(
    names.flatMap((name, index) => (values[index] ? [[`hljs-${name}`, values[index]]] : [])),
  );
}

const headingFonts = {
  pixyll: '"Lato","Helvetica Neue","PingFang SC","Microsoft YaHei",sans-serif',
  github: '"Open Sans","Segoe UI","PingFang SC","Microsoft YaHei",sans-serif',
  newsprint: '"PT Serif","Times New Roman","Songti SC","SimSun",serif',
  whitey: '"Vollkorn",Palatino,Georgia,"Songti SC","SimSun",serif',
  sepia: '"Georgia","Songti SC","Noto Serif SC","SimSun",serif',
  academic: '"STIX Two Text","Cambria","Georgia","Songti SC","SimSun",serif',
};

const evenRows = 'tbody tr:nth-child(2n) td';

// One sheet per theme of the theme list (web/base/settings/markdownThemes.ts):
// a theme added there without its sheet here does not type-check.
const themes: Readonly<Record<MarkdownThemeId, ThemeSheet>> = {
  pixyll: {
    page: ['#ffffff', '#1e2024'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#1e2024',
                  '#dde1e7',
                  '#9aa1ad',
                  '#555c68',
                  '#a6b8e0',
                  '#23262c',
                  '#23262c',
                  '',
                  '',
                  '4px',
                ]
              : [
                  '#ffffff',
                  '#333333',
                  '#7a7a7a',
                  '#d8d8d8',
                  '#463f5c',
                  '#fafafa',
                  '#fafafa',
                  '',
                  '',
                  '4px',
                ],
          ),
          'doc-heading': headingFonts.pixyll,
          ...highlight(
            dark
              ? [
                  '#d5dae2',
                  '#7f8794',
                  '#f08da9',
                  '#9cc4ff',
                  '#78d5f5',
                  '#c792ea',
                  '#ffcb6b',
                  '#89ddff',
                ]
              : [
                  '#333333',
                  '#8c8c8c',
                  '#a71d5d',
                  '#183691',
                  '#0086b3',
                  '#795da3',
                  '#005cc5',
                  '#6e7781',
                ],
          ),
        }) +
        `body{font-family:"Merriweather","PT Serif",Georgia,"Songti SC","SimSun",serif;line-height:1.8;max-width:1060px}
h1{font-size:2.4em;font-weight:800;color:${c('#333333', '#f2f4f7')}}
h2{font-size:1.65em;font-weight:700;color:${c('#333333', '#f2f4f7')}}
a{color:${c('#463f5c', '#a6b8e0')};text-decoration:underline}
:not(pre)>code{background:transparent;color:${c('#7a7a7a', '#a8b1bf')};padding:0 2px;border-radius:0}
pre{background:${c('#fafafa', '#23262c')};border:1px solid ${c('#d8d8d8', '#424854')};border-radius:4px}
blockquote{border-left:5px solid ${c('#7a7a7a', '#7d8594')};background:transparent;font-style:italic;color:${c('#555555', '#adb4c0')}}
th,td{border:none;padding:11px 12px;text-align:left}
thead th{background:transparent;font-family:var(--doc-heading);border-bottom:2px solid ${c('#333333', '#cfd5df')};color:${c('#333333', '#f2f4f7')}}
tbody td{border-top:1px solid ${c('#9a9a9a', '#4d535e')}}
tbody tr:first-child td{border-top:none}
`
      );
    },
  },
  github: {
    page: ['#ffffff', '#0d1117'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#0d1117',
                  '#e6edf3',
                  '#8b949e',
                  '#30363d',
                  '#58a6ff',
                  '#161b22',
                  '#161b22',
                  'rgba(110,118,129,0.35)',
                  '',
                  '6px',
                ]
              : [
                  '#ffffff',
                  '#333333',
                  '#777777',
                  '#dfe2e5',
                  '#4183c4',
                  '#f8f8f8',
                  '#f8f8f8',
                  '#f3f4f4',
                  '',
                  '6px',
                ],
          ),
          'doc-heading': headingFonts.github,
        }) +
        `body{max-width:1040px}
h1,h2{border-bottom:1px solid ${c('#eeeeee', '#30363d')};padding-bottom:0.3em}
blockquote{border-left:4px solid ${c('#dfe2e5', '#30363d')};background:transparent;color:${c('#777777', '#8b949e')}}
:not(pre)>code{border:1px solid ${c('#e7eaed', '#30363d')};border-radius:3px}
thead th{background:${c('#f8f8f8', '#161b22')}}
${evenRows}{background:${c('#f8f8f8', '#131820')}}
`
      );
    },
  },
  newsprint: {
    page: ['#f3f2ee', '#201e1c'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#201e1c',
                  '#e2dcd2',
                  '#a39b8e',
                  '#47423c',
                  '#74b0d9',
                  '#322e2a',
                  '#2d2926',
                  '#35312c',
                  '#ece6dc',
                  '0px',
                ]
              : [
                  '#f3f2ee',
                  '#1f0909',
                  '#656565',
                  '#c5c5c5',
                  '#065588',
                  '#dadada',
                  '#eae7df',
                  '#dadada',
                  '#1f0909',
                  '0px',
                ],
          ),
          'doc-heading': headingFonts.newsprint,
          ...highlight(
            dark
              ? [
                  '#e2dcd2',
                  '#8a8277',
                  '#e0826d',
                  '#90c49b',
                  '#7dbbe6',
                  '#c7a2e0',
                  '#e5b878',
                  '#b3aa9d',
                ]
              : [
                  '#1f0909',
                  '#6e6860',
                  '#8c2d19',
                  '#2c5e3b',
                  '#065588',
                  '#6b3e82',
                  '#8c4a19',
                  '#5a534b',
                ],
          ),
        }) +
        `body{font-family:var(--doc-heading);line-height:1.75;max-width:960px}
h1{font-weight:400;border-bottom:1px solid var(--doc-border);padding-bottom:0.45em}
blockquote{border-left:5px solid ${c('#bababa', '#6e675d')};background:transparent;font-style:italic;color:${c('#656565', '#ada598')}}
th,td{border:none;padding:7px 10px}
thead th{background:${c('#dadada', '#36322d')};color:${c('#1f0909', '#f0eae0')};border-bottom:1px solid ${c('#c5c5c5', '#47423c')}}
${evenRows}{background:${c('#e8e7e7', '#2a2723')}}
:not(pre)>code{background:${c('#dadada', '#35312c')};color:${c('#1f0909', '#ece6dc')};border-radius:0;padding:0.1em 0.35em}
pre{background:${c('#eae7df', '#2d2926')};border:1px solid ${c('#d5d0c4', '#47423c')};border-radius:0}
`
      );
    },
  },
  whitey: {
    page: ['#fefefe', '#1c1d1f'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#1c1d1f',
                  '#dcdfe4',
                  '#9aa0a8',
                  '#3b3f45',
                  '#5cb0e5',
                  '#242629',
                  '#1f2124',
                  '#242629',
                  '',
                  '0px',
                ]
              : [
                  '#fefefe',
                  '#333333',
                  '#777777',
                  '#dddddd',
                  '#2484c1',
                  '#f8f8f8',
                  '#fafafa',
                  '#f4f4f4',
                  '',
                  '0px',
                ],
          ),
          'doc-heading': headingFonts.whitey,
        }) +
        `body{font-family:var(--doc-heading);max-width:960px}
h1,h2,h3{text-align:center;font-weight:400}
h3{font-style:italic}
h2::after{content:"";display:block;width:100px;height:1px;margin:0.4em auto 0;background:${c('#2f2f2f', '#9aa0a8')}}
blockquote{background:transparent;border-left:1px solid ${c('#dddddd', '#4b5058')}}
th,td{border:none;border-top:1px solid ${c('#dddddd', '#353940')}}
thead th{background:transparent;border-top:none;border-bottom:1px solid ${c('#cccccc', '#4a4f57')}}
:not(pre)>code{background:${c('#f4f4f4', '#242629')};border:1px solid ${c('#e4e4e4', '#353940')};border-radius:2px}
pre{background:${c('#fafafa', '#1f2124')};border:1px solid ${c('#dddddd', '#3b3f45')};border-radius:0}
`
      );
    },
  },
  night: {
    page: ['#363b40', '#363b40'],
    rules: () =>
      root({
        'color-scheme': 'dark',
        ...colours([
          '#363b40',
          '#b8bfc6',
          '#9da2a6',
          '#474d54',
          '#e0e0e0',
          '#2f3439',
          '#2d3136',
          'rgba(0,0,0,0.22)',
          '#d6dde4',
          '0px',
        ]),
        'doc-mark': '#d3d40e',
        'doc-mark-fg': '#1a1a1a',
        ...highlight([
          '#d4dadf',
          '#8b949e',
          '#f28b82',
          '#a5d6a7',
          '#81d4fa',
          '#d2a8ff',
          '#ffa657',
          '#9eb0c2',
        ]),
      }) +
      `body{max-width:1040px}
h1,h2,h3,h4,h5,h6,strong{color:#dedede}
h1{font-weight:400}
a{color:#e0e0e0;text-decoration:underline}
blockquote{background:transparent;border-left:2px solid #474d54;color:#9da2a6}
thead th{background:#2f3439;color:#dedede}
:not(pre)>code{background:rgba(0,0,0,0.22);color:#d6dde4;border-radius:2px}
pre{background:#2d3136;border:1px solid #474d54;border-radius:0}
`,
  },
  lapis: {
    page: ['#ffffff', '#191e26'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#191e26',
                  '#d9e1ec',
                  '#8f9eb3',
                  '#313b4c',
                  '#7aa2f7',
                  '#212834',
                  '#1f2631',
                  '#252e3d',
                  '#9ec0f5',
                  '6px',
                ]
              : [
                  '#ffffff',
                  '#2b323b',
                  '#647182',
                  '#dce4ef',
                  '#4870ac',
                  '#f3f6fa',
                  '#f6f8fb',
                  '#eef3f9',
                  '#315485',
                  '6px',
                ],
          ),
          ...highlight(
            dark
              ? ['', '#6e7d94', '#82aaff', '#80cbc4', '#f7b872', '', '', '']
              : ['', '#8592a6', '#3b5998', '#2d7a64', '#b45309', '', '', ''],
          ),
        }) +
        `body{max-width:1040px}
h1,h2,h3{color:${c('#36598a', '#7ea8e6')}}
h1::after{content:"";display:block;width:60px;height:3px;margin-top:0.3em;border-radius:2px;background:var(--doc-accent)}
h2{border-left:4px solid var(--doc-accent);padding-left:10px}
blockquote{background:${c('#f4f7fb', '#1e2531')};border-left:4px solid ${c('#4870ac', '#6a93d4')};color:${c('#516075', '#a2b1c6')}}
thead th{background:${c('#eef3f9', '#222a37')};color:${c('#36598a', '#7ea8e6')}}
${evenRows}{background:${c('#f8fafd', '#1e2430')}}
`
      );
    },
  },
  sepia: {
    page: ['#faf6ee', '#221e1a'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#221e1a',
                  '#e5dcd0',
                  '#a69989',
                  '#403830',
                  '#d9915b',
                  '#2b2621',
                  '#29241f',
                  '#302a24',
                  '#eab282',
                  '4px',
                ]
              : [
                  '#faf6ee',
                  '#3a3026',
                  '#7c6d5c',
                  '#dfd5c3',
                  '#a84b31',
                  '#f1eadc',
                  '#f2ebdd',
                  '#efe7d8',
                  '#7e3622',
                  '4px',
                ],
          ),
          'doc-heading': headingFonts.sepia,
          ...highlight(
            dark
              ? ['', '#8a7e70', '#e68c6c', '#9cc48a', '#e0b065', '', '', '']
              : ['', '#8f806e', '#a84b31', '#4d7041', '#9c6615', '', '', ''],
          ),
        }) +
        `body{font-family:var(--doc-heading);line-height:1.85;max-width:960px}
h1{border-bottom:1px solid ${c('#dfd5c3', '#403830')};padding-bottom:0.35em;color:${c('#2b2118', '#f4ece0')}}
blockquote{background:transparent;border-left:3.5px solid ${c('#c28b5a', '#b87c4b')};font-style:italic;color:${c('#665848', '#bdb0a0')}}
th,td{border:none;border-bottom:1px solid ${c('#dfd5c3', '#403830')}}
thead th{background:${c('#f1eadc', '#2b2621')};border-top:1.5px solid ${c('#c28b5a', '#b87c4b')};border-bottom:1.5px solid ${c('#c28b5a', '#b87c4b')}}
`
      );
    },
  },
  nord: {
    page: ['#f6f8fb', '#2e3440'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#2e3440',
                  '#eceff4',
                  '#9aa7bd',
                  '#434c5e',
                  '#88c0d0',
                  '#3b4252',
                  '#272c36',
                  '#3b4252',
                  '#8fbcbb',
                  '6px',
                ]
              : [
                  '#f6f8fb',
                  '#2e3440',
                  '#616e88',
                  '#d8dee9',
                  '#5e81ac',
                  '#eceff4',
                  '#eceff4',
                  '#e5e9f0',
                  '#434c5e',
                  '6px',
                ],
          ),
          ...highlight(
            dark
              ? ['', '#6c7a96', '#81a1c1', '#a3be8c', '#b48ead', '', '', '']
              : ['', '#7b88a1', '#5e81ac', '#6c8e68', '#b48ead', '', '', ''],
          ),
        }) +
        `body{max-width:1040px}
${dark ? 'h1,h2,h3{color:#88c0d0}\n' : ''}blockquote{background:${c('#edf1f7', '#353c4a')};border-left:3.5px solid #81a1c1;color:${c('#4c566a', '#c2cad8')}}
thead th{background:${c('#e5e9f0', '#3b4252')};color:${c('#2e3440', '#88c0d0')}}
${evenRows}{background:${c('#f3f6fa', '#333a47')}}
`
      );
    },
  },
  academic: {
    page: ['#ffffff', '#1a1b1d'],
    rules: (dark) => {
      const c = (light: string, night: string) => (dark ? night : light);
      return (
        root({
          ...colours(
            dark
              ? [
                  '#1a1b1d',
                  '#e2e2df',
                  '#9e9e99',
                  '#3a3b40',
                  '#7aa7dc',
                  '#232427',
                  '#222326',
                  '#27282c',
                  '',
                  '0px',
                ]
              : [
                  '#ffffff',
                  '#1a1a1a',
                  '#595959',
                  '#d9d9d5',
                  '#1d4e89',
                  '#f7f7f5',
                  '#f8f8f6',
                  '#f2f2ef',
                  '',
                  '0px',
                ],
          ),
          'doc-heading': headingFonts.academic,
        }) +
        `body{font-family:var(--doc-heading);line-height:1.85;max-width:960px}
h1{text-align:center;border-bottom:1px solid var(--doc-border);padding-bottom:0.35em;color:${c('#111111', '#f4f4f0')}}
blockquote{background:transparent;border-left:2.5px solid ${c('#333333', '#9a9a95')};font-style:italic;color:${c('#444444', '#b5b5b0')}}
table{border-top:2px solid ${c('#111111', '#f4f4f0')};border-bottom:2px solid ${c('#111111', '#f4f4f0')}}
th,td{border:none;padding:8px 14px}
th{background:transparent;border-bottom:1px solid ${c('#111111', '#f4f4f0')}}
`
      );
    },
  },
  vue: {
    page: ['#fcfcfd', '#181a1f'],
    rules: (dark) =>
      root(
        colours(
          dark
            ? ['', '', '', '#3a3a3a', '#42d392', '#242424', '#242424', '', '', '4px']
            : ['', '', '', '#e2e2e3', '#42b883', '#f3f5f7', '#f3f5f7', '', '', '4px'],
        ),
      ),
  },
  minimal: {
    page: ['#fcfcfd', '#181a1f'],
    rules: (dark) =>
      root(
        colours(
          dark
            ? ['', '', '', '#343939', '#9aacaa', '#242727', '#242727', '', '', '2px']
            : ['', '', '', '#e0e5e4', '#647a76', '#f5f7f7', '#f5f7f7', '', '', '2px'],
        ),
      ),
  },
};

const defaultPage: readonly [string, string] = ['#fcfcfd', '#181a1f'];

function sheetOf(theme: string): ThemeSheet | undefined {
  return Object.hasOwn(themes, theme) ? themes[theme as MarkdownThemeId] : undefined;
}

/** The printed page's colour for a theme and page mode; the base colours for an unknown theme. */
export function exportPageBackground(theme: string, mode: PageMode): string {
  const [light, dark] = sheetOf(theme)?.page ?? defaultPage;
  return mode === 'dark' ? dark : light;
}

/**
 * A theme's sheet for exported pages: an `@page` rule with the printed
 * page's colour, then the theme's variables and element rules ("night" is
 * the same in both modes). An unknown theme gets the `@page` rule alone.
 */
export function exportThemeCss(theme: string, mode: PageMode): string {
  const page = `@page{background:${exportPageBackground(theme, mode)}}`;
  return oneLine(page + (sheetOf(theme)?.rules(mode === 'dark') ?? ''));
}
