// axe-core, run in the page by the driver over every dialog and panel and
// over the sample document in each Markdown theme, light and dark. The
// rules the stylesheet decides (contrast, links told apart from text) may
// not fail, except colour contrast where the colour is one the design fixes
// below 4.5:1: the faint hint colour (and the heading marks drawn from it),
// the document link colour of the github, whitey, nord and vue themes (in
// the document and in the theme cards' samples), vue's code comment colour,
// and the text focus mode dims on purpose.
// Those are printed with their figures. The markup rules below (names,
// roles and their required parts, scrollable regions a keyboard reaches)
// may not fail either; the findings of any other rule are printed, for
// whoever owns that markup.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { root, waitInPage } from './harness.mjs';
import {
  closeTarget,
  lookTargets,
  menuItem,
  openSample,
  openTarget,
  settle,
  startLook,
  useLargeDisplay,
} from './look.mjs';
import { markdownThemeIds } from './editorHelpers.mjs';

const axeSource = readFileSync(join(root, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const themes = markdownThemeIds;
const themesWithFaintLinks = ['github', 'whitey', 'nord', 'vue'];

/** The axe rules whose outcome the stylesheet decides. */
const stylesheetRules = ['color-contrast', 'link-in-text-block'];
/** The axe rules on markup that may not fail. */
const markupRules = [
  'aria-input-field-name',
  'aria-required-attr',
  'aria-required-children',
  'aria-valid-attr-value',
  'list',
  'scrollable-region-focusable',
  'select-name',
];

/**
 * Runs axe over the page (loading it first when needed) and answers
 * { violations, allowed, markup }: each violation of a stylesheet rule or a
 * markup rule that may not fail as "rule: target (details)", the contrast
 * findings the design accepts with their colours and ratio, and the
 * findings of the other rules.
 */
async function audit(driver) {
  // The page's content-security policy refuses inline scripts; a script
  // the driver runs is not one, so axe's source runs as the driver's script.
  const loaded = await driver.executeScript(`return !!window.axe;`, []);
  if (!loaded) await driver.executeScript(`${axeSource}\n;window.axe = axe; return true;`, []);
  return driver.executeAsyncScript(
    `const [faintLinkThemes, failingRules, done] = arguments;
     const probe = document.createElement('span');
     probe.style.color = 'var(--fg-faint)';
     document.body.appendChild(probe);
     const faint = getComputedStyle(probe).color;
     probe.remove();
     const theme = document.documentElement.dataset.mdTheme;
     const colourOf = (value, inside) => {
       const probe = document.createElement('span');
       probe.style.color = value;
       inside.appendChild(probe);
       const colour = getComputedStyle(probe).color;
       probe.remove();
       return colour;
     };
     const dimmed = (element) => {
       for (let e = element; e && e.closest('.focus-mode'); e = e.parentElement)
         if (Number(getComputedStyle(e).opacity) < 1) return true;
       return false;
     };
     // Why a finding is kept as designed, or null.
     const accepted = (element) => {
       if (!element) return null;
       const colour = getComputedStyle(element).color;
       if (dimmed(element)) return 'focus mode dims';
       if (colour === faint) return 'faint text';
       if (element.closest('.cm-md-heading-mark')) return 'heading mark';
       const pane = element.closest('.md-theme-preview-pane');
       if (pane && faintLinkThemes.includes(pane.dataset.mdPreview) &&
           colour === colourOf('var(--preview-accent)', pane))
         return pane.dataset.mdPreview + ' sample link';
       if (theme === 'vue' && element.closest('.md-codeblock-box .hljs-comment') &&
           colour === colourOf('#7f848e', element))
         return 'code comment';
       if (faintLinkThemes.includes(theme) && element.closest('.cm-md-link') &&
           colour === colourOf('var(--md-accent)', element.closest('.editor-host')))
         return 'link';
       return null;
     };
     axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } })
       .then((result) => {
         const violations = [];
         const allowed = [];
         const markup = [];
         for (const rule of result.violations)
           for (const node of rule.nodes) {
             const target = node.target.join(' ');
             const element = typeof node.target[0] === 'string' ? document.querySelector(node.target[0]) : null;
             const data = node.any[0]?.data;
             const reason = rule.id === 'color-contrast' ? accepted(element) : null;
             if (reason)
               allowed.push(reason + ', ' + theme + ' ' + document.documentElement.dataset.theme + ': ' +
                 data.fgColor + ' on ' + data.bgColor + ' = ' + data.contrastRatio + ':1');
             else (failingRules.includes(rule.id) ? violations : markup).push(rule.id + ': ' + target + (data?.contrastRatio ? ' (' + data.fgColor + ' on ' + data.bgColor + ' = ' + data.contrastRatio + ':1)' : ' (' + node.failureSummary.replace(/\\s+/g, ' ').slice(0, 160) + ')'));
           }
         done({ violations, allowed, markup });
       }, (error) => done({ violations: ['axe failed: ' + error], allowed: [], markup: [] }));`,
    [themesWithFaintLinks, [...stylesheetRules, ...markupRules]],
  );
}

let stopDisplay;
before(() => {
  stopDisplay = useLargeDisplay();
});
after(() => stopDisplay?.());

const accepted = new Set();
const markupFindings = new Set();
after(() => {
  if (accepted.size > 0)
    console.log(`contrast below 4.5:1 kept as designed:\n  ${[...accepted].sort().join('\n  ')}`);
  if (markupFindings.size > 0)
    console.log(
      `markup findings (not the stylesheet's):\n  ${[...markupFindings].sort().join('\n  ')}`,
    );
});

for (const colorTheme of ['light', 'dark']) {
  describe(`accessibility, ${colorTheme}`, () => {
    let app;
    before(async () => {
      app = await startLook({ locale: 'en', colorTheme });
    });
    after(async () => app?.close());

    const check = async () => {
      const { violations, allowed, markup } = await audit(app.driver);
      for (const line of allowed) accepted.add(line);
      for (const line of markup) markupFindings.add(line.replace(/#[\w-]*\d{6,}[\w-]*/g, '#…'));
      assert.deepEqual(violations, []);
    };

    test('welcome page', async () => {
      await waitInPage(app.driver, `() => document.querySelector('.welcome-panel')`);
      await settle(app.driver);
      await check();
    });

    for (const target of lookTargets) {
      test(target.name, { todo: target.todo }, async () => {
        if (!app.sampleOpen) {
          await openSample(app);
          app.sampleOpen = true;
        }
        try {
          await openTarget(app.driver, target);
          await check();
        } finally {
          await closeTarget(app.driver, target).catch(() => undefined);
        }
      });
    }

    for (const theme of themes) {
      test(`document in ${theme}`, async () => {
        await menuItem(app.driver, `theme:${theme}`);
        await waitInPage(
          app.driver,
          `() => document.documentElement.dataset.mdTheme === '${theme}'`,
        );
        await settle(app.driver);
        await check();
      });
    }
  });
}
