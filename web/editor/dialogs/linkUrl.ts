// The rules of the insert-link dialog, apart from its form.

const schemePrefix = /^[A-Za-z][A-Za-z0-9+.-]*:/;

/**
 * The URL to insert for what was typed: trimmed; undefined when empty; kept
 * when it has a scheme or starts with "/", otherwise "https://" in front
 * (so "docs/a.md" becomes "https://docs/a.md").
 */
export function finalLinkUrl(typed: string): string | undefined {
  const url = typed.trim();
  if (url === '') return undefined;
  return schemePrefix.test(url) || url.startsWith('/') ? url : `https://${url}`;
}

/** The link text to insert: the trimmed text, or the URL when the text is blank. */
export function finalLinkText(typed: string, url: string): string {
  const text = typed.trim();
  return text === '' ? url : text;
}
