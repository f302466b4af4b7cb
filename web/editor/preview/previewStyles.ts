// The style rules the live preview needs to work: the rules that show a
// widget's source area only while it is edited. The look of the preview is
// the application stylesheet's; preview.css holds only a plain default it
// can override. KaTeX's stylesheet comes with KaTeX itself, when a formula
// is first drawn (drawingModules.ts); the tables' rules come with the
// tables feature (tables/index.ts).
import './preview.css';
