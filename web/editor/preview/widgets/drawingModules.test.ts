// @vitest-environment jsdom
// KaTeX and the highlighter arrive after the first draw: until then the
// preview shows the formula's TeX and the code plain in its frame, and when
// they arrive the same editor draws them properly, without being reopened.
import { ensureSyntaxTree } from '@codemirror/language';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../../base/messages';
import {
  createEditorCore,
  type EditorCore,
  editorOptionsForTests,
  stubLayoutForEditorTests,
} from '../../testSupport';
import {
  highlighterOnDemand,
  katexOnDemand,
  onDemand,
  onDrawingModuleArrived,
} from './drawingModules';

stubLayoutForEditorTests();
setLocale('en');

const doc = [
  'Inline $y^2$ here.',
  '',
  '$$',
  'x^2',
  '$$',
  '',
  '```js',
  'let x = 1;',
  '```',
  '',
  '```',
  'plain',
  '```',
  '',
  'end',
].join('\n');

let core: EditorCore | null = null;
afterEach(() => {
  core?.destroy();
  core = null;
  document.body.textContent = '';
});

function open(text: string): EditorCore {
  const host = document.createElement('div');
  document.body.append(host);
  core = createEditorCore(host, text, editorOptionsForTests());
  ensureSyntaxTree(core.view.state, core.view.state.doc.length, 5000);
  core.view.dispatch({});
  return core;
}

/** What the formulas and code blocks show. */
function drawn(editor: EditorCore) {
  const content = editor.view.contentDOM;
  const all = (selector: string) => [...content.querySelectorAll<HTMLElement>(selector)];
  return {
    waitingFormulas: all('.md-math-waiting').map((e) => e.textContent),
    typesetFormulas: all('.md-math-inline .katex, .md-math-render .katex').length,
    codeClasses: all('.md-codeblock-widget code').map((e) => e.className),
    keywords: all('.md-codeblock-widget .hljs-keyword').map((e) => e.textContent),
    katexStylesheet: document.head.querySelector('style[data-vorlane="katex"]') !== null,
  };
}

// KaTeX and the highlighter load for real: seconds on a loaded machine.
describe('formulas and code drawn before their modules arrive', { timeout: 60_000 }, () => {
  it('show their source first, then are drawn in place once KaTeX and the highlighter arrive', async () => {
    const editor = open(doc);
    expect(drawn(editor)).toEqual({
      waitingFormulas: ['y^2', 'x^2'],
      typesetFormulas: 0,
      codeClasses: ['hljs', 'hljs'],
      keywords: [],
      katexStylesheet: false,
    });
    await Promise.all([katexOnDemand.loaded(), highlighterOnDemand.loaded()]);
    await vi.waitFor(() =>
      expect(drawn(editor)).toEqual({
        waitingFormulas: [],
        typesetFormulas: 2,
        codeClasses: ['hljs language-js', 'hljs'],
        keywords: ['let'],
        katexStylesheet: true,
      }),
    );
  });
});

describe('a module loaded on demand', () => {
  it('loads once on the first request, answers null until it arrives, then tells the views', async () => {
    let resolve: (value: string) => void = () => undefined;
    const load = vi.fn(() => new Promise<string>((done) => (resolve = done)));
    const arrivals = vi.fn();
    const stop = onDrawingModuleArrived(arrivals);
    const module = onDemand('test module', load);
    expect(load).not.toHaveBeenCalled();
    expect([module.get(), module.get()]).toEqual([null, null]);
    expect(load).toHaveBeenCalledTimes(1);
    resolve('ready');
    await expect(module.loaded()).resolves.toBe('ready');
    expect(module.get()).toBe('ready');
    expect(load).toHaveBeenCalledTimes(1);
    expect(arrivals).toHaveBeenCalledTimes(1);
    stop();
  });

  it('logs a failed load once and leaves the source shown instead of retrying', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const load = vi.fn(() => Promise.reject(new Error('chunk missing')));
    const module = onDemand('test module', load);
    expect(module.get()).toBeNull();
    await expect(module.loaded()).rejects.toThrow('chunk missing');
    expect(module.get()).toBeNull();
    expect(load).toHaveBeenCalledTimes(1);
    expect(errors).toHaveBeenCalledTimes(1);
    errors.mockRestore();
  });
});

describe('loading the drawing modules at idle times', { timeout: 60_000 }, () => {
  /** A fresh copy of the modules (none loaded yet) and a schedule whose turns the test runs. */
  async function freshModules() {
    vi.resetModules();
    const modules = await import('./drawingModules');
    const turns: (() => void)[] = [];
    const schedule = vi.fn((callback: () => void) => {
      turns.push(callback);
      return () => turns.splice(turns.indexOf(callback), 1);
    });
    const arrived: string[] = [];
    const stop = modules.onDrawingModuleArrived(() =>
      arrived.push(
        modules.katexOnDemand.get() && !arrived.includes('KaTeX') ? 'KaTeX' : 'highlighter',
      ),
    );
    return { modules, turns, schedule, arrived, stop };
  }

  it('loads KaTeX in one turn and the highlighter in the next, asked only once KaTeX is there', async () => {
    const { modules, turns, schedule, arrived, stop } = await freshModules();
    modules.loadDrawingModulesAtIdle(schedule);
    expect(turns).toHaveLength(1);
    expect(arrived).toEqual([]);

    turns.shift()?.();
    await modules.katexOnDemand.loaded();
    expect(arrived).toEqual(['KaTeX']);
    await vi.waitFor(() => expect(turns).toHaveLength(1));

    turns.shift()?.();
    await modules.highlighterOnDemand.loaded();
    expect(arrived).toEqual(['KaTeX', 'highlighter']);
    await Promise.resolve();
    expect(turns).toHaveLength(0);
    stop();
  });

  it('withdrawn before its turn, loads nothing', async () => {
    const { modules, turns, schedule, arrived, stop } = await freshModules();
    const cancel = modules.loadDrawingModulesAtIdle(schedule);
    cancel();
    expect(turns).toHaveLength(0);
    await new Promise((done) => setTimeout(done, 50));
    expect(arrived).toEqual([]);
    stop();
  });
});
