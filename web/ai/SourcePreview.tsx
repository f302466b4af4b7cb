// The AI dialog's preview of the text to be sent. A whole document can be
// megabytes: laid out as one block it takes seconds before the dialog
// shows, so the text is cut into blocks at line feeds, and blocks outside
// the scrolled view skip their layout (content-visibility) until they come
// into view. The text shows whole and as text.
import { memo } from 'react';
import { previewTooltip } from './previewTooltip';

/** About how many characters a block holds; it ends at the next line feed. */
const blockSize = 4096;
/** A block ends here even without a line feed (a line of this length is rare). */
const longestBlock = 65_536;

/** The text cut into blocks, each ending after a line feed where one comes soon enough. */
export function previewBlocks(text: string): string[] {
  const blocks: string[] = [];
  let start = 0;
  while (start < text.length) {
    if (text.length - start <= blockSize) {
      blocks.push(text.slice(start));
      break;
    }
    const feed = text.indexOf('\n', start + blockSize);
    let end = feed === -1 || feed - start >= longestBlock ? start + longestBlock : feed + 1;
    if (end >= text.length) end = text.length;
    // Never between the halves of a surrogate pair.
    const code = text.charCodeAt(end - 1);
    if (end < text.length && code >= 0xd800 && code <= 0xdbff) end++;
    blocks.push(text.slice(start, end));
    start = end;
  }
  return blocks;
}

/**
 * The preview scrolls text without controls: it takes the focus itself,
 * named `label`, so the keyboard can scroll it.
 */
export const SourcePreview = memo(function SourcePreview({
  text,
  label,
}: {
  text: string;
  label: string;
}) {
  return (
    <div
      className="ai-source-preview"
      title={previewTooltip(text)}
      tabIndex={0}
      role="region"
      aria-label={label}
    >
      {previewBlocks(text).map((block, index) => (
        <span key={index} className="ai-source-block">
          {block}
        </span>
      ))}
    </div>
  );
});
