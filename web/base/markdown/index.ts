// Markdown structure found without a full parser: the shared block scanner,
// leading front matter, headings with their anchors and inline math; and
// the HTML policy the editor's live rendering and the export share.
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
export { closesInlineMath, findMath, opensInlineMath, standsOnWholeLines } from './inlineMath';
export {
  blockHtmlTags,
  highlightAliases,
  highlightedLanguageNames,
  htmlSizePattern,
  htmlTagClasses,
  imageProtocols,
  inlineHtmlTags,
  linkProtocols,
  sanitizeUrl,
  strippedHtmlTags,
  type UrlKind,
} from './htmlPolicy';
