import { describe, expect, it } from 'vitest';
import { highlightLanguages, hljs } from '../drawing/highlightRegistry';
import {
  blockHtmlTags,
  highlightedLanguageNames,
  htmlSizePattern,
  inlineHtmlTags,
  sanitizeUrl,
  strippedHtmlTags,
} from './htmlPolicy';

describe('sanitizeUrl', () => {
  it.each([
    [
      'an https URL with spaces around it',
      '  https://a.example/x  ',
      'link',
      'https://a.example/x',
    ],
    ['a scheme in capitals keeps its case', 'HTTPS://A.example', 'link', 'HTTPS://A.example'],
    ['mailto as a link', 'mailto:a@b.c', 'link', 'mailto:a@b.c'],
    ['mailto as an image', 'mailto:a@b.c', 'image', undefined],
    ['javascript', 'javascript:alert(1)', 'link', undefined],
    ['javascript with a space inside the word', 'java script:alert(1)', 'link', undefined],
    ['a data URL as a link', 'data:text/html,x', 'link', undefined],
    ['a data URL as an image', 'data:image/png;base64,AAAA', 'image', undefined],
    ['a file URL', 'file:///etc/passwd', 'image', undefined],
    ['a drive path with forward slashes', 'C:/docs/a.png', 'image', undefined],
    ['a path with a backslash', 'img\\a.png', 'image', undefined],
    ['a relative path', 'img/a b.png', 'image', 'img/a b.png'],
    ['a bare file name', 'notes.md', 'link', 'notes.md'],
    ['an anchor', '#setup', 'link', '#setup'],
    ['a query', '?q=1', 'link', '?q=1'],
    ['a protocol-relative link', '//cdn.example/x', 'link', 'https://cdn.example/x'],
    ['a protocol-relative image', '//cdn.example/x.png', 'image', 'https://cdn.example/x.png'],
    ['a tab inside', 'https://a\tb', 'link', undefined],
    ['a line break inside', 'https://a\nb', 'link', undefined],
    ['a DEL character inside', 'https://a\u007fb', 'link', undefined],
    ['an empty text', '   ', 'link', undefined],
    ['ordinary inner spaces', 'https://a.example/a b', 'link', 'https://a.example/a b'],
  ] as const)('%s', (_name, url, kind, expected) => {
    expect(sanitizeUrl(url, kind)).toBe(expected);
  });
});

describe('tag lists and sizes', () => {
  it('has disjoint lists of the expected sizes', () => {
    expect(inlineHtmlTags).toHaveLength(17);
    expect(blockHtmlTags).toHaveLength(29);
    expect(strippedHtmlTags).toHaveLength(13);
    const all = [...inlineHtmlTags, ...blockHtmlTags, ...strippedHtmlTags];
    expect(new Set(all).size).toBe(all.length);
  });

  it.each([
    ['0', true],
    ['1200', true],
    ['9999', true],
    ['12000', false],
    ['50%', false],
    ['10px', false],
    [' 10', false],
    ['two', false],
    ['', false],
  ])('size %j passes: %s', (value, passes) => {
    expect(htmlSizePattern.test(value)).toBe(passes);
  });
});

describe('highlight registry', () => {
  it('registers the 64 languages under their names', () => {
    const names = Object.keys(highlightLanguages);
    expect(names).toHaveLength(64);
    for (const name of names) expect(hljs.getLanguage(name), name).toBeDefined();
  });

  // The policy names the languages without loading their grammars; the
  // editor decides from that table alone whether a block waits for them.
  it("the policy's fixed table names exactly what the loaded highlighter answers to", () => {
    // Grammars register as they are asked for: ask for all first.
    for (const name of Object.keys(highlightLanguages)) hljs.getLanguage(name);
    const answered = new Set<string>();
    for (const name of hljs.listLanguages()) {
      answered.add(name.toLowerCase());
      for (const alias of hljs.getLanguage(name)?.aliases ?? []) answered.add(alias.toLowerCase());
    }
    for (const name of highlightedLanguageNames) expect(hljs.getLanguage(name), name).toBeDefined();
    expect([...answered].filter((name) => !highlightedLanguageNames.has(name))).toEqual([]);
  });

  it.each([
    ['toml', 'ini'],
    ['ps1', 'powershell'],
    ['tsx', 'typescript'],
    ['jsx', 'javascript'],
    ['sh', 'bash'],
    ['ZSH', 'bash'],
    ['docker', 'dockerfile'],
    ['vue', 'xml'],
    ['tex', 'latex'],
  ])('highlights a block marked %s as %s', (alias, language) => {
    expect(hljs.getLanguage(alias)).toBe(hljs.getLanguage(language));
  });

  it('keeps "shell" for the shell-session language, not bash', () => {
    expect(hljs.getLanguage('shell')).not.toBe(hljs.getLanguage('bash'));
    expect(hljs.getLanguage('shell')?.name).toMatch(/Shell Session/i);
  });

  it('colours options, sizes, extra commands and line continuations in bash', () => {
    const html = hljs.highlight('docker run --rm -m 512M image \\\n  1.5GB', {
      language: 'bash',
    }).value;
    expect(html).toContain('<span class="hljs-built_in">docker</span>');
    expect(html).toContain('<span class="hljs-attr">--rm</span>');
    expect(html).toContain('<span class="hljs-attr">-m</span>');
    expect(html).toContain('<span class="hljs-number">512M</span>');
    expect(html).toContain('<span class="hljs-number">1.5GB</span>');
    expect(html).toContain('<span class="hljs-operator">\\</span>');
  });
});
