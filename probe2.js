const p = require(process.env.HOME + '/.cache/flossrun-web/node/node_modules/puppeteer-core');
(async () => { const b = await p.launch({executablePath: '/usr/bin/chromium', headless: 'new', args: ['--no-sandbox']});
  const ctx = await b.createBrowserContext(); const pg = await ctx.newPage();
  const cdp = await pg.createCDPSession(); await cdp.send('Network.enable');
  if (process.argv[2] === 'a') await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  if (process.argv[2] === 'b') await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 40, downloadThroughput: 2.5e6, uploadThroughput: 2.5e6});
  await pg.goto('http://127.0.0.1:18765/x'); console.log(process.argv[2], await pg.evaluate(() => document.body.innerText));
  await b.close(); })();
