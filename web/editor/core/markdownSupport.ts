// The editor's Markdown language: the library's Markdown support (GitHub
// flavour, subscript, superscript, emoji; its keymap, HTML tags and URL
// pasting) with leading front matter as a block of its own, a line of
// dashes under a table read as a rule rather than a heading, and a parser
// that handles large documents in chunks, so a keystroke re-parses only the
// part of the document around it.
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { Language, LanguageSupport } from '@codemirror/language';
import { MarkdownParser } from '@lezer/markdown';
import { ChunkedMarkdownParser } from './chunkedParser';
import { parseLongInlineInWindows } from './longInline';
import { frontMatterSyntax } from './frontMatterSyntax';
import { tableRuleSyntax } from './tableRuleSyntax';

export function editorMarkdown(): LanguageSupport {
  const library = markdown({
    base: markdownLanguage,
    extensions: [frontMatterSyntax, tableRuleSyntax],
  });
  const inner = library.language.parser;
  const documentType =
    inner instanceof MarkdownParser ? inner.nodeSet.types.find((type) => type.isTop) : undefined;
  if (!documentType) return library;
  if (inner instanceof MarkdownParser) parseLongInlineInWindows(inner);
  const language = new Language(
    library.language.data,
    new ChunkedMarkdownParser(inner, documentType),
    [],
    'markdown',
  );
  return new LanguageSupport(language, library.support);
}
