// Footnotes, found by a scan of the window's text: a reference ("[^label]")
// is drawn as its number (numbered by first reference over the whole
// document), a definition line ("[^label]: text") as a block naming number
// and text, whose line shows while the caret is inside it.
import { getLocale, translate } from '../../../base/messages';
import { MetadataWidget, TextWidget } from '../widgets';
import { footnoteDefinitionPattern, normalizeLabel } from '../textReading';
import { revealInside } from './context';
import type { Construct } from './construct';

export const footnote: Construct = {
  nodes: [],
  scan(context) {
    const { doc, windowText } = context;
    if (!windowText.includes('[^')) return;
    const pattern = /\[\^([^\]\n]+)\]/g;
    let definedLine = -1;
    for (let m = pattern.exec(windowText); m; m = pattern.exec(windowText)) {
      const a = context.windowFrom + m.index;
      const b = a + m[0].length;
      if (context.scanSkips(a, b)) continue;
      const label = normalizeLabel(m[1]);
      const number = context.facts.footnotes.get(label) ?? 0;
      const line = doc.lineAt(a);
      const definition = footnoteDefinitionPattern.exec(line.text);
      if (
        definition &&
        normalizeLabel(definition[1]) === label &&
        line.from + line.text.indexOf('[^') === a
      ) {
        if (definedLine !== line.number) {
          definedLine = line.number;
          const preview = translate(getLocale(), 'editor.footnote', {
            number: String(number),
            text: definition[2],
          });
          context.blockWidget(
            line.from,
            line.to,
            new MetadataWidget(line.from, line.to, line.text, preview, 'footnote'),
            revealInside(line.from, line.to),
          );
        }
        continue;
      }
      context.inlineWidget(a, b, new TextWidget(a, b, String(number), 'cm-md-footnote', 'sup'));
    }
  },
};
