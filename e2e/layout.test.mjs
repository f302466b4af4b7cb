// The layout of every dialog and panel, in English and Chinese, at 800×600
// and 1920×1080: nothing lies outside the viewport, and no text runs past
// its box unless the box ends it with an ellipsis or scrolls. One row per
// dialog or panel and size; a failing row names the elements.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitInPage } from './harness.mjs';
import {
  closeTarget,
  layoutProblems,
  lookTargets,
  openSample,
  openTarget,
  setViewport,
  settle,
  startLook,
  useLargeDisplay,
  viewportSizes,
} from './look.mjs';

// The check itself, on boxes put into the page: what it must report and
// what it must let pass.
const checkCases = [
  [
    'a box past the right edge',
    'position:fixed;left:780px;top:40px;width:60px;height:20px',
    'x',
    true,
  ],
  [
    'a box below the bottom edge',
    'position:fixed;left:10px;top:590px;width:60px;height:20px',
    'x',
    true,
  ],
  [
    'text cut by a hidden overflow',
    'position:fixed;left:10px;top:40px;width:40px;white-space:nowrap;overflow:hidden',
    'a long label that is cut',
    true,
  ],
  [
    'text spilling out of its box',
    'position:fixed;left:10px;top:40px;width:40px;white-space:nowrap',
    'a long label that spills',
    true,
  ],
  [
    'text ended by an ellipsis',
    'position:fixed;left:10px;top:40px;width:40px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis',
    'a long label with an ellipsis',
    false,
  ],
  [
    'text in a box that scrolls',
    'position:fixed;left:10px;top:40px;width:40px;white-space:nowrap;overflow-x:auto',
    'a long label that scrolls',
    false,
  ],
  ['a box that fits', 'position:fixed;left:10px;top:40px;width:200px', 'short', false],
];

let stopDisplay;
before(() => {
  stopDisplay = useLargeDisplay();
});
after(() => stopDisplay?.());

for (const locale of ['en', 'zh']) {
  describe(`layout in ${locale}`, () => {
    let app;
    let sampleOpen = false;
    before(async () => {
      app = await startLook({ locale, colorTheme: 'light' });
    });
    after(async () => app?.close());

    if (locale === 'en') {
      test('the check reports boxes outside the window and cut text, and nothing else', async () => {
        await setViewport(app.driver, 800, 600);
        for (const [name, style, text, reported] of checkCases) {
          await app.driver.executeScript(
            `const box = document.createElement('div');
             box.id = 'layout-fixture';
             box.style.cssText = arguments[0];
             box.textContent = arguments[1];
             document.body.appendChild(box);`,
            [style, text],
          );
          const problems = (await layoutProblems(app.driver)).filter((p) =>
            p.includes('#layout-fixture'),
          );
          await app.driver.executeScript(`document.getElementById('layout-fixture').remove();`, []);
          assert.equal(problems.length > 0, reported, `${name}: ${problems.join('; ')}`);
        }
      });
    }

    for (const [width, height] of viewportSizes) {
      test(`welcome page at ${width}×${height}`, async () => {
        await setViewport(app.driver, width, height);
        await waitInPage(app.driver, `() => document.querySelector('.welcome-panel')`);
        await settle(app.driver);
        assert.deepEqual(await layoutProblems(app.driver), []);
      });
    }

    for (const [width, height] of viewportSizes) {
      for (const target of lookTargets) {
        test(`${target.name} at ${width}×${height}`, { todo: target.todo }, async () => {
          if (!sampleOpen) {
            await openSample(app);
            sampleOpen = true;
          }
          await setViewport(app.driver, width, height);
          try {
            await openTarget(app.driver, target);
            assert.deepEqual(await layoutProblems(app.driver), []);
          } finally {
            await closeTarget(app.driver, target).catch(() => undefined);
          }
        });
      }
    }

    // After the rows: once offered, the update stays in the title bar.
    test('an offered update shows its version whole in a 760 px window', async () => {
      const { driver } = app;
      await setViewport(driver, 760, 600);
      await openTarget(
        driver,
        lookTargets.find((target) => target.name === 'update-available'),
      );
      // The texts of the control that show uncut, and its tooltip.
      const shown = await driver.executeScript(
        `const control = document.querySelector('.update-control.available');
         const texts = [...control.querySelectorAll('span')]
           .filter((e) => e.getBoundingClientRect().width > 1 && e.scrollWidth <= e.clientWidth)
           .map((e) => e.textContent);
         return { texts, title: control.title };`,
        [],
      );
      assert.ok(
        shown.texts.some((text) => text.includes('v99.0.0')),
        `shown uncut: ${JSON.stringify(shown.texts)}`,
      );
      assert.equal(shown.title, locale === 'en' ? 'Update to v99.0.0' : '更新到 v99.0.0');
    });
  });
}
