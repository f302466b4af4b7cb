// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { putTitlesAside } from './titlesAside';

describe('titles put aside while a menu is open', () => {
  const page = () => {
    document.body.innerHTML = `
      <div id="tab" title="/docs/a.md"><span id="name" title="a.md"></span></div>
      <ul id="menu"><li id="item" title="an entry"></li></ul>`;
    const byId = (id: string) => document.getElementById(id)!;
    return { tab: byId('tab'), name: byId('name'), menu: byId('menu'), item: byId('item') };
  };

  it('takes the titles outside the menu and puts them back once', () => {
    const { tab, name, menu, item } = page();
    const putBack = putTitlesAside(document, menu);
    expect([tab.title, name.title, item.title]).toEqual(['', '', 'an entry']);
    putBack();
    expect([tab.title, name.title, item.title]).toEqual(['/docs/a.md', 'a.md', 'an entry']);
    expect(document.querySelector('[data-title-aside]')).toBeNull();
    tab.title = 'changed later';
    putBack();
    expect(tab.title).toBe('changed later');
  });

  it('keeps a title set again while the menu was open', () => {
    const { tab, menu } = page();
    const putBack = putTitlesAside(document, menu);
    tab.setAttribute('title', '/docs/renamed.md');
    putBack();
    expect(tab.title).toBe('/docs/renamed.md');
  });
});
