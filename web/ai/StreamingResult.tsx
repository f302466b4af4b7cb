// The result while a reply streams in: read-only text shown in blocks that
// only grow at the end. Rewriting a text area with the whole reply on every
// frame lays out all of it again, so a long reply would slow down as it
// grows; here a frame adds to the last block, earlier blocks stay as they
// are, and blocks out of view skip their layout. Once the run ends, the
// dialog shows the editable text area instead.
import { memo, useRef } from 'react';

const blockSize = 4096;
const longestBlock = 65_536;

/** Where the finished blocks of a growing text end: cut after a line feed past the block size. */
export function extendBoundaries(text: string, boundaries: number[]): number[] {
  let start = boundaries.at(-1) ?? 0;
  if (start > text.length) {
    boundaries.length = 0;
    start = 0;
  }
  while (text.length - start > longestBlock || text.indexOf('\n', start + blockSize) !== -1) {
    const feed = text.indexOf('\n', start + blockSize);
    let end = feed === -1 || feed - start >= longestBlock ? start + longestBlock : feed + 1;
    const code = text.charCodeAt(end - 1);
    if (code >= 0xd800 && code <= 0xdbff) end++;
    if (end > text.length) break;
    boundaries.push(end);
    start = end;
  }
  return boundaries;
}

const Block = memo(function Block({ text }: { text: string }) {
  return <span className="ai-stream-block">{text}</span>;
});

export function StreamingResult({ text, label }: { text: string; label: string }) {
  const boundaries = useRef<number[]>([]);
  const blocks = useRef<string[]>([]);
  const ends = extendBoundaries(text, boundaries.current);
  if (blocks.current.length > ends.length) blocks.current.length = 0;
  while (blocks.current.length < ends.length) {
    const index = blocks.current.length;
    blocks.current.push(text.slice(index === 0 ? 0 : ends[index - 1], ends[index]));
  }
  const tail = text.slice(ends.at(-1) ?? 0);
  return (
    <div
      className="ai-stream-result"
      role="textbox"
      aria-label={label}
      aria-multiline="true"
      aria-readonly="true"
    >
      {blocks.current.map((block, index) => (
        <Block key={index} text={block} />
      ))}
      <Block text={tail} />
    </div>
  );
}
