// The first paint's stylesheet, once the whole one has come. index.html
// links only what the start-up shell needs (first-paint.css); app.css, which
// each page chunk brings, repeats those rules in the same order after them.
// With both in, every style recalculation matched the repeated rules twice:
// the first document opened took about 15 % longer to show. Once app.css is
// in, the first sheet adds nothing, so it is taken out.

/**
 * Removes the head's first stylesheet (index.html's link) when another
 * stylesheet follows it; does nothing when it is the only one or is not a
 * link (a page without the split).
 */
export function dropFirstPaintStylesheet(head: HTMLHeadElement = document.head): void {
  const sheets = head.querySelectorAll('link[rel="stylesheet"], style');
  const first = sheets[0];
  if (sheets.length > 1 && first instanceof HTMLLinkElement) first.remove();
}
