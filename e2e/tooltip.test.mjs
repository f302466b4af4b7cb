// The page's native tooltips (an element's title, shown by GTK) on the real
// program: one that shows while the window is maximized through its button
// does not stay on screen afterwards.
import { test, describe, before, after } from 'node:test';
import { execFileSync } from 'node:child_process';
import {
  englishSettings,
  eventually,
  clickWhere,
  programPid,
  programWindow,
  startEditor,
  windowState,
} from './editorHelpers.mjs';

/** The program's tooltip windows that are on screen now. */
function tooltipsOnScreen() {
  const tree = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8' });
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((match) => match[1]);
  return ids.filter((id) => {
    try {
      const type = execFileSync('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], { encoding: 'utf8' });
      if (!type.includes('_NET_WM_WINDOW_TYPE_TOOLTIP')) return false;
      const info = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
      return info.includes('Map State: IsViewable');
    } catch {
      return false; // the window went away meanwhile
    }
  });
}

describe('the maximize button', () => {
  let app;
  let window;

  before(async () => {
    app = await startEditor({ settings: englishSettings() });
    window = await eventually(() => programWindow(programPid(app.home)));
  });
  after(async () => app?.close());

  test('leaves no "Maximize" tooltip behind', async () => {
    // Resting on the button shows its title as a native tooltip. GTK puts
    // it at the X pointer, which rests inside the window in the middle of
    // the screen while WebDriver's pointer moves in the page only.
    const button = await app.driver.executeScript(
      `return document.querySelector('.wc-maximize');`,
      [],
    );
    await app.driver.performActions([
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: button, x: 0, y: 0 }],
      },
    ]);
    await eventually(() => tooltipsOnScreen().length > 0);

    await clickWhere(app.driver, `return document.querySelector('.wc-maximize');`);
    await eventually(() => windowState(window).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await eventually(() => tooltipsOnScreen().length === 0);
  });
});
