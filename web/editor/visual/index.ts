// Drawn formulas and diagrams outside their place: the action strip the
// preview's widgets attach (enlarge, copy as image, copy the source), the
// zoom view and the measured copies it shows. The viewer window's own
// page (./visualPreview) is loaded on demand by the App, not through here.
export { attachVisualActions, translateVisualActions } from './visualActions';
