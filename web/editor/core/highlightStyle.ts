// Markdown highlighting of the editor: classes for headings, links and code
// (styled by the stylesheet and themes), colours from the theme's variables.
import { HighlightStyle } from '@codemirror/language';
import { tags } from '@lezer/highlight';
import { frontMatterTag } from './frontMatterSyntax';

export const editorHighlightStyle = HighlightStyle.define([
  { tag: tags.heading1, class: 'cm-md-h1' },
  { tag: tags.heading2, class: 'cm-md-h2' },
  { tag: tags.heading3, class: 'cm-md-h3' },
  { tag: tags.heading4, class: 'cm-md-h4' },
  { tag: tags.heading5, class: 'cm-md-h5' },
  { tag: tags.heading6, class: 'cm-md-h6' },
  { tag: frontMatterTag, class: 'cm-md-frontmatter' },
  { tag: tags.strong, fontWeight: '600' },
  { tag: tags.emphasis, fontStyle: 'italic' },
  { tag: tags.strikethrough, textDecoration: 'line-through' },
  { tag: [tags.link, tags.url], class: 'cm-md-link' },
  { tag: tags.monospace, class: 'cm-md-code' },
  { tag: tags.processingInstruction, color: 'var(--fg-faint)' },
  { tag: tags.comment, color: 'var(--syntax-comment)' },
  { tag: [tags.keyword, tags.bool], color: 'var(--syntax-keyword)' },
  { tag: tags.string, color: 'var(--syntax-string)' },
  { tag: tags.number, color: 'var(--syntax-number)' },
  { tag: tags.typeName, color: 'var(--syntax-type)' },
  { tag: tags.meta, color: 'var(--syntax-meta)' },
  { tag: tags.operator, color: 'var(--syntax-operator)' },
]);
