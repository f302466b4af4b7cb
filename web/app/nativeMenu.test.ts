// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { isMarkdownThemeId } from '../base/settings';
import { handleNativeMenu, isPlainTextField, type NativeMenuActions } from './nativeMenu';

function actions() {
  const calls: unknown[][] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push([name, ...args]);
  const names = [
    'runEditorAction',
    'selectMarkdownTheme',
    'newFile',
    'openFile',
    'openFolder',
    'quickOpen',
    'closeFile',
    'reopenClosed',
    'save',
    'saveAs',
    'exportHtml',
    'exportPdf',
    'openSettings',
    'openAbout',
    'openShortcuts',
    'checkUpdates',
    'globalSearch',
    'find',
    'toggleSidebar',
    'toggleEditorMode',
    'toggleFocus',
    'toggleTypewriter',
    'toggleFullscreen',
    'sidebarTab',
    'pastePlainIntoField',
  ];
  const table = Object.fromEntries(names.map((n) => [n, record(n)]));
  return { calls, actions: { ...table, isMarkdownThemeId } as unknown as NativeMenuActions };
}

function element(html: string): Element {
  const host = document.createElement('div');
  host.innerHTML = html;
  return host.firstElementChild!;
}

describe('handleNativeMenu', () => {
  it.each([
    ['new', ['newFile']],
    ['close-file', ['closeFile']],
    ['settings', ['openSettings', 'general']],
    ['settings-appearance', ['openSettings', 'appearance']],
    ['find', ['find', false]],
    ['find-replace', ['find', true]],
    ['sidebar-outline', ['sidebarTab', 'outline']],
    ['fullscreen', ['toggleFullscreen']],
    ['editor:bold', ['runEditorAction', 'bold']],
    ['editor:pastePlain', ['runEditorAction', 'pastePlain']],
    ['theme:nord', ['selectMarkdownTheme', 'nord']],
    ['theme:ink', null],
    ['unknown-id', null],
  ])('%s', (id, expected) => {
    const { calls, actions: a } = actions();
    handleNativeMenu(id, a, null);
    expect(calls).toEqual(expected ? [expected] : []);
  });

  it('pastes into a focused quick-open style input instead of the editor', () => {
    const { calls, actions: a } = actions();
    const input = element('<input class="quick-open-input">');
    handleNativeMenu('editor:pastePlain', a, input);
    expect(calls).toEqual([['pastePlainIntoField', input]]);
  });
});

describe('isPlainTextField', () => {
  it.each([
    ['<textarea></textarea>', true],
    ['<input>', true],
    ['<input type="text">', true],
    ['<input type="search">', true],
    ['<input type="checkbox">', false],
    ['<div contenteditable="true"></div>', false],
  ])('%s', (html, expected) => {
    expect(isPlainTextField(element(html))).toBe(expected);
  });
});
