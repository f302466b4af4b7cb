import { describe, expect, it } from 'vitest';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { MarkdownParser } from '@lezer/markdown';
import { frontMatterSyntax } from '../../core';
import { tableRuleSyntax } from '../../core';
import type { Construct } from './construct';
import { decoratorsOf, previewConstructs } from './index';

describe('the list of preview constructs', () => {
  it('names only syntax nodes the editor parser makes (a misspelt name would never be decorated)', () => {
    // The editor's parser wraps this one (see core/markdownSupport.ts) with the same node types.
    const parser = markdown({
      base: markdownLanguage,
      extensions: [frontMatterSyntax, tableRuleSyntax],
    }).language.parser;
    if (!(parser instanceof MarkdownParser)) throw new Error('not a Markdown parser');
    const known = new Set(parser.nodeSet.types.map((type) => type.name));
    const unknown = previewConstructs.flatMap((construct) =>
      construct.nodes.filter((name) => !known.has(name)),
    );
    expect(unknown).toEqual([]);
  });

  it('gives each construct nodes to decorate or a scan', () => {
    const idle = previewConstructs.filter(
      (construct) => construct.nodes.length === 0 && !construct.scan,
    );
    expect(idle).toEqual([]);
  });

  it.each<[string, Construct[]]>([
    [
      'a node taken twice',
      [
        { nodes: ['Emphasis'], decorate: () => true },
        { nodes: ['Emphasis'], decorate: () => false },
      ],
    ],
    ['node names without a decorate', [{ nodes: ['Emphasis'] }]],
  ])('refuses %s', (_, constructs) => {
    expect(() => decoratorsOf(constructs)).toThrow(/Emphasis/);
  });
});
