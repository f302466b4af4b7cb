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

export interface ExportPageParts {
  /** The body HTML, placed as it is. */
  body: string;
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
  const styles =
    exportBaseCss +
    (parts.mode === 'dark' ? exportDarkCss : '') +
    exportThemeCss(parts.theme, parts.mode);
  return [
    '<!DOCTYPE html>',
    `<html lang="${parts.locale === 'zh' ? 'zh-CN' : 'en'}">`,
    '<head>',
    '  <meta charset="UTF-8" />',
    '  <meta name="viewport" content="width=device-width, initial-scale=1.0" />',
    `  <meta http-equiv="Content-Security-Policy" content="${exportContentSecurityPolicy}" />`,
    `  <title>${exportPageTitle(parts.documentPath)}</title>`,
    `  <style>${parts.katexCss}</style>`,
    `  <style>${styles}</style>`,
    '</head>',
    '<body>',
    parts.body,
    '</body>',
    '</html>',
  ].join('\n');
}
