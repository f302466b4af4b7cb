// The stylesheet every exported page carries: variables with light values,
// the element rules that use them, and the print rules; then the dark
// overrides for a dark page. Themes (themeStyles.ts) override the variables
// and add rules of their own after these. Written a rule a line here; the
// page carries each sheet on one line (its style line is one line of the
// page), so line feeds are taken out.

const systemSans = '-apple-system, "Segoe UI", system-ui, sans-serif';

/** The light value of every variable; the rules below read only these. */
const rootVariables = `:root{
--doc-bg:#fcfcfd;
--doc-fg:#24272d;
--doc-muted:#68707c;
--doc-border:#dfe3e8;
--doc-accent:#3268c8;
--doc-panel:#f3f5f8;
--doc-code-bg:var(--doc-panel);
--doc-inline-code-bg:var(--doc-panel);
--doc-inline-code-fg:inherit;
--doc-mark:#fff0a8;
--doc-mark-fg:inherit;
--doc-radius:8px;
--doc-heading:${systemSans};
--hljs-fg:#24292f;
--hljs-comment:#6e7781;
--hljs-keyword:#cf222e;
--hljs-string:#0a3069;
--hljs-number:#0550ae;
--hljs-title:#8250df;
--hljs-builtin:#953800;
--hljs-operator:#57606a;
}
`;

const elementRules = `*,*::before,*::after{box-sizing:border-box;-webkit-print-color-adjust:exact !important;print-color-adjust:exact !important}
html{background:var(--doc-bg);color:var(--doc-fg)}
body{background:var(--doc-bg);color:var(--doc-fg);font-family:${systemSans};line-height:1.78;max-width:960px;margin:2rem auto;padding:0 2rem}
h1,h2,h3,h4,h5,h6{color:var(--doc-fg);font-family:var(--doc-heading);letter-spacing:-0.015em;line-height:1.3}
hr{border:0;border-top:1px solid var(--doc-border);margin:1.6em 0}
img{max-width:100%;height:auto;border:1px solid var(--doc-border);border-radius:var(--doc-radius)}
table{border-collapse:collapse;width:100%;margin:1.1em 0}
th,td{border:1px solid var(--doc-border);padding:8px 12px;text-align:left;vertical-align:top;overflow-wrap:break-word}
th[align="center"],td[align="center"]{text-align:center}
th[align="right"],td[align="right"]{text-align:right}
th{background:var(--doc-panel);font-weight:600}
td code,th code{overflow-wrap:anywhere}
blockquote{border-left:3.5px solid var(--doc-accent);margin:1em 0;padding:.55em 1em;color:var(--doc-muted);background:color-mix(in srgb, var(--doc-accent) 5%, transparent)}
blockquote>:first-child{margin-top:0}
blockquote>:last-child{margin-bottom:0}
pre{background:var(--doc-code-bg, var(--doc-panel));color:var(--hljs-fg);border:1px solid var(--doc-border);padding:0.95em 1.15em;border-radius:var(--doc-radius);overflow-x:auto;line-height:1.6}
pre code,pre code.hljs{background:transparent;border:0;padding:0;color:inherit}
.hljs-comment,.hljs-quote{color:var(--hljs-comment);font-style:italic}
.hljs-keyword,.hljs-selector-tag,.hljs-doctag,.hljs-deletion{color:var(--hljs-keyword)}
.hljs-string,.hljs-regexp,.hljs-addition{color:var(--hljs-string)}
.hljs-number,.hljs-literal,.hljs-symbol,.hljs-attr,.hljs-attribute,.hljs-property,.hljs-params{color:var(--hljs-number)}
.hljs-title,.hljs-function,.hljs-section,.hljs-name,.hljs-tag,.hljs-meta{color:var(--hljs-title)}
.hljs-type,.hljs-built_in,.hljs-variable,.hljs-template-variable{color:var(--hljs-builtin)}
.hljs-operator{color:var(--hljs-operator)}
code{font-family:ui-monospace, SFMono-Regular, Menlo, Consolas, monospace;font-size:0.9em}
:not(pre)>code{background:var(--doc-inline-code-bg, var(--doc-panel));color:var(--doc-inline-code-fg, inherit);border-radius:4px;padding:.14em .4em;overflow-wrap:anywhere}
a{color:var(--doc-accent)}
mark{background:var(--doc-mark);color:var(--doc-mark-fg, inherit);padding:0 3px;border-radius:2px}
.mermaid{text-align:center;margin:1em 0}
.mermaid svg{max-width:100%;height:auto}
.footnotes{font-size:0.9em;color:var(--doc-muted);border-top:1px solid var(--doc-border);margin-top:2em;padding-top:1em}
.contains-task-list{list-style:none;padding-left:1.4em}
.task-list-item>input[type="checkbox"]{margin:0 .45em 0 -1.35em;accent-color:var(--doc-accent)}
@page{size:auto;margin:14mm 15mm}
`;

const printRules = `@media print{
html,body{background:var(--doc-bg);margin:0;padding:0;max-width:none}
body{font-size:13.5px}
pre{white-space:pre-wrap;word-wrap:break-word;overflow-wrap:anywhere;overflow-x:visible}
h1,h2,h3,h4,h5,h6{break-after:avoid;page-break-after:avoid}
blockquote,tr,img,pre,.katex-display,.mermaid{break-inside:avoid;page-break-inside:avoid}
thead{display:table-header-group}
table{font-size:0.92em}
}
`;

/** A sheet without its line feeds. */
export function oneLine(css: string): string {
  return css.replace(/\n/g, '');
}

/** The base sheet: light variables, element rules, page and print rules. */
export const exportBaseCss = oneLine(rootVariables + elementRules + printRules);

/**
 * The dark overrides, placed after the base sheet on a dark page. Printed,
 * a dark page keeps the sheet's margins like a light one; the theme's
 * `@page` background fills them (the PDF export colours each sheet to its
 * edge), so no paper white frames the page.
 */
export const exportDarkCss = oneLine(
  `:root{
color-scheme:dark;
--doc-bg:#181a1f;
--doc-fg:#e6e9ee;
--doc-muted:#aab1bc;
--doc-border:#3b414a;
--doc-accent:#78a9ff;
--doc-panel:#22252b;
--doc-code-bg:#22252b;
--doc-inline-code-bg:#272b33;
--doc-inline-code-fg:#e6e9ee;
--doc-mark:#554b20;
--doc-mark-fg:#f8f5e6;
--hljs-fg:#e6edf3;
--hljs-comment:#8b949e;
--hljs-keyword:#ff7b72;
--hljs-string:#a5d6ff;
--hljs-number:#79c0ff;
--hljs-title:#d2a8ff;
--hljs-builtin:#ffa657;
--hljs-operator:#c9d1d9;
}
`,
);
