// How the live preview reads the document's text beside its syntax tree:
// the lines of the window it draws, the facts of the whole document (link
// definitions, footnote numbers, the front matter's end) and the scans the
// tree does not answer (highlights, footnotes, bare task boxes).
export { readDocumentFacts, type DocumentFacts, updateDocumentFacts } from './documentFacts';
export { WindowLines, type LineSource } from './windowLines';
export {
  bareTaskPattern,
  findHighlights,
  footnoteDefinitionPattern,
  footnoteNumbers,
  normalizeLabel,
} from './textScans';
