// Front matter in the editor's Markdown language: the YAML block at the very
// start of a document ("---" … "---" or "...", as `parseFrontMatter` reads
// it) is one `FrontMatter` node, its two marker lines `FrontMatterMark`s.
// Without it the parser reads the opening line as a thematic break and the
// lines down to the closing "---" as a setext heading.
import type { Input } from '@lezer/common';
import { Tag, tags } from '@lezer/highlight';
import type { BlockContext, Line, MarkdownConfig } from '@lezer/markdown';
import { frontMatterEndIn } from '../../base/markdown';

/** The highlighting tag of a front matter block (the editor styles it as "cm-md-frontmatter"). */
export const frontMatterTag = Tag.define();

/**
 * The text the block parser reads. The context does not publish it; the
 * front matter's extent depends on lines below the first, which a block
 * parser can otherwise not look at before it consumes them.
 */
function contextInput(cx: BlockContext): Input | null {
  const input = (cx as unknown as { input?: Input }).input;
  return input && typeof input.read === 'function' ? input : null;
}

function parseFrontMatterBlock(cx: BlockContext, line: Line): boolean {
  if (cx.lineStart !== 0) return false;
  const input = contextInput(cx);
  if (!input) return false;
  const end = frontMatterEndIn(input.length, (from, to) => input.read(from, to));
  if (end === 0) return false;
  const marks = [cx.elt('FrontMatterMark', line.pos, line.text.trimEnd().length)];
  while (cx.nextLine()) {
    const lineEnd = cx.lineStart + line.text.length;
    if (lineEnd >= end - 1) {
      marks.push(
        cx.elt(
          'FrontMatterMark',
          cx.lineStart + line.pos,
          cx.lineStart + line.text.trimEnd().length,
        ),
      );
      cx.nextLine();
      break;
    }
  }
  cx.addElement(cx.elt('FrontMatter', 0, cx.prevLineEnd(), marks));
  return true;
}

export const frontMatterSyntax: MarkdownConfig = {
  defineNodes: [
    // The marks inside take the block's style too ("/...": the style is inherited).
    { name: 'FrontMatter', block: true, style: { 'FrontMatter/...': frontMatterTag } },
    { name: 'FrontMatterMark', style: tags.processingInstruction },
  ],
  parseBlock: [{ name: 'FrontMatter', parse: parseFrontMatterBlock, before: 'HorizontalRule' }],
};
