// The widgets the live preview draws in place of Markdown source (code
// blocks and their fences, diagrams, formulas, HTML, images, rules, short
// texts, the front matter and definitions), the on-demand drawing modules
// and drawing generation they redraw by, and the slot the tables feature
// fills with its widget. The constructs choose them; the preview's field
// listens for arriving modules and refreshes.
export { MermaidWidget, diagramsDrawn, mermaidMarkdown } from './mermaidWidget';
export {
  FrontMatterWidget,
  HorizontalRuleWidget,
  MetadataWidget,
  TextWidget,
  frontMatterMarkdown,
} from './simpleWidgets';
export { CodeBlockWidget, codeLinesHtml, highlightCode, typingPauseMs } from './codeBlockWidget';
export { closedByTypedFence, defaultFence, fencedBlock, readFence } from './codeFence';
export { InlineMathWidget, MathBlockWidget, mathBlockMarkdown } from './mathWidgets';
export { HtmlBlockWidget, InlineHtmlWidget } from './htmlWidgets';
export { ImageWidget } from './imageWidget';
export { setTableWidget, tableWidget, type TableWidgetMaker } from './tableWidgetSlot';
export { codeLanguages } from './codeLanguages';
export { currentDrawGeneration, nextDrawGeneration } from './drawGeneration';
export { loadDrawingModulesAtIdle, onDrawingModuleArrived } from './drawingModules';
