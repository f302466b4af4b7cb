// The exported page: one self-contained HTML text that loads nothing from
// outside and runs no script. Styles are inline, fonts data URLs, images
// embedded, diagrams inline SVG.
import { exportBaseCss, exportDarkCss } from './baseStyles';
import { escapeHtml } from './entities';
import { exportThemeCss, type PageMode } from './themeStyles';

export type { PageMode };

/** The page's own policy: images from itself, data and the web; inline styles; data fonts; nothing else. */
export const exportContentSecurityPolicy =
  "default-src 'none'; img-src 'self' data: https: http:; style-src 'unsafe-inline'; font-src data:;";

export interface ExportPageParts extends ExportPageFrame {
  /** The body HTML, placed as it is. */
  body: string;
}

/** What the page holds around its body. */
export interface ExportPageFrame {
  mode: PageMode;
  /** Markdown theme id; an unknown id gets the base styles. */
  theme: string;
  /** "zh" gives the language tag "zh-CN", anything else "en". */
  locale: string;
  documentPath: string | null | undefined;
  /** KaTeX's stylesheet, its fonts inlined or not. */
  katexCss: string;
}
/** The title: the path's last component after "/" or "\", else "Vorlane"; HTML-escaped. */
export function exportPageTitle(documentPath: string | null | undefined): string {
  const name = documentPath
    ? documentPath.slice(
        Math.max(documentPath.lastIndexOf('/'), documentPath.lastIndexOf('\\')) + 1,
      )
    : '';
  return escapeHtml(name === '' ? 'Vorlane' : name);
}

/** The page text: fourteen lines joined by line feeds, none after the last. */
export function assembleExportPage(parts: ExportPageParts): string {
  return exportPageHead(parts) + parts.body + exportPageTail;
}

/**
 * The page's text before its body: the first eleven of its lines, each
 * ended by a line feed. The page is this, the body, then `exportPageTail`;
 * written in that order, a page need never be held whole.
 */
export function exportPageHead(frame: ExportPageFrame): string {
  const styles =
    exportBaseCss +
    (frame.mode === 'dark' ? exportDarkCss : '') +
    exportThemeCss(frame.theme, frame.mode);
  return [
    '<!DOCTYPE html>',
    `<html lang="${frame.locale === 'zh' ? 'zh-CN' : 'en'}">`,
    '<head>',
    '  <meta charset="UTF-8" />',
    '  <meta name="viewport" content="width=device-width, initial-scale=1.0" />',
    `  <meta http-equiv="Content-Security-Policy" content="${exportContentSecurityPolicy}" />`,
    `  <title>${exportPageTitle(frame.documentPath)}</title>`,
    `  <style>${frame.katexCss}</style>`,
    `  <style>${styles}</style>`,
    '</head>',
    '<body>',
    '',
  ].join('\n');
}

/** The page's text after its body: its last three lines. */
export const exportPageTail = '\n</body>\n</html>';
