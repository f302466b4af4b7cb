// Settings › Appearance on the real program, in English and Chinese, from
// 800×600 to 1920×1080: the colour theme's label and description stand
// whole beside or above its cards (never under them), and every sample text
// of the theme cards shows whole: not shortened with an ellipsis, not cut
// by the card's frame.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  lookTargets,
  openSample,
  openTarget,
  setViewport,
  settle,
  startLook,
  useLargeDisplay,
} from './look.mjs';

const sizes = [
  [800, 600],
  [1100, 700],
  [1920, 1080],
];

/** One line per text of the page that is cut, overlapped or shortened. */
async function appearanceProblems(driver) {
  return driver.executeScript(
    `const problems = [];
     const name = (el) => '.' + [...el.classList].join('.') + ' "' + el.textContent.trim().slice(0, 24) + '"';
     const box = (el) => el.getBoundingClientRect();
     const meets = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
     // The colour theme's row: its label and description beside or above the cards.
     const picker = document.querySelector('.settings-content .theme-picker:not(.markdown-theme-picker)');
     const row = picker.closest('.settings-item');
     for (const text of row.querySelectorAll('.settings-item-label, .settings-item-desc')) {
       if (meets(box(text), box(picker))) problems.push('under the cards: ' + name(text));
       // The label on one line (as wide as its text); the description breaking only between words.
       const probe = document.createElement('span');
       probe.style.cssText = 'position:fixed;left:0;top:0;white-space:nowrap;visibility:hidden';
       probe.style.font = getComputedStyle(text).font;
       const words = text.classList.contains('settings-item-label') ? [text.textContent] : text.textContent.split(/\\s+/);
       document.body.append(probe);
       for (const word of words) {
         probe.textContent = word;
         if (probe.getBoundingClientRect().width > box(text).width + 0.5) problems.push('too narrow for "' + word + '": ' + name(text));
       }
       probe.remove();
     }
     // Every text of the cards: whole in its own box and inside every box around it that hides overflow.
     const texts = document.querySelectorAll('.theme-picker .theme-preview-h, .theme-picker .theme-preview-p, ' +
       '.theme-picker .theme-preview-code, .theme-picker .md-theme-preview-title, .theme-picker .md-theme-preview-code, ' +
       '.theme-picker .theme-picker-label, .theme-picker .theme-picker-sub');
     for (const text of texts) {
       if (text.scrollWidth > text.clientWidth + 0.5 || text.scrollHeight > text.clientHeight + 0.5) {
         problems.push('shortened: ' + name(text) + ' (' + text.scrollWidth + ' > ' + text.clientWidth + ')');
         continue;
       }
       const own = box(text);
       for (let up = text.parentElement; up && !up.classList.contains('theme-picker'); up = up.parentElement) {
         if (getComputedStyle(up).overflow === 'visible') continue;
         const frame = box(up);
         if (own.left < frame.left - 0.5 || own.right > frame.right + 0.5 || own.top < frame.top - 0.5 || own.bottom > frame.bottom + 0.5) {
           problems.push('cut by .' + [...up.classList].join('.') + ': ' + name(text));
           break;
         }
       }
     }
     return [...new Set(problems)];`,
    [],
  );
}

let restoreDisplay;
before(() => {
  restoreDisplay = useLargeDisplay();
});
after(() => restoreDisplay?.());

for (const locale of ['en', 'zh-CN']) {
  describe(`Settings › Appearance in ${locale}`, () => {
    let app;
    before(async () => {
      app = await startLook({ locale, colorTheme: 'light' });
      await openSample(app);
      await openTarget(
        app.driver,
        lookTargets.find((target) => target.name === 'settings-appearance'),
      );
    });
    after(async () => app?.close());

    for (const [width, height] of sizes) {
      test(`shows the colour theme's texts and the cards' samples whole at ${width}×${height}`, async () => {
        await setViewport(app.driver, width, height);
        await settle(app.driver);
        assert.deepEqual(await appearanceProblems(app.driver), []);
      });
    }
  });
}
