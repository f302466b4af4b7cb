import { test } from 'node:test';
import { createServer } from 'node:http';
import { launch, makeHome, invoke } from './harness.mjs';

test('repro', async () => {
  let release = [];
  const server = createServer((req, res) => {
    release.push(() => {
      const ids = [];
      for (let i = 0; i < 200; i++) ids.push({ id: 'm' + i + '-' + 'x'.repeat(40000) });
      res.writeHead(200, { 'content-type': 'application/json' });
      res.end(JSON.stringify({ data: ids }));
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  const home = makeHome();
  const app = await launch({ home, cwd: home.home });
  await app.driver.setTimeouts(undefined, undefined, 600_000);
  for (let round = 0; round < Number(process.env.ROUNDS ?? 4); round++) {
    await app.driver.executeScript(`
      window.__pending = [];
      for (let i = 0; i < 4; i++) window.__pending.push(window.__VORLANE__.invoke('list_ai_models', {request: {provider: 'openai', protocol: 'openai', baseUrl: 'http://127.0.0.1:${port}/v1', apiKey: 'k', requiresKey: false}}).then((v) => 'ok ' + JSON.stringify(v).length, (e) => 'err ' + String(e).slice(0, 80)));
    `, []);
    await new Promise((r) => setTimeout(r, 12500));
    // new shared context
    const big = await app.driver.executeAsyncScript(`const done = arguments[0]; Promise.all([1,2,3].map(() => window.__VORLANE__.invoke('write_file', {path: 1, content: 'y'.repeat(5000000)}).catch((e) => String(e).length))).then(done);`, []);
    console.log(round, big);
    for (const r of release.splice(0)) r();
    console.log(round, await app.driver.executeAsyncScript(`const done = arguments[0]; Promise.all(window.__pending).then(done);`, []));
    await new Promise((r) => setTimeout(r, 12500));
    console.log(round, JSON.stringify(await invoke(app.driver, 'plugin:app|version')));
  }
  await app.close();
  server.close();
});
