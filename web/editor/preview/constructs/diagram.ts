// Diagrams: a fenced block whose language is "mermaid" is drawn as its
// diagram instead of as code. The fenced code construct reads the fence and
// asks here what draws its body.
import type { WidgetType } from '@codemirror/view';
import { MermaidWidget } from '../widgets';

/** The widget drawing a fenced block of `language` (trimmed, lower case) as a diagram, or null. */
export function diagramWidget(
  language: string,
  from: number,
  to: number,
  code: string,
): WidgetType | null {
  return language === 'mermaid' ? new MermaidWidget(from, to, code) : null;
}
