// @vitest-environment jsdom
// Code typed in a block drawn before the highlighter arrived (the first
// block of a language in a session, entered at once) is not yet written
// back: that waits for a typing pause. The block drawn again in colour when
// the highlighter arrives must keep what was typed, not show (and then
// write back) the block's old code. This file loads the highlighter once,
// for this case alone.
import { ensureSyntaxTree } from '@codemirror/language';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../../base/messages';
import { flushSourceWriteBacks, sourceText } from '../../blocks';
import {
  createEditorCore,
  type EditorCore,
  editorOptionsForTests,
  stubLayoutForEditorTests,
} from '../../testSupport';
import { highlighterOnDemand } from './drawingModules';

stubLayoutForEditorTests();
setLocale('en');

let core: EditorCore | null = null;
afterEach(() => {
  core?.destroy();
  core = null;
  document.body.textContent = '';
  vi.useRealTimers();
});

// The highlighter loads for real: seconds on a loaded machine.
describe('code typed before the highlighter arrives', { timeout: 60_000 }, () => {
  it('is kept when the block is drawn again in colour', async () => {
    expect(highlighterOnDemand.get()).toBeNull();
    const host = document.createElement('div');
    document.body.append(host);
    const editor = (core = createEditorCore(
      host,
      '```js\nlet x = 1;\n```\n\nend',
      editorOptionsForTests(),
    ));
    ensureSyntaxTree(editor.view.state, editor.view.state.doc.length, 5000);
    editor.view.dispatch({});
    const code = editor.view.contentDOM.querySelector<HTMLElement>('code[data-block-source]')!;
    expect(code.className).toBe('hljs');
    // The typing pause does not pass before the highlighter arrives.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    // jsdom gives the focus to no editable element without a tab index.
    code.tabIndex = 0;
    code.focus();
    code.textContent = 'let xy = 1;';
    code.dispatchEvent(new Event('input', { bubbles: true }));
    await highlighterOnDemand.loaded();
    for (let turn = 0; turn < 10 && code.className === 'hljs'; turn++) await Promise.resolve();
    expect(code.className).toBe('hljs language-js');
    expect(sourceText(code)).toBe('let xy = 1;');
    flushSourceWriteBacks(editor.view);
    expect(editor.view.state.doc.toString()).toBe('```js\nlet xy = 1;\n```\n\nend');
  });
});
