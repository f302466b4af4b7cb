// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { installReplaceSyncForTests } from './testCssParser';
import {
  rescopeStylesheet,
  scopeSelector,
  splitSelectorList,
  unparsableStylesheetComment,
} from './rescope';

describe('scopeSelector', () => {
  it.each([
    ['', ''],
    ['   ', ''],
    [':root', '.editor-host'],
    ['HTML', '.editor-host'],
    [' body ', '.editor-host'],
    ['h1', '.editor-host h1'],
    ['body .x', '.editor-host .x'],
    ['body.dark p', '.editor-host.dark p'],
    ['body > p', '.editor-host > p'],
    ['BODY:hover', '.editor-host:hover'],
    ['body[data-x] p', '.editor-host[data-x] p'],
    ['html body p', '.editor-host html body p'],
    ['bodyx', '.editor-host bodyx'],
    ['.editor-host p', '.editor-host p'],
    ['.editor-host', '.editor-host'],
    ['.editor-host > .cm-line', '.editor-host > .cm-line'],
    ['.editor-host:is(.a, .b) p', '.editor-host:is(.a, .b) p'],
  ])('scopes %j as %j', (input, expected) => {
    expect(scopeSelector(input)).toBe(expected);
  });

  it.each([
    // Naming the host somewhere is not enough: the selector must start there.
    ['div .editor-host p', '.editor-host div .editor-host p'],
    ['.editor-hostile p', '.editor-host .editor-hostile p'],
    ['.editor-host--preview p', '.editor-host .editor-host--preview p'],
    // Sibling combinators at the top level could reach the host's neighbours.
    ['.editor-host ~ .x', '.editor-host .editor-host ~ .x'],
    ['.editor-host + .sidebar', '.editor-host .editor-host + .sidebar'],
    ['.editor-host p ~ q', '.editor-host .editor-host p ~ q'],
    // A leading body turned into the host must not become a sibling selector.
    ['body ~ .sidebar', '.editor-host body ~ .sidebar'],
    ['body+.x', '.editor-host body+.x'],
    ['body.dark ~ .x', '.editor-host body.dark ~ .x'],
    ['~ .x', '.editor-host * ~ .x'],
  ])('keeps %j inside the host as %j', (input, expected) => {
    expect(scopeSelector(input)).toBe(expected);
  });

  it('leaves a sibling combinator nested in a pseudo-class alone', () => {
    expect(scopeSelector('.editor-host:has(~ .x) p')).toBe('.editor-host:has(~ .x) p');
    expect(scopeSelector('body .a ~ .b')).toBe('.editor-host .a ~ .b');
  });
});

describe('splitSelectorList', () => {
  it.each([
    ['h1, h2', ['h1', ' h2']],
    ['a[title="x,y"], b', ['a[title="x,y"]', ' b']],
    ["a[title='x,y']", ["a[title='x,y']"]],
    [':is(h1, h2) p, q', [':is(h1, h2) p', ' q']],
    [':not(:is(a, b), c), d', [':not(:is(a, b), c)', ' d']],
    ['a[title="x\\",y"], b', ['a[title="x\\",y"]', ' b']],
    ['.a\\,b, c', ['.a\\,b', ' c']],
  ])('splits %j at top-level commas only', (input, expected) => {
    expect(splitSelectorList(input)).toEqual(expected);
  });
});

installReplaceSyncForTests();

describe('rescopeStylesheet', () => {
  it('moves variables on :root onto the host', () => {
    expect(rescopeStylesheet(':root { --bg-editor: #000; }')).toBe(
      '.editor-host { --bg-editor: #000; }',
    );
  });

  it('scopes every selector of a list', () => {
    expect(rescopeStylesheet('h1, body .x, .editor-host p { color: red; }')).toBe(
      '.editor-host h1, .editor-host .x, .editor-host p { color: red; }',
    );
  });

  it('does not split at commas inside attribute strings or :is()', () => {
    const out = rescopeStylesheet('a[title="x, y"], :is(h1, h2) em { color: red; }');
    expect(out).toMatch(/^\.editor-host a\[title="x, y"\], \.editor-host :is\(h1, h2\) em \{/);
  });

  it('keeps media conditions and scopes the rules inside', () => {
    expect(rescopeStylesheet('@media (max-width: 600px) { p { color: red; } }')).toBe(
      '@media (max-width: 600px) { .editor-host p { color: red; } }',
    );
  });

  it('drops imports and passes font faces and keyframes unchanged', () => {
    const out = rescopeStylesheet(
      '@import url("x.css");\n@font-face { font-family: "Mine"; src: url(a.woff2); }\n' +
        '@keyframes spin { from { opacity: 0; } to { opacity: 1; } }\np { font-family: Mine; }',
    );
    expect(out).not.toContain('@import');
    expect(out).toContain('@font-face');
    expect(out).toMatch(/@keyframes spin/);
    expect(out).not.toContain('.editor-host from');
    expect(out.split('\n').pop()).toBe('.editor-host p { font-family: Mine; }');
  });

  it('returns the safety comment when the parser throws', () => {
    const throwing = () => {
      throw new Error('boom');
    };
    expect(rescopeStylesheet('p { color: red }', throwing)).toBe(unparsableStylesheetComment);
  });
});
