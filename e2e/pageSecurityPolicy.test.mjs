// The page's content-security policy as the running page enforces it: code
// that is not one of the page's own files never runs, and nothing is
// fetched from an outside address but pictures over HTTPS. Each case puts
// something into the page as an injected script or a hostile document
// could, and checks that it did not run, that the page reported the policy
// violation, and that the outside server (a loopback one) got no request.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { englishSettings, startEditor } from './editorHelpers.mjs';

/** A loopback server that answers every request with a tiny body and lists the paths asked for. */
async function startOutsideServer() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'Access-Control-Allow-Origin': '*' }).end('window.__ran = true;');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    requests,
    url: (path) => `http://127.0.0.1:${server.address().port}${path}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Each case's body runs in the page with `outside` (the server's address
// of a path) and `settle(outcome)`, which it calls once what it tried has
// failed or succeeded; `window.__ran` is set by code that ran.
const cases = [
  [
    'an inline script',
    'script-src',
    `const script = document.createElement('script');
     script.textContent = 'window.__ran = true;';
     document.head.append(script);
     setTimeout(() => settle('appended'), 300);`,
  ],
  [
    'eval',
    'script-src',
    `try { eval('window.__ran = true;'); settle('evaluated'); }
     catch (error) { settle(error.name); }`,
  ],
  [
    'new Function',
    'script-src',
    `try { new Function('window.__ran = true;')(); settle('evaluated'); }
     catch (error) { settle(error.name); }`,
  ],
  [
    'a script from an outside address',
    'script-src',
    `const script = document.createElement('script');
     script.src = outside('/probe.js');
     script.onload = () => settle('loaded');
     script.onerror = () => settle('refused');
     document.head.append(script);`,
  ],
  [
    'a picture over plain HTTP',
    'img-src',
    `const image = new Image();
     image.onload = () => settle('loaded');
     image.onerror = () => settle('refused');
     image.src = outside('/probe.png');
     document.body.append(image);`,
  ],
  [
    'a font from an outside address',
    'font-src',
    `new FontFace('probe', 'url(' + outside('/probe.woff2') + ')')
       .load().then(() => settle('loaded'), () => settle('refused'));`,
  ],
  [
    'a connection to an outside address',
    'connect-src',
    `fetch(outside('/probe.json')).then(() => settle('loaded'), () => settle('refused'));`,
  ],
];

describe("the page's content-security policy", () => {
  let app;
  let outside;
  before(async () => {
    outside = await startOutsideServer();
    app = await startEditor({ settings: englishSettings() });
  });
  after(async () => {
    await app?.close();
    await outside?.close();
  });

  for (const [name, directive, body] of cases) {
    test(`blocks ${name}`, async () => {
      outside.requests.length = 0;
      const result = await app.driver.executeAsyncScript(
        `const [base, done] = arguments;
         const outside = (path) => base + path;
         window.__ran = false;
         const violations = [];
         const record = (event) => violations.push(event.effectiveDirective || event.violatedDirective);
         document.addEventListener('securitypolicyviolation', record);
         const settle = (outcome) => setTimeout(() => {
           document.removeEventListener('securitypolicyviolation', record);
           done({ outcome, ran: window.__ran, violations });
         }, 100);
         ${body}`,
        [outside.url('')],
      );
      assert.equal(result.ran, false, `it ran (${result.outcome})`);
      assert.notEqual(result.outcome, 'loaded');
      assert.ok(
        result.violations.some((violated) => violated.startsWith(directive)),
        `violations: ${JSON.stringify(result.violations)}`,
      );
      assert.deepEqual(outside.requests, []);
    });
  }
});
