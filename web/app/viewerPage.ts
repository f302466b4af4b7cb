// The viewer window's page as the bootstrap loads it: the diagram/formula
// viewer with the application stylesheet, which index.html does not link
// (it links only what the start-up shell's first paint needs).
import '../settings/styles/app.css';
import { dropFirstPaintStylesheet } from './firstPaintStylesheet';

export { bootstrapVisualPreview } from '../editor/visual/visualPreview';

dropFirstPaintStylesheet();
