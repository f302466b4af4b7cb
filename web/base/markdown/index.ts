// Markdown structure found without a full parser: the shared block scanner,
// leading front matter, and headings with their anchors.
export { atxHeadingContent, BlockScanner, tableCellCount } from './blockScanner';
export { codeBlockRanges } from './codeBlocks';
export {
  frontMatterEndIn,
  frontMatterLineCount,
  frontMatterScanLimit,
  parseFrontMatter,
  type FrontMatter,
} from './frontMatter';
export {
  buildToc,
  cleanHeadingText,
  extractHeadings,
  findHeadingLine,
  headingsFromSites,
  headingSlug,
  HeadingSiteScanner,
  scanHeadingSites,
  type Heading,
  type HeadingSite,
} from './headings';
export { HeadingReading } from './headingReading';
