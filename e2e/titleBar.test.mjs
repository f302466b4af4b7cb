// The title bar's centre at narrow widths, with the update button shown: the
// product name and the dot after it are shown whole or not at all, together,
// in both languages.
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

/** How the centre's parts show: each 'whole', 'cut' (clipped or shortened) or 'gone'. */
async function centreParts(driver) {
  return driver.executeScript(
    `const centre = document.querySelector('.titlebar .titlebar-center');
     const area = centre.getBoundingClientRect();
     const shown = (element) => {
       const box = element.getBoundingClientRect();
       const left = Math.max(box.left, area.left), right = Math.min(box.right, area.right);
       const top = Math.max(box.top, area.top), bottom = Math.min(box.bottom, area.bottom);
       if (getComputedStyle(element).display === 'none' || right - left < 1 || bottom - top < 1) return 'gone';
       const whole = right - left >= box.width - 0.5 && bottom - top >= box.height - 0.5
         && element.scrollWidth <= element.clientWidth;
       return whole ? 'whole' : 'cut';
     };
     return {
       brand: shown(centre.querySelector('.titlebar-brand')),
       dot: shown(centre.querySelector('.titlebar-dot')),
       file: shown(centre.querySelector('.file-name')) === 'gone' ? 'gone' : 'shown',
     };`,
    [],
  );
}

for (const locale of ['en', 'zh-CN']) {
  describe(`the title bar's name in ${locale} with the update button shown`, () => {
    let app;
    let restoreDisplay;
    before(async () => {
      restoreDisplay = useLargeDisplay();
      app = await startLook({ locale, colorTheme: 'light' });
      await openSample(app);
      // The look session's update server offers a version, and a check finds it.
      await openTarget(
        app.driver,
        lookTargets.find((target) => target.name === 'update-available'),
      );
    });
    after(async () => {
      await app?.close();
      restoreDisplay?.();
    });

    test('shows the name and its dot whole and together, or neither, from 700 to 1000 px', async () => {
      const { driver } = app;
      const seen = [];
      for (let width = 700; width <= 1000; width += 10) {
        await setViewport(driver, width, 600);
        await settle(driver);
        const parts = await centreParts(driver);
        seen.push(`${width}: ${parts.brand}/${parts.dot} (document name ${parts.file})`);
        assert.ok(
          (parts.brand === 'whole' && parts.dot === 'whole') ||
            (parts.brand === 'gone' && parts.dot === 'gone'),
          `at ${width} px the name is ${parts.brand} and its dot ${parts.dot}\n${seen.join('\n')}`,
        );
      }
      // Both states are met in the range: the check above saw each.
      assert.ok(
        seen.some((s) => s.includes(': whole/whole')),
        seen.join('\n'),
      );
      assert.ok(
        seen.some((s) => s.includes(': gone/gone')),
        seen.join('\n'),
      );
    });
  });
}
