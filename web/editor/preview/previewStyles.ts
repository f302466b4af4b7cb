// The style rules the live preview needs to work: KaTeX's stylesheet, added
// to the page once, and the rules that show a widget's source area only
// while it is edited. The look of the preview is the application
// stylesheet's; preview.css holds only a plain default it can override.
import { katexStylesheet } from '../katexStylesheet';
import './preview.css';
import '../tables/tables.css';

let applied = false;

/** Adds KaTeX's stylesheet to the page (once). */
export function applyPreviewStyles(): void {
  if (applied || typeof document === 'undefined') return;
  applied = true;
  const style = document.createElement('style');
  style.dataset.vorlane = 'katex';
  style.textContent = katexStylesheet;
  document.head.appendChild(style);
}
