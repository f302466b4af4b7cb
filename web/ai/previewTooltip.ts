// The tooltip of the AI dialog's preview: the text to be sent, cut short.
// GTK draws tooltips; a tooltip of a megabyte of text stalls the window for
// minutes while the pointer rests on it, and 10,000 characters still draw
// at once.

export const previewTooltipLimit = 10_000;

/** The text, cut after the limit (never inside a surrogate pair) with "…". */
export function previewTooltip(text: string): string {
  if (text.length <= previewTooltipLimit) return text;
  let end = previewTooltipLimit;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end--;
  return `${text.slice(0, end)}…`;
}
