// The browser build in headless Chromium: it boots, draws, takes a tap and a hold, keeps its saved
// data across a reload, logs no error, on a first visit over a throttled network stays small
// and quick to its first frame, and replays a run the desktop build recorded to the same level
// line (refusing a damaged or foreign one as the desktop does).
// Usage: FLOSSRUN=DESKTOP_FLOSSRUN node page_test.js SITE_DIR [SCREENSHOT.png]
// FLOSSRUN is the desktop build of the same checkout (the Makefile's build/app/flossrun): it
// makes the recording, which is written under SITE_DIR/recordings for the page to fetch.
// Chromium is the machine's own (/usr/bin/chromium); puppeteer-core comes from the cache that
// scripts/setup.sh fills (FLOSS_NODE_MODULES overrides where).
'use strict';

const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const site = path.resolve(process.argv[2] || 'build-web/site');
const shot = path.resolve(process.argv[3] || path.join(site, '..', 'page-test.png'));
const cache = process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache');
const modules = process.env.FLOSS_NODE_MODULES || path.join(cache, 'flossrun-web', 'node', 'node_modules');
const puppeteer = require(path.join(modules, 'puppeteer-core'));

// The game's status numbers (app/browser_main.cpp).
const PLAYER = {none: 0, run: 1, rollRun: 2, done: 3};
const BANNER = {none: 0, win: 1, lose: 2};

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok   ${name}${detail ? ` (${detail})` : ''}`);
  } else {
    failed++;
    console.log(`FAIL ${name}${detail ? `: ${detail}` : ''}`);
  }
  return ok;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function status(page) {
  try {
    return await page.evaluate(() => (window.Module && Module.calledRun ? Module.flossStatus() : null));
  } catch (e) {
    return null;
  }
}

// Polls the game's status until `pred` holds; the last status, or null on time-out.
async function waitFor(page, pred, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let s = null;
  while (Date.now() < end) {
    s = await status(page);
    if (s && pred(s)) return s;
    await sleep(20);
  }
  return null;
}

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced), enough to see what was drawn.
function decodePng(buf) {
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG depth or interlace');
      channels = {2: 3, 6: 4}[data[9]];
      if (!channels) throw new Error(`unexpected PNG colour type ${data[9]}`);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return {width, height, channels, pixels: out};
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(__dirname, '..', '..', 'scripts', 'serve-web.py'), site, '0'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    server.on('error', reject);
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
      if (m) resolve({server, url: m[0]});
    });
    setTimeout(() => reject(new Error('the page server did not start')), 10000);
  });
}

// A player's first visit over a modest line: the page in a fresh context with an empty cache,
// Chromium's network emulated at 20 Mbit/s each way and 40 ms of latency. What crosses the wire
// (compressed bodies and headers) and the time to the first drawn frame are the measure.
const THROTTLE = {offline: false, latency: 40, downloadThroughput: 20e6 / 8, uploadThroughput: 20e6 / 8};
const TRANSFER_GOAL = 1.6e6;
const FIRST_FRAME_GOAL_MS = 2000;

async function throttledRun(browser, url, errors) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({width: 540, height: 960});
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    page.on('pageerror', (e) => errors.push(String(e)));
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    await cdp.send('Network.emulateNetworkConditions', THROTTLE);
    const requests = new Map();
    const start = Date.now();
    cdp.on('Network.responseReceived', (e) => {
      requests.set(e.requestId, {url: e.response.url, encoding: (e.response.headers['Content-Encoding'] ||
                                                                 e.response.headers['content-encoding'] || ''),
                                 bytes: 0});
    });
    let lastByteMs = 0;
    cdp.on('Network.loadingFinished', (e) => {
      const r = requests.get(e.requestId);
      if (r) r.bytes = e.encodedDataLength;
      lastByteMs = Date.now() - start;
    });
    await page.goto(url, {waitUntil: 'load'});
    const first = await waitFor(page, (s) => s.frames >= 1, 30000);
    const firstFrameMs = Date.now() - start;
    const list = [...requests.values()];
    const transferred = list.reduce((sum, r) => sum + r.bytes, 0);
    const parts = list.filter((r) => r.bytes > 10000)
                      .map((r) => `${path.basename(new URL(r.url).pathname)} ${(r.bytes / 1e6).toFixed(2)} MB` +
                                  (r.encoding ? ` ${r.encoding}` : ''))
                      .join(', ');
    check('the first visit transfers at most 1.6 MB', first !== null && transferred <= TRANSFER_GOAL,
          `${(transferred / 1e6).toFixed(2)} MB in ${list.length} responses: ${parts}`);
    // The time is a figure, not a verdict: it moves with the machine's load (the goal is kept
    // beside it, as the benchmarks keep theirs).
    check('the first visit draws a frame at 20 Mbit/s and 40 ms latency', first !== null,
          first ? `${firstFrameMs} ms after load started (goal ${FIRST_FRAME_GOAL_MS} ms), ` +
                      `the last byte at ${lastByteMs} ms`
                : 'no frame in 30 s');
  } finally {
    await context.close();
  }
}

// The desktop build plays the first level with the autopilot in a fresh data folder and records
// it where the page can fetch it. Its level lines without the frame they came at (the browser's
// boot takes other frames; the level's own frame count is in the line), or the reason it failed.
function recordOnDesktop(flossrun, file) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'flossrun-record-'));
  try {
    const run = spawnSync(flossrun, ['--headless', '--autoplay', '--levels', '1', '--record', file,
                                     '--data-dir', data],
                          {encoding: 'utf8', timeout: 120000});
    if (run.status !== 0 || !fs.existsSync(file)) {
      return {error: `status ${run.status}: ${(run.stderr || String(run.error || '')).trim()}`};
    }
    return {levels: levelLines(run.stdout)};
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
}

// "frame 1234  level 1 won   layers 5 ..." as "level 1 won   layers 5 ...".
function levelLines(text) {
  return text.split('\n').map((l) => /^frame +\d+ +(level \d+ .*)$/.exec(l)).filter((m) => m).map((m) => m[1]);
}

// What the desktop says of a recording it refuses, played from SITE_DIR so that it names the
// file as the page does: its "flossrun: ..." line and its exit status.
function refusalOnDesktop(flossrun, name) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'flossrun-refuse-'));
  try {
    const run = spawnSync(flossrun, ['--headless', '--replay', name, '--data-dir', data],
                          {cwd: site, encoding: 'utf8', timeout: 120000});
    const line = (run.stderr || '').split('\n').find((l) => l.startsWith('flossrun: '));
    return {status: run.status, line: line || `no message (status ${run.status})`};
  } finally {
    fs.rmSync(data, {recursive: true, force: true});
  }
}

// Opens `query` on the page in a context of its own (no saved data) or in `context`; the page
// and every console line it writes, in order.
async function openWithLog(browser, url, query, context) {
  const page = await (context || browser).newPage();
  await page.setViewport({width: 540, height: 960});
  const log = [];
  page.on('console', (m) => {
    log.push({type: m.type(), text: m.text()});
    if (process.env.FLOSS_PAGE_LOG) console.log(`  ${query}: ${m.text()}`);
  });
  page.on('pageerror', (e) => log.push({type: 'error', text: String(e)}));
  await page.goto(`${url}${query}`, {waitUntil: 'load'});
  return {page, log};
}

async function waitForLine(log, pred, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const found = log.find(pred);
    if (found) return found;
    await sleep(100);
  }
  return null;
}

// A run recorded by the desktop build is played by the page, from the page's own origin, to the
// same level lines; a replay plays in a data folder of its own, so the stored level of the
// context it runs in (`context`, which holds `storedLevel`) neither refuses it nor changes.
async function replayChecks(browser, url, context, storedLevel, errors) {
  const flossrun = process.env.FLOSSRUN ? path.resolve(process.env.FLOSSRUN) : '';
  if (!check('the desktop build is there to record a run', flossrun !== '' && fs.existsSync(flossrun),
             `FLOSSRUN=${process.env.FLOSSRUN || ''}`)) {
    return;
  }
  const folder = path.join(site, 'recordings');
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder);
  try {
    const file = path.join(folder, 'level1.rec');
    const desktop = recordOnDesktop(flossrun, file);
    if (!check('the desktop build records the autopilot\'s first level', !desktop.error && desktop.levels.length === 1,
               desktop.error || desktop.levels.join(' | '))) {
      return;
    }
    const {page, log} = await openWithLog(browser, url, '?replay=recordings/level1.rec', context);
    try {
      const args = await page.evaluate(() => Module.arguments.join(' '));
      check('the page passes the recording it fetched to the program',
            args === '--data-dir /data --replay recordings/level1.rec', `arguments: ${args}`);
      const start = Date.now();
      const ended = await waitForLine(log, (m) => /^replay ended/.test(m.text) || m.type === 'error', 120000);
      const levels = levelLines(log.map((m) => m.text).join('\n'));
      check('the page replays the desktop\'s recording to the same verdict and layers',
            ended !== null && ended.type !== 'error' && levels.join('|') === desktop.levels.join('|'),
            `desktop: ${desktop.levels.join(' | ')}; page: ${levels.join(' | ') || 'no level line'}` +
                (ended ? ` (${ended.text}, ${((Date.now() - start) / 1000).toFixed(1)} s)` : ' (no end in 120 s)'));
      log.filter((m) => m.type === 'error').forEach((m) => errors.push(m.text));
    } finally {
      await page.close();
    }
    if (context) {
      const {page: after} = await openWithLog(browser, url, '', context);
      try {
        const back = await waitFor(after, (s) => s.frames >= 1, 20000);
        check('a replay leaves the player\'s stored level as it was', back !== null && back.level === storedLevel,
              back ? `level ${back.level}, ${storedLevel} before the replay` : 'no frame');
      } finally {
        await after.close();
      }
    }

    // Recordings the program refuses: said on the page and on the console in the words the
    // desktop uses for the same file, and nothing is played.
    const text = fs.readFileSync(file, 'utf8');
    const refused = [
      {name: 'other-build', text: text.replace(/^build .*$/m, 'build 7 0123abc')},
      {name: 'cut-short', text: text.split('\n').filter((l) => !/^end /.test(l)).join('\n')},
      {name: 'missing', text: null},
    ];
    for (const c of refused) {
      const name = `recordings/${c.name}.rec`;
      if (c.text !== null) fs.writeFileSync(path.join(site, name), c.text);
      const said = refusalOnDesktop(flossrun, name);
      const ctx = await browser.createBrowserContext();
      try {
        const {page, log} = await openWithLog(browser, url, `?replay=${name}`, ctx);
        const shown = await waitForLine(log, (m) => m.type === 'error' && m.text.startsWith('flossrun: '), 60000);
        const onPage = await page.evaluate(() => ({
          text: document.getElementById('what').textContent,
          shown: getComputedStyle(document.getElementById('loading')).display !== 'none',
        }));
        const s = await status(page);
        check(`the page refuses the ${c.name} recording as the desktop does`,
              said.status === 2 && shown !== null && shown.text === said.line && onPage.shown &&
                  onPage.text === said.line && (s === null || s.presses === 0),
              `desktop (status ${said.status}): ${said.line}; page: ${onPage.shown ? onPage.text : 'nothing shown'}`);
        // Only the refusal is an error there (and, of a missing file, the browser's line on the 404).
        const fetchFailed = (m) => c.text === null && /Failed to load resource: .*\b404\b/.test(m.text);
        log.filter((m) => m.type === 'error' && m !== shown && !fetchFailed(m)).forEach((m) => errors.push(m.text));
      } finally {
        await ctx.close();
      }
    }
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

async function main() {
  const download = ['flossrun.wasm', 'flossrun.js', 'flossrun.data']
                       .reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
  const {server, url} = await startServer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'flossrun-page-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: 'new',
    userDataDir: profile,  // a fresh profile: no saved data from an earlier run
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=user-gesture-required'],
  });
  const errors = [];
  const messages = [];
  try {
    // First, while no other page of the test takes the machine's time.
    await throttledRun(browser, url, errors);
    const page = await browser.newPage();
    await page.setViewport({width: 540, height: 960, hasTouch: true});
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      messages.push({type: m.type(), text: m.text()});
      if (process.env.FLOSS_PAGE_LOG) console.log(`  page: ${m.text()}`);
    });
    page.on('pageerror', (e) => errors.push(String(e)));

    const start = Date.now();
    await page.goto(url, {waitUntil: 'load'});
    const first = await waitFor(page, (s) => s.frames >= 1, 20000);
    const firstFrameMs = Date.now() - start;
    check('the page reaches its first drawn frame', first !== null,
          first ? `${firstFrameMs} ms after load started; goal 3000 ms` : 'no frame in 20 s');
    check('the download stays under 15 MB', download < 15e6, `${(download / 1e6).toFixed(2)} MB`);

    // The preloader's progress runs below 1 through the last step; then the application loads.
    const booted = await waitFor(page, (s) => s.loaded === 1, 20000);
    check('the boot reaches the end of its progress', booted !== null && booted.bootProgress > 0.9,
          booted ? `last step at ${(100 * booted.bootProgress).toFixed(1)}%, loaded by frame ${booted.frames}`
                 : 'the application never loaded');
    // The build information the build staged for the page is packed with it and read by the game.
    const packed = await page.evaluate(() => {
      try {
        return FS.readFile('/assets/Settings/build.yaml', {encoding: 'utf8'});
      } catch (e) {
        return '';
      }
    });
    check('the game reads the build information packed with the page',
          booted !== null && booted.buildInfo === 1 && /^commit: /m.test(packed),
          booted ? (packed ? `buildInfo ${booted.buildInfo}` : 'no /assets/Settings/build.yaml in the page') : '');
    const hidden = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
    check('the loading bar gives way to the game', hidden === 'none', `loading bar display: ${hidden}`);

    // A settled frame, then what the canvas shows.
    await sleep(300);
    const png = await page.screenshot({path: shot, type: 'png'});
    const img = decodePng(png);
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {x: r.left, y: r.top, w: r.width, h: r.height};
    });
    let drawn = 0, total = 0;
    const colours = new Set();
    for (let y = Math.ceil(box.y); y < Math.floor(box.y + box.h); y += 4) {
      for (let x = Math.ceil(box.x); x < Math.floor(box.x + box.w); x += 4) {
        const i = (y * img.width + x) * img.channels;
        const [r, g, b] = [img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]];
        total++;
        if (r + g + b > 24) drawn++;
        colours.add((r << 16) | (g << 8) | b);
      }
    }
    const fit = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return {w: c.width, h: c.height, cssW: r.width, cssH: r.height, ratio: window.devicePixelRatio,
              pageW: window.innerWidth, pageH: window.innerHeight};
    });
    check('the canvas fills the page and draws at its shown device pixels',
          Math.abs(fit.cssW - fit.pageW) <= 1 && Math.abs(fit.cssH - fit.pageH) <= 1 &&
            Math.abs(fit.w - fit.cssW * fit.ratio) <= 1 && Math.abs(fit.h - fit.cssH * fit.ratio) <= 1,
          `buffer ${fit.w}x${fit.h}, shown ${fit.cssW}x${fit.cssH} at ${fit.ratio}, page ${fit.pageW}x${fit.pageH}`);
    check('the canvas shows a drawn frame, not a blank one', total > 0 && drawn / total > 0.5,
          `${Math.round((100 * drawn) / Math.max(total, 1))}% of the canvas lit, ${colours.size} colours; ${shot}`);

    // A tap, then a hold, in the middle of the canvas: the input layer sees both.
    const cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    // The menu's button takes taps once the menu has settled in (its show phase locks it).
    const menu = await waitFor(page, (s) => s.screen === 1, 10000);
    if (menu) await waitFor(page, (s) => s.frames >= menu.frames + 60, 5000);
    const before = await status(page);
    await page.mouse.click(cx, cy, {delay: 100});  // down and up in different frames, as a finger does
    const tapped = await waitFor(page, (s) => s.presses >= before.presses + 1, 3000);
    check('a tap reaches the input layer', tapped !== null,
          tapped ? `presses ${before.presses} -> ${tapped.presses}` : 'no press seen');
    // That tap was on the menu: it starts the game, and the player runs.
    const running = await waitFor(page, (s) => s.playerState === PLAYER.run, 10000);
    check('a tap on the menu starts the game and the player runs', running !== null,
          running ? `running by frame ${running.frames}` : JSON.stringify(await status(page)));
    // (A finger kept down from the tap on is a hold as well; the flow tests cover that.) Here
    // the hold comes a second into the run.
    if (running) await waitFor(page, (s) => s.frames >= running.frames + 60, 5000);
    await page.mouse.move(cx, cy);
    await page.mouse.down();
    const holding = await waitFor(page, (s) => s.held === 1 && s.holdFrames >= 10, 5000);
    const rolling = await waitFor(page, (s) => s.playerState === PLAYER.rollRun, 5000);
    await page.mouse.up();
    const released = await waitFor(page, (s) => s.held === 0, 3000);
    const runningAgain = await waitFor(page, (s) => s.playerState === PLAYER.run, 5000);
    check('a hold puts the player in roll-run and letting go runs again',
          rolling !== null && runningAgain !== null,
          rolling ? (runningAgain ? `roll-run at frame ${rolling.frames}, run again at frame ${runningAgain.frames}`
                                  : 'still not running after the release')
                  : `no roll-run while held; ${JSON.stringify(holding)}`);
    check('a hold reaches the input layer, held over frames and then let go',
          holding !== null && released !== null,
          released ? `longest hold ${released.longestHoldFrames} frames` : 'the hold was not seen');
    check('the first tap started the sound', released !== null && released.gesture === 1 && released.sound === 1,
          released ? `gesture ${released.gesture}, sound device ${released.sound ? 'open' : 'not open'}` : '');
    const touched = await status(page);
    await page.touchscreen.tap(cx, cy);
    const tappedByTouch = await waitFor(page, (s) => s.presses >= touched.presses + 1, 3000);
    check('a touch reaches the input layer as the pointer', tappedByTouch !== null,
          tappedByTouch ? `presses ${touched.presses} -> ${tappedByTouch.presses}` : 'no press seen');

    // The page hidden and shown again: the game pauses and resumes.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const pausedNow = await waitFor(page, (s) => s.paused === 1, 3000);
    await setHidden(false);
    const resumed = await waitFor(page, (s) => s.paused === 0, 3000);
    check('a hidden page pauses the game and showing it resumes', pausedNow !== null && resumed !== null);
    // The window losing and regaining focus: the same pair of events.
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    const blurred = await waitFor(page, (s) => s.paused === 1, 3000);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    const refocused = await waitFor(page, (s) => s.paused === 0, 3000);
    check('losing focus pauses the game and regaining it resumes', blurred !== null && refocused !== null);

    // Frame time: the game's own work per frame, and the page's pace over two seconds.
    const a = await status(page);
    const samples = [];
    for (let i = 0; i < 20; i++) {
      await sleep(100);
      samples.push((await status(page)).frameMs);
    }
    const b = await status(page);
    samples.sort((x, y) => x - y);
    const paceMs = (20 * 100) / Math.max(b.frames - a.frames, 1);
    console.log(`info frame time in the browser: median ${samples[10].toFixed(2)} ms of game work per frame ` +
                `(20 samples ${samples[0].toFixed(2)}..${samples[19].toFixed(2)}), one frame every ${paceMs.toFixed(1)} ms`);

    // Saved data survives a reload: the store written by the game's own path to the browser's
    // storage (the sync every save runs) is there again when the page comes back.
    const level = b.level;
    check('a fresh profile starts without a stored level', level === 0, `level ${level}`);
    const stored = level + 7;
    await page.evaluate((value) => {
      const store = {version: 1, values: {'values.level': {int: value}}};
      FS.writeFile(Module.flossDataDir + '/prefs.json', JSON.stringify(store));
      Module.flossSync();
    }, stored);
    const synced = await waitFor(page, (s) => s.storageSyncs > b.storageSyncs, 5000);
    check('the data directory is written to the browser storage', synced !== null);

    // Storage that refuses the write: the game says so in its log and plays on.
    const beforeFailure = await status(page);
    await page.evaluate(() => {
      const real = IDBFS.syncfs;
      IDBFS.syncfs = (mount, populate, done) => {
        IDBFS.syncfs = real;
        done(new Error('the storage quota is used up'));
      };
      Module.flossSync();
    });
    const failedSync = await waitFor(
        page, (s) => s.storageFailures > beforeFailure.storageFailures && s.frames > beforeFailure.frames + 10, 5000);
    const logged = messages.find((m) => m.text.includes("could not be written to the browser's storage") &&
                                        m.text.includes('the storage quota is used up'));
    check('a failed storage write is logged and play goes on', failedSync !== null && logged !== undefined,
          failedSync ? (logged ? 'warning logged, frames go on' : 'no message in the log') : 'no failure seen');
    // The console tells the game's log levels apart, so that an error line counts as one below.
    const started = messages.find((m) => /\[info\] Floss Run .* starting/.test(m.text));
    check('the game\'s log lines reach the console at their levels',
          started !== undefined && started.type === 'log' && logged !== undefined && logged.type === 'warn',
          `start line as ${started ? started.type : 'nothing'}, storage warning as ${logged ? logged.type : 'nothing'}`);

    await page.reload({waitUntil: 'load'});
    const back = await waitFor(page, (s) => s.frames >= 1, 20000);
    check('a reload keeps the stored level', back !== null && back.level === stored,
          back ? `level ${back.level} after the reload` : 'no frame after the reload');
    await page.close();

    // Replays, in this profile (which holds a stored level a replay must not see or change).
    await replayChecks(browser, url, browser.defaultBrowserContext(), stored, errors);

    // The autopilot, turned on by the page's address, in a fresh profile of its own (the first
    // level): it starts the game and plays the level to its win banner. Other query words are not
    // passed to the program.
    const context = await browser.createBrowserContext();
    try {
      const pilotPage = await context.newPage();
      await pilotPage.setViewport({width: 540, height: 960});
      pilotPage.on('console', (m) => {
        if (m.type() === 'error') errors.push(m.text());
        if (process.env.FLOSS_PAGE_LOG) console.log(`  autopilot page: ${m.text()}`);
      });
      pilotPage.on('pageerror', (e) => errors.push(String(e)));
      const pilotStart = Date.now();
      await pilotPage.goto(`${url}?autoplay&frames=1&--data-dir=/tmp`, {waitUntil: 'load'});
      const args = await pilotPage.evaluate(() => Module.arguments.join(' '));
      check('the page passes only its allowed switches to the program',
            args === '--data-dir /data --autoplay', `arguments: ${args}`);
      const won = await waitFor(pilotPage, (s) => s.finishBanner !== BANNER.none, 60000);
      check('the autopilot plays a level to its finish banner', won !== null && won.finishBanner === BANNER.win,
            won ? `banner ${won.finishBanner} at frame ${won.frames}, ${((Date.now() - pilotStart) / 1000).toFixed(1)} s`
                : 'no banner in 60 s');
    } finally {
      await context.close();
    }
    await sleep(500);
    check('the console shows no error', errors.length === 0, errors.slice(0, 5).join(' | '));
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main()
    .catch((e) => {
      check('the page test runs to its end', false, String(e && e.stack ? e.stack : e));
    })
    .finally(() => {
      console.log(`${passed} passed, ${failed} failed`);
      process.exitCode = failed > 0 ? 1 : 0;
    });
