// The title bar at narrow widths, with the update button shown: the product
// name and the dot after it are shown whole or not at all, together, and the
// document's name stays while the update button keeps to its slot (232, 180
// and 136 px by width), its label cut short with an ellipsis where it does
// not fit and whole in its tooltip, in both languages.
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
     const name = centre.querySelector('.file-name');
     const nameBox = name.getBoundingClientRect();
     const nameShown = getComputedStyle(name).display === 'none' ? 0
       : Math.max(0, Math.min(nameBox.right, area.right) - Math.max(nameBox.left, area.left));
     const control = document.querySelector('.update-control');
     const label = control.querySelector('.update-control-label');
     const labelBox = label.getBoundingClientRect();
     const width = window.innerWidth;
     return {
       brand: shown(centre.querySelector('.titlebar-brand')),
       dot: shown(centre.querySelector('.titlebar-dot')),
       file: shown(centre.querySelector('.file-name')) === 'gone' ? 'gone' : 'shown',
       // The document's name counts as kept while 40 px of it show (all of a shorter one).
       name: nameShown >= Math.min(40, name.scrollWidth) ? 'kept' : 'lost',
       // A label drawn without width is out of sight (the icon stands for it).
       update: labelBox.width < 1 ? 'icon' : label.scrollWidth <= label.clientWidth ? 'whole' : 'cut',
       // The control within its slot, a cut label ending in an ellipsis, the whole label as tooltip.
       slot: control.getBoundingClientRect().width <= (width <= 760 ? 136 : width <= 1100 ? 180 : 232) + 0.5,
       ellipsis: getComputedStyle(label).textOverflow === 'ellipsis',
       tooltip: control.title === label.textContent && label.textContent !== '',
     };`,
    [],
  );
}

/** The title bar's centre at each width from 700 to 1000 px, 10 px apart. */
async function centrePartsByWidth(driver) {
  const sweep = [];
  for (let width = 700; width <= 1000; width += 10) {
    await setViewport(driver, width, 600);
    await settle(driver);
    sweep.push({ width, parts: await centreParts(driver) });
  }
  return sweep;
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
      const sweep = await centrePartsByWidth(app.driver);
      const seen = sweep.map(
        ({ width, parts }) => `${width}: ${parts.brand}/${parts.dot} (document name ${parts.file})`,
      );
      for (const { width, parts } of sweep) {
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

    test("keeps the document's name, and the update button in its slot with its label shown, from 700 to 1000 px", async () => {
      const seen = (await centrePartsByWidth(app.driver)).map(
        ({ width, parts }) =>
          `${width}: document name ${parts.name}, update label ${parts.update}` +
          `${parts.slot ? '' : ' beyond its slot'}` +
          `${parts.update === 'cut' && !parts.ellipsis ? ' without ellipsis' : ''}` +
          `${parts.tooltip ? '' : ' without tooltip'}`,
      );
      const wrong = seen.filter((s) => /name lost|label icon|beyond|without/.test(s));
      assert.deepEqual(wrong, [], seen.join('\n'));
      // The label is whole where there is room.
      assert.ok(
        seen.some((s) => s.endsWith('label whole')),
        seen.join('\n'),
      );
    });
  });
}
