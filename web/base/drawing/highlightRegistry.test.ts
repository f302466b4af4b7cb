import { describe, expect, it } from 'vitest';
import hljsCore from 'highlight.js/lib/core';
import { highlightAliases, highlightedLanguageNames } from '../markdown';
import { grammarAliases, highlightLanguages, registerOnFirstAsk } from './highlightRegistry';

/** A highlighter with every grammar registered up front, as the page once loaded it. */
function registeredUpFront() {
  const instance = hljsCore.newInstance();
  for (const [name, language] of Object.entries(highlightLanguages))
    instance.registerLanguage(name, language);
  for (const [languageName, aliases] of Object.entries(highlightAliases))
    instance.registerAliases([...aliases], { languageName });
  return instance;
}

const upFront = registeredUpFront();

describe('grammars registered on first ask', () => {
  it('the fixed alias table is every grammar’s own aliases', () => {
    const own: Record<string, string> = {};
    for (const name of Object.keys(highlightLanguages))
      for (const alias of upFront.getLanguage(name)?.aliases ?? [])
        if (!Object.hasOwn(highlightLanguages, alias.toLowerCase()))
          own[alias.toLowerCase()] = name;
    expect(grammarAliases).toEqual(own);
  });

  // Each name asked of a fresh highlighter reaches the grammar the one
  // with every grammar registered answers with.
  it.each([...highlightedLanguageNames])('"%s" reaches the same grammar', (name) => {
    const lazy = registerOnFirstAsk(hljsCore.newInstance());
    expect(lazy.getLanguage(name)?.name).toBe(upFront.getLanguage(name)?.name);
    expect(lazy.getLanguage(name.toUpperCase())?.name).toBe(upFront.getLanguage(name)?.name);
  });

  it('registers the asked grammar with those it hands text to, and no other', () => {
    const lazy = registerOnFirstAsk(hljsCore.newInstance());
    expect(lazy.listLanguages()).toEqual([]);
    lazy.getLanguage('ts');
    expect(lazy.listLanguages().sort()).toEqual(
      ['css', 'graphql', 'javascript', 'typescript', 'xml'].sort(),
    );
    expect(lazy.getLanguage('unknown-language')).toBeUndefined();
    expect(lazy.listLanguages()).toHaveLength(5);
  });

  it.each([
    ['html', '<style>a { color: red }</style><script>const a = 1;</script><p class="x">t</p>'],
    ['markdown', '# Title\n\n<div>*html*</div>\n'],
    ['php-template', '<p><?php echo $a; ?></p>'],
    ['python-repl', '>>> print(1)\n1'],
    ['console', '$ ls -la --color\nfile'],
    ['http', 'POST /a HTTP/1.1\nContent-Type: application/json\n\n{"a": 1}'],
    ['sh', 'docker run --rm -m 512M image \\\n  1.5GB'],
    ['tsx', 'const a = <div className="x">{b}</div>;'],
  ])('a %s block is coloured as with every grammar registered', (language, code) => {
    const lazy = registerOnFirstAsk(hljsCore.newInstance());
    expect(lazy.getLanguage(language)).toBeDefined();
    expect(lazy.highlight(code, { language, ignoreIllegals: true }).value).toBe(
      upFront.highlight(code, { language, ignoreIllegals: true }).value,
    );
  });
});
