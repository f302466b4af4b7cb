// KaTeX's own stylesheet as one text, for the places that need it as text
// rather than as a style sheet of this page: the exported page embeds it (with
// its fonts inlined), and the editor and the viewer add it where they typeset.
// Its font faces name the program's own copies of the KaTeX fonts (WOFF2,
// WOFF and TrueType) by URLs relative to the page.
import katexCss from 'katex/dist/katex.min.css?inline';

/** Without the file's closing line feed: the exported page keeps it on one line. */
export const katexStylesheet: string = katexCss.trim();
