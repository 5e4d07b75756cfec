// Plays the browser build as a phone user would, in Debian's chromium with touch emulation, and
// compares the canvas with the native headless frames of the same journey (NATIVE_DIR, made by
// web/test/run from journey.jsonl).
//
// The page reaches a real tessel-server (NATIVE_BIN/tessel-server, on a free port with a key of its own)
// through the page server's /api/ proxy: remote configuration, analytics, crash reports, and cloud save
// by code with the desktop game (NATIVE_BIN/tessel) playing against the same server.
//
//   node play.js WEB_DIR NATIVE_DIR NATIVE_BIN
'use strict';
const fs = require('fs');
const { spawn, execFileSync } = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { servePage } = require('./serve-page');
const { near } = require('./near');

const [webDir, nativeDir, nativeBin] = process.argv.slice(2);
const kSource = path.join(__dirname, '..', '..');

// The remote configuration the server hands out once the frames are compared: ten-by-ten levels start
// with 9 hearts (the table replaces the game's own, so other sizes change too).
const kRemoteConfig = { ingame_heart_configs: { newGame: [{ size: 10, heart: 9 }], reward: [{ size: 10, heart: 4 }] } };

// tessel-server on a free loopback port, with a signing key made in a fresh data folder.
function startServer(folder) {
  const bin = path.join(nativeBin, 'tessel-server');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  execFileSync(bin, ['keygen', '--data', path.join(folder, 'data')], { stdio: 'ignore' });
  const config = path.join(folder, 'remote_config.json');
  fs.writeFileSync(config, '{}');
  const child = spawn(bin, ['--listen', '127.0.0.1:0', '--data', path.join(folder, 'data'), '--remote-config', config,
                            '--threads', '8'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  return new Promise((ok, fail) => {
    child.stderr.on('data', (d) => {
      log += d;
      const m = /Listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(log);
      if (m && !child.port) {
        child.port = Number(m[1]);
        ok({
          url: `http://127.0.0.1:${child.port}`,
          // The server reads its document again at each fetch.
          setRemoteConfig: (doc) => fs.writeFileSync(config, JSON.stringify(doc)),
          log: () => log,
          // `tessel-server report`: what the stored analytics and crash reports say.
          report: () => execFileSync(bin, ['report', '--data', path.join(folder, 'data')], { encoding: 'utf8' }),
          close: () => new Promise((done) => { if (child.exitCode !== null) done(); else { child.once('exit', done); child.kill(); } }),
        });
      }
    });
    child.once('exit', (code) => { if (!child.port) fail(new Error(`tessel-server ended (${code}): ${log}`)); });
  });
}
let api = null;  // the running tessel-server
const kScale = 3;  // 360 × 640 CSS pixels at 3 device pixels each: the native 1080 × 1920 frame
// Pixels allowed beyond one level off (wasm and x86 round a few glyph edges apart), and never by more than 3.
const kStray = 20;
// WebGL frames: at most this share of 4 x 4 blocks off, and no 16 x 16 patch off by this much on average
// (near.js). WebGL's own text edges stay under half of each (the consent panel's page of text: 0.32%,
// 24); the level's frame one row lower is twice the share (1.7%), a missing button twice the patch (164).
const kNearSpread = 0.008;
const kNearPatch = 64;

// The page's own server (web/serve.py, what `scripts/web --serve` runs): pre-compressed files, the
// native frames under /native/. `port` 0 picks one; a restart on the same port keeps the origin.
const bytesLog = path.join(nativeDir, 'bytes.log');
function serve(root, port = 0) {
  return servePage(root, port, ['--mount', `/native/=${nativeDir}`, '--bytes-log', bytesLog, '--api', `/api/=${api.url}/`]);
}
// What the server sent since the log was last read: bytes on the wire by path.
function sentSince() {
  const lines = fs.existsSync(bytesLog) ? fs.readFileSync(bytesLog, 'utf8').trim().split('\n').filter(Boolean) : [];
  fs.writeFileSync(bytesLog, '');
  const files = {};
  let total = 0;
  for (const l of lines) {
    const [p, n, enc] = l.split('\t');
    files[p] = (files[p] || 0) + Number(n);
    files[p + ' enc'] = enc;
    total += Number(n);
  }
  return { files, total };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let failures = 0, snaps = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

class Phone {
  constructor(page, cdp) { this.page = page; this.cdp = cdp; }
  scene() { return this.page.evaluate(() => UTF8ToString(Module._tessel_web_scene())); }
  node(name) {
    return this.page.evaluate((n) => JSON.parse(Module.ccall('tessel_web_node', 'string', ['string'], [n])), name);
  }
  async until(what, fn, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      try { if (await fn()) return true; } catch (e) { /* the module may still be loading */ }
      if (Date.now() > end) {
        let scene = '?';
        try { scene = await this.scene(); await this.snap(`waited-${++snaps}`); } catch (e) { /* the page is gone */ }
        check(false, `waited for ${what} (scene ${scene}, canvas in web-waited-${snaps}.png)`);
        return false;
      }
      await sleep(100);
    }
  }
  // Until no frame was put on the canvas for `quietMs` (animations ended).
  async settle(quietMs = 700, seconds = 20) {
    const end = Date.now() + seconds * 1000;
    let last = -1, since = Date.now();
    while (Date.now() < end) {
      const n = await this.page.evaluate(() => Module._tessel_web_blits());
      if (n !== last) { last = n; since = Date.now(); }
      else if (Date.now() - since >= quietMs) return true;
      await sleep(50);
    }
    return false;
  }
  async centre(name) {
    const r = await this.node(name);
    if (!r) throw new Error(`no node ${name}`);
    return { x: (r.x + r.w / 2) / kScale, y: (r.y + r.h / 2) / kScale };
  }
  touch(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 1, radiusY: 1, force: 1 })),
    });
  }
  async tap(name) {
    await this.until(`${name} active`, async () => (await this.node(name))?.active);
    const p = await this.centre(name);
    await this.touch('touchStart', [{ ...p, id: 1 }]);
    await sleep(60);
    await this.touch('touchEnd', []);
  }
  // Fingers move from `from[i]` to `to[i]` together in `steps` moves over `ms`.
  async gesture(from, to, steps = 12, ms = 300) {
    const at = (k) => from.map((f, i) => ({ x: f.x + (to[i].x - f.x) * k, y: f.y + (to[i].y - f.y) * k, id: i + 1 }));
    await this.touch('touchStart', at(0));
    for (let s = 1; s <= steps; s++) { await sleep(ms / steps); await this.touch('touchMove', at(s / steps)); }
    await sleep(50);
    await this.touch('touchEnd', []);
  }
  async drag(fromNode, toNode) { await this.gesture([await this.centre(fromNode)], [await this.centre(toNode)]); }
  // Pixels of the canvas differing from the native PNG by more than one level in any channel.
  compare(png) {
    return this.page.evaluate(async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const cx = c.getContext('2d', { willReadFrequently: true });
      cx.drawImage(img, 0, 0);
      const want = cx.getImageData(0, 0, c.width, c.height).data;
      const game = document.getElementById('game');
      if (game.width !== c.width || game.height !== c.height) return { size: `${game.width}x${game.height}`, bad: -1 };
      const got = game.getContext('2d').getImageData(0, 0, game.width, game.height).data;
      let bad = 0, worst = 0;
      for (let i = 0; i < got.length; i += 4)
        for (let k = 0; k < 3; k++) {
          const d = Math.abs(got[i + k] - want[i + k]);
          if (d > worst) worst = d;
          if (d > 1) { bad++; break; }
        }
      return { bad, worst };
    }, `/native/${png}`);
  }
  async same(png, what) {
    await this.settle();
    const r = await this.compare(png);
    check(r.bad >= 0 && r.bad <= kStray && r.worst <= 3, `${what}: canvas equals the native ${png} (${r.bad} pixels off, worst ${r.worst}${r.size ? ', canvas ' + r.size : ''})`);
    if (r.bad !== 0) {
      const data = await this.page.evaluate(() => document.getElementById('game').toDataURL('image/png'));
      fs.writeFileSync(path.join(nativeDir, 'web-' + png), Buffer.from(data.split(',')[1], 'base64'));
    }
  }
  // A WebGL canvas against the native frame, within near.js's tolerance.
  async near(png, what) {
    await this.settle();
    const r = await near(this.page, `/native/${png}`);
    const ok = r.spread !== undefined && r.spread <= kNearSpread && r.patch <= kNearPatch;
    check(ok, `WebGL ${what}: the canvas is near the native ${png} (${r.size ? 'canvas ' + r.size : `${(100 * r.spread).toFixed(3)}% of blocks off, worst patch ${r.patch.toFixed(1)} at ${r.at && r.at.x},${r.at && r.at.y}`})`);
    await this.snap(`webgl-${png.replace(/\.png$/, '')}`);  // to look at beside the native one
    return r;
  }
  // The text a node's Text shows or its TextField holds, or null.
  async shown(name) {
    const widgets = JSON.parse((await this.text(name)) || 'null');
    const t = Array.isArray(widgets) ? widgets.find((w) => w.type === 'Text' || w.type === 'TextField') : null;
    return t ? (t.type === 'Text' ? t.text : t.value) : null;
  }
  // Taps a node that may or may not come up within `seconds` (a popup of the first game).
  async tapIf(name, seconds = 3) {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if ((await this.node(name))?.active) { await this.tap(name); return true; }
      await sleep(100);
    }
    return false;
  }
  // A file of the player's data folder as the game sees it (IndexedDB's copy follows it).
  file(name) {
    return this.page.evaluate((n) => { try { return FS.readFile('/data/' + n, { encoding: 'utf8' }); } catch (e) { return null; } }, name);
  }
  // The canvas as a PNG in the test's folder, to look at when a check failed.
  async snap(name) {
    const data = await this.page.evaluate(() => document.getElementById('game').toDataURL('image/png'));
    fs.writeFileSync(path.join(nativeDir, `web-${name}.png`), Buffer.from(data.split(',')[1], 'base64'));
  }
  text(name) {
    return this.page.evaluate((n) => {
      const dump = JSON.parse(UTF8ToString(Module._tessel_web_dump()));
      // Popups keep their hidden copies of a name: the one on screen wins.
      let found = null, shown = null;
      const visit = (node) => {
        if (shown) return;
        if (node.name === n) { found = found || node; if (node.active) { shown = node; return; } }
        for (const c of node.children || []) visit(c);
      };
      for (const s of dump.scenes) for (const r of s.roots) visit(r);
      found = shown || found;
      return found ? JSON.stringify(found.widgets || found) : null;
    }, name);
  }
}

// The five rows of the ladybug, as tests/e2e's scripts fill them.
const kLadybugRows = [['Cell_1_0', 'Cell_3_0'], ['Cell_0_1', 'Cell_4_1'], ['Cell_0_2', 'Cell_4_2'], ['Cell_0_3', 'Cell_4_3'],
                      ['Cell_1_4', 'Cell_3_4']];

// From the menu: opens the ladybug, past its first popups, and fills it.
// From the menu to a row dragged on the animals pack's first level, each frame compared with the native
// one by `compare` ('same': exactly, 'near': with the WebGL tolerance); `tag` names the pass in waits.
async function menuToFirstRow(phone, compare, tag = '') {
  await phone.tap('topic_animals');
  await phone.until(`the animals pack${tag}`, async () => (await phone.node('ladybug'))?.active);
  await phone.settle();
  await phone.tap('ladybug');
  await phone.until(`the game${tag}`, async () => (await phone.scene()) === 'MainGame');
  await phone[compare]('game.png', 'level opened from the menu');
  await phone.tap('btn_close');
  await phone.settle();
  await phone.tap('btn_claim');
  await phone[compare]('board.png', 'the board after the first popups');
  await phone.drag('Cell_0_2', 'Cell_4_2');
  await phone[compare]('row.png', 'a row dragged');
}

async function winLadybug(phone) {
  await phone.tap('topic_animals');
  await phone.until('the ladybug', async () => (await phone.node('ladybug'))?.active);
  await phone.settle();
  await phone.tap('ladybug');
  await phone.until('the ladybug level', async () => (await phone.scene()) === 'MainGame');
  await phone.settle();
  await phone.tapIf('btn_close');
  await phone.settle();
  await phone.tapIf('btn_claim');
  await phone.settle();
  for (const [from, to] of kLadybugRows) { await phone.drag(from, to); await sleep(150); }
}

// Polls `tessel-server report` until `re` matches it.
async function reportShows(re, what, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let text = '';
  while (Date.now() < end) {
    text = api.report();
    if (re.test(text)) { check(true, what); return text; }
    await sleep(500);
  }
  check(false, `${what}; the report:\n${text}`);
  return text;
}

// A node's text in a script's node dump (the desktop game's), or ''.
function dumpedText(node, name) {
  if (!node || typeof node !== 'object') return '';
  if (node.name === name) for (const w of node.widgets || []) if (w.type === 'Text') return w.text;
  for (const key of ['children', 'scenes', 'roots'])
    for (const c of node[key] || []) { const t = dumpedText(c, name); if (t) return t; }
  return '';
}

// The desktop game's assets with settings that point at the test's server (the rest linked).
function desktopAssets(folder) {
  const source = path.join(kSource, 'assets');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(path.join(folder, 'config'), { recursive: true });
  for (const f of fs.readdirSync(source)) if (f !== 'config') fs.symlinkSync(path.join(source, f), path.join(folder, f));
  for (const f of fs.readdirSync(path.join(source, 'config')))
    if (f !== 'settings.json') fs.symlinkSync(path.join(source, 'config', f), path.join(folder, 'config', f));
  const settings = JSON.parse(fs.readFileSync(path.join(source, 'config', 'settings.json'), 'utf8'));
  Object.assign(settings, { cloudSaveBaseUrl: api.url, remoteConfigUrl: `${api.url}/remote_config`,
                            analyticsUrl: `${api.url}/analytics/events`, crashReportsUrl: `${api.url}/crash_reports` });
  fs.writeFileSync(path.join(folder, 'config', 'settings.json'), JSON.stringify(settings, null, 2));
  return folder;
}
function playDesktop(assets, data, script) {
  const log = path.join(nativeDir, `desktop-${path.basename(data)}.log`);
  const out = fs.openSync(log, 'w');
  try {
    execFileSync(path.join(nativeBin, 'tessel'), ['--headless', '--screen', '540x960', '--assets', assets, '--data-dir', data,
                                                 '--script', script],
                 { cwd: nativeDir, env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
                   stdio: ['ignore', out, out], timeout: 120000 });
    return true;
  } catch (e) {
    console.log(`desktop game failed (${e.status}); its log:\n${fs.readFileSync(log, 'utf8').slice(-3000)}`);
    return false;
  } finally {
    fs.closeSync(out);
  }
}

async function open(browser, server, query = '', draw = 'software') {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  page.on('console', (m) => { if (/Error|Exception|failed/.test(m.text())) console.log('page:', m.text()); });
  await page.emulate({
    viewport: { width: 1080 / kScale, height: 1920 / kScale, deviceScaleFactor: kScale, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
  });
  // Drawn by the rasteriser the native frames come from (WebGL rounds and filters edges its own way),
  // unless the pass is the WebGL one.
  const drawn = draw === 'software' ? `${query}${query ? '&' : '?'}draw=software` : query;
  await page.goto(`http://127.0.0.1:${server.port}/${drawn}`);
  const phone = new Phone(page, await page.target().createCDPSession());
  await phone.until('the game to start', () => page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
  return phone;
}

// No signing key or seed may ship in the page: the server alone signs.
function secretsIn(dir) {
  const found = [];
  for (const name of fs.readdirSync(dir)) {
    const file = path.join(dir, name);
    if (!fs.statSync(file).isFile() || /\.(br|gz)$/.test(name)) continue;
    const text = fs.readFileSync(file).toString('latin1');
    for (const word of [/TokenSeed/i, /signingSeed/i, /PRIVATE KEY/]) if (word.test(text)) found.push(`${name}: ${word}`);
  }
  return found;
}

(async () => {
  api = await startServer(path.join(nativeDir, 'server'));
  let server = await serve(webDir);
  const port = server.port;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
  });
  const started = Date.now();
  try {
    sentSince();
    let phone = await open(browser, server);
    // The first visit: what the server sent until the game drew (the worker stores it all before the
    // game loads, so the game's own loads come from its cache).
    const first = sentSince();
    const big = Object.keys(first.files).filter((f) => !f.endsWith(' enc') && first.files[f] > 100000);
    console.log(`first visit: ${(first.total / 1e6).toFixed(2)} MB compressed (` +
                big.map((f) => `${f.slice(1)} ${(first.files[f] / 1e6).toFixed(2)} MB ${first.files[f + ' enc']}`).join(', ') + ')');
    check(first.total > 0 && first.total <= 3e6, 'the first visit downloads at most 3 MB');
    check(big.every((f) => first.files[f + ' enc'] !== 'identity'), 'the big files come compressed');
    const secrets = secretsIn(webDir);
    check(secrets.length === 0, `no signing seed or private key in the page's files (${secrets.join(', ')})`);
    const inst = await phone.cdp.send('Page.getInstallabilityErrors');
    check(inst.installabilityErrors.length === 0,
          `installable (errors: ${JSON.stringify(inst.installabilityErrors.map((e) => e.errorId))})`);
    await phone.until('the consent panel', async () => (await phone.node('ConsentPanel/btn_accept'))?.active);
    await phone.same('consent.png', 'consent panel');
    await phone.tap('ConsentPanel/btn_accept');
    await phone.until('the menu', async () => (await phone.scene()) === 'MainMenu');
    // The menu's pack art turns for ever, so it is checked by its nodes rather than its pixels.
    if (await phone.until('the menu to show the packs', async () => (await phone.node('topic_animals'))?.active, 5)) check(true, 'the menu shows the packs');
    await sleep(2000);  // its entrance, as the native script waits

    await menuToFirstRow(phone, 'same');

    // Progress survives a reload: the consent is not asked again and the game comes back as left.
    await phone.page.goto(phone.page.url());
    phone = new Phone(phone.page, await phone.page.target().createCDPSession());
    await phone.until('the game to start again', () => phone.page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
    await phone.until('the splash to pass', async () => (await phone.scene()) !== 'SplashScene' && (await phone.scene()) !== 'StartScene', 30);
    const consent = await phone.node('ConsentPanel/btn_accept');
    check(!consent || !consent.active, 'no consent panel after the reload');
    await phone.same('again.png', 'after the reload');

    // Offline: no server and the network cut, the page starts from the worker's cache and plays.
    await server.close();
    const cdp = phone.cdp;
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await phone.page.reload();
    phone = new Phone(phone.page, cdp);
    await phone.until('the game to start offline', () => phone.page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
    await phone.until('the level offline', async () => (await phone.scene()) === 'MainGame', 30);
    await phone.settle();
    const cellBefore = await phone.text('Cell_0_3');
    await phone.drag('Cell_0_3', 'Cell_4_3');
    await phone.settle();
    const cellAfter = await phone.text('Cell_0_3');
    check(cellAfter && cellAfter !== cellBefore, 'offline: the game starts and a row fills');
    await sleep(1500);  // the records reach IndexedDB
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

    // A new build deployed: its worker replaces the cached build, and the progress stays.
    const next = path.join(nativeDir, 'web-next');
    fs.mkdirSync(next, { recursive: true });
    const pageFiles = fs.readdirSync(webDir).filter((f) => /\.(html|js|wasm|data|webmanifest|png|txt|br|gz)$/.test(f))
      .sort((a, b) => /\.(br|gz)$/.test(a) - /\.(br|gz)$/.test(b));  // copies after their files: not made again
    for (const f of pageFiles) fs.copyFileSync(path.join(webDir, f), path.join(next, f));
    const oldId = fs.readFileSync(path.join(webDir, 'build-id.txt'), 'utf8').trim(), newId = oldId + '-next';
    require('child_process').execFileSync('node', [path.join(__dirname, '..', 'finish.js'), next, path.join(__dirname, '..', '..'),
                                                   '--build-id', newId], { stdio: 'ignore' });
    server = await serve(next, port);
    check((await phone.page.evaluate(() => caches.keys())).join() === `tessel-${oldId}`, 'the first build is cached');
    await phone.page.reload();
    await phone.until('the new build to start', () => phone.page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
    const keys = await phone.page.evaluate(() => caches.keys());
    check(keys.join() === `tessel-${newId}`, `the new build replaced the cached one (caches: ${keys.join(', ')})`);
    await phone.until('the level after the update', async () => (await phone.scene()) === 'MainGame', 30);
    await phone.settle();
    check((await phone.text('Cell_0_3')) === cellAfter, 'the progress stays across the update');
    const asked = await phone.node('ConsentPanel/btn_accept');
    check(!asked || !asked.active, 'no consent panel after the update');
    await phone.page.close();

    // A big board: two fingers spread apart zoom it.
    phone = await open(browser, server, '?scene=MainGame&level=panda');
    await phone.until('the panda board', async () => (await phone.scene()) === 'MainGame' && (await phone.node('Cell_29_29')) !== null, 30);
    await phone.settle();
    await phone.same('panda.png', 'big board');
    const before = await phone.node('Cell_15_15');
    const c = { x: 180, y: 320 };  // the screen's centre, as in pinch.jsonl
    await phone.gesture([{ x: c.x - 20, y: c.y - 20 }, { x: c.x + 20, y: c.y + 20 }],
                        [{ x: c.x - 90, y: c.y - 90 }, { x: c.x + 90, y: c.y + 90 }], 15, 400);
    await phone.settle();
    const after = await phone.node('Cell_15_15');
    // How far a pinch zooms follows the frames the fingers moved in, which real time does not repeat,
    // so the zoomed board is checked by its cells rather than against the native frame.
    check(after && before && after.w > before.w * 1.15, `pinch zooms the board (cell ${before?.w?.toFixed(1)} -> ${after?.w?.toFixed(1)} px)`);
    await phone.page.close();

    // ---- the same journey drawn by WebGL, near the native frames ---------------------------------
    // A browser of its own: chromium's software GL stands in for a phone's GPU.
    const glBrowser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
      args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
             '--autoplay-policy=no-user-gesture-required'],
    });
    try {
      phone = await open(glBrowser, server, '', 'webgl');
      const gl = await phone.page.evaluate(() => !!document.getElementById('game').getContext('webgl') ||
                                                 !!document.getElementById('game').getContext('webgl2'));
      check(gl, 'the WebGL pass draws with WebGL');
      await phone.until('the consent panel (WebGL)', async () => (await phone.node('ConsentPanel/btn_accept'))?.active);
      await phone.near('consent.png', 'consent panel');
      await phone.tap('ConsentPanel/btn_accept');
      await phone.until('the menu (WebGL)', async () => (await phone.scene()) === 'MainMenu');
      await sleep(2000);
      await menuToFirstRow(phone, 'near', ' (WebGL)');
      // The tolerance still sees a wrong layout: the native frame one row lower, or without a button.
      const shifted = await near(phone.page, '/native/row.png', { shift: 1 });
      check(shifted.spread > kNearSpread || shifted.patch > kNearPatch,
            `a frame one row out of place is not near (${(100 * shifted.spread).toFixed(3)}% of blocks off, worst patch ${shifted.patch.toFixed(1)})`);
      const undo = await phone.node('btn_undo');
      const hidden = undo ? await near(phone.page, '/native/row.png', { hide: undo }) : null;
      check(hidden && (hidden.spread > kNearSpread || hidden.patch > kNearPatch),
            `a frame without its undo button is not near (${hidden ? `${(100 * hidden.spread).toFixed(3)}% of blocks off, worst patch ${hidden.patch.toFixed(1)}` : 'no btn_undo'})`);
      await phone.page.close();
    } finally {
      await glBrowser.close();
    }

    // ---- against the server, each player in a browser profile of its own ----------------------
    api.setRemoteConfig(kRemoteConfig);
    const profile = await browser.createIncognitoBrowserContext();
    phone = await open(profile, server);
    await phone.until('the consent panel', async () => (await phone.node('ConsentPanel/btn_accept'))?.active);
    await phone.settle();  // a panel still sliding in takes no taps
    await phone.tap('ConsentPanel/btn_accept');
    await phone.until('the menu', async () => (await phone.scene()) === 'MainMenu', 40);
    await sleep(2500);  // the menu's entrance; the remote configuration arrives meanwhile

    // A win in the page: its analytics reach the server, which counts it under its pack.
    await winLadybug(phone);
    await sleep(5000);  // the win's celebration
    await phone.snap('win');
    await reportShows(/wins\s+animals 1\b/, 'the page\'s win reaches the server\'s report under its pack');
    check(/POST \/analytics\/events 200/.test(api.log()), 'the page posts analytics through /api/');

    // The remote configuration: the 10×10 duck starts with the server's heart count.
    await phone.tap('btn_list');
    await phone.until('the menu after the win', async () => (await phone.scene()) === 'MainMenu');
    await phone.settle();
    if (!(await phone.node('duck'))?.active) await phone.tapIf('topic_animals');
    await phone.until('the duck', async () => (await phone.node('duck'))?.active);
    await phone.settle();
    await phone.tap('duck');
    await phone.until('the duck level', async () => (await phone.scene()) === 'MainGame');
    await phone.settle();
    await phone.tapIf('btn_close', 1.5);
    await phone.settle();
    await phone.tapIf('btn_claim', 1.5);
    await phone.settle();
    const hearts = await phone.shown('txt_heart');
    check(hearts === 'X9', `the server's remote configuration sets the hearts of a 10×10 level (shows ${hearts})`);
    if (hearts !== 'X9') await phone.snap('duck');
    check(/GET \/remote_config 200/.test(api.log()), 'the page fetched the remote configuration through /api/');

    // Crashes: an abort and an uncaught error each leave a report that the next start sends.
    await phone.page.evaluate(() => { try { abort('tessel test abort'); } catch (e) { /* the abort's own throw */ } });
    const stored = await phone.page.evaluate(() => localStorage.getItem('tessel-crashes') || '');
    let line = null;
    try { line = JSON.parse(stored.trim().split('\n').pop()); } catch (e) { /* checked below */ }
    check(line && line.kind === 'crash' && line.name === 'abort' && /tessel test abort/.test(line.value) &&
          / build web$/.test(line.parameter), `an abort leaves a crash line in localStorage (${stored.slice(0, 160)})`);
    await phone.page.reload();
    await phone.until('the game after the abort', () => phone.page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
    await phone.until('the abort to move into the queue', () => phone.page.evaluate(() => localStorage.getItem('tessel-crashes') === null), 20);
    // Lines a next start can not use are dropped without costing the good one after them.
    await phone.page.evaluate(() => localStorage.setItem('tessel-crashes', 'not json\n{"kind": 5, "name": "x"}\n' + '['.repeat(5000) + '\n'));
    // A script of the page's own (an evaluated one's errors come without their message).
    await phone.page.addScriptTag({ content: "setTimeout(() => { throw new Error('tessel test error'); }, 0);" });
    await sleep(500);
    await phone.page.reload();
    await phone.until('the game after the error', () => phone.page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
    const crashes = await reportShows(/crashes\s+2 \(abort 1, error 1\)/, 'the next starts send both crash reports to the server');
    check(/latest stack .*tessel test error/.test(crashes), 'the crash report carries the error and its stack');
    check((await phone.page.evaluate(() => localStorage.getItem('tessel-crashes'))) === null, 'sent reports leave localStorage');
    await phone.page.close();

    // Cloud save by code: the desktop game signs in, wins the ladybug and shows a code; a fresh page
    // types the code into its settings and has the win.
    const assets = desktopAssets(path.join(nativeDir, 'desktop-assets'));
    const phoneData = path.join(nativeDir, 'desktop-phone');
    fs.rmSync(phoneData, { recursive: true, force: true });
    const dumped = path.join(nativeDir, 'phone_settings.json');
    fs.rmSync(dumped, { force: true });
    check(playDesktop(assets, phoneData, path.join(kSource, 'tests', 'e2e', 'cloud_settings_link_code.jsonl')),
          'the desktop game signs in, wins and shows a code');
    const shownCode = fs.existsSync(dumped) ? dumpedText(JSON.parse(fs.readFileSync(dumped, 'utf8')), 'txt_link_code') : '';
    const code = (/^Code: ([A-Z0-9-]+),/.exec(shownCode) || [])[1] || '';
    check(code.length === 9, `the desktop game shows a link code (${shownCode})`);
    await reportShows(/wins\s+animals 2\b/, 'the desktop game\'s win joins the page\'s in the report');

    const tablet = await browser.createIncognitoBrowserContext();
    phone = await open(tablet, server);
    await phone.until('the consent panel', async () => (await phone.node('ConsentPanel/btn_accept'))?.active);
    await phone.settle();  // a panel still sliding in takes no taps
    await phone.tap('ConsentPanel/btn_accept');
    await phone.until('the menu', async () => (await phone.scene()) === 'MainMenu');
    await sleep(2500);
    await phone.tap('btn_settings');
    await phone.settle();
    await phone.tap('btn_enter_code');
    await phone.until('the code field', async () => (await phone.node('input_link_code'))?.active);
    await phone.until('the page to take the typing', () => phone.page.evaluate(() => document.activeElement && document.activeElement.tagName === 'INPUT'), 5);
    // Typed as a player does, key by key, in lower case; the dash and the rest by the keyboard's text.
    const typed = code.toLowerCase();
    await phone.page.keyboard.type(typed.slice(0, 4), { delay: 30 });
    await phone.cdp.send('Input.insertText', { text: typed.slice(4) });
    await sleep(300);
    const field = await phone.shown('input_link_code');
    check(field && field.replace(/-/g, '').toUpperCase() === code.replace(/-/g, ''), `the typed code is in the field (${field})`);
    await phone.tap('btn_use_code');
    const linked = await phone.until('the linked message', async () => (await phone.shown('txt_message')) === 'Your progress from the other device is here.', 20);
    if (!linked) console.log(`  the field shows ${await phone.shown('input_link_code')}, the message ${await phone.shown('txt_message')}`);
    await phone.until('the inventory to have the win', async () => JSON.parse((await phone.file('SharedData/Game.UserInventoryData')) || '{}').completedLevelIds?.includes('ladybug'), 10);
    const inventory = JSON.parse((await phone.file('SharedData/Game.UserInventoryData')) || '{}');
    check(JSON.stringify(inventory.completedLevelIds) === '["ladybug"]', `the page has the desktop game's win (${JSON.stringify(inventory.completedLevelIds)})`);
    await phone.tap('btn_ok');
    await phone.until('the signed-in settings', async () => (await phone.node('btn_sign_out'))?.active, 10);
    check(/POST \/account\/link 200/.test(api.log()), 'the page linked itself through /api/');
    await phone.page.close();

    // And the other way: a page signs in, wins and shows a code; a fresh desktop game types it in.
    const third = await browser.createIncognitoBrowserContext();
    phone = await open(third, server);
    await phone.until('the consent panel', async () => (await phone.node('ConsentPanel/btn_accept'))?.active);
    await phone.settle();
    await phone.tap('ConsentPanel/btn_accept');
    await phone.until('the menu', async () => (await phone.scene()) === 'MainMenu', 40);
    await sleep(2500);
    await phone.tap('btn_settings');
    await phone.settle();
    await phone.tap('btn_signin');
    await phone.until('the signed-in message', async () => (await phone.shown('txt_message')) === 'Tessel account: signed in, your progress is saved in the cloud.', 20);
    await phone.tap('btn_ok');
    await phone.settle();
    await phone.tap('btn_close');
    await phone.settle();
    await winLadybug(phone);
    await sleep(5000);  // the win's celebration; the upload goes meanwhile
    await phone.tap('btn_list');
    await phone.until('the menu after the win', async () => (await phone.scene()) === 'MainMenu');
    await phone.settle();
    await phone.tap('btn_settings');
    await phone.settle();
    await phone.tap('btn_link_code');
    await phone.until('the page\'s code', async () => /^Code: /.test((await phone.shown('txt_link_code')) || ''), 20);
    const pageShown = (await phone.shown('txt_link_code')) || '';
    const pageCode = (/^Code: ([A-Z0-9-]+),/.exec(pageShown) || [])[1] || '';
    check(pageCode.length === 9, `the page shows a link code (${pageShown})`);
    check(/POST \/user_data\/upload 200/.test(api.log()), 'the page uploaded its win through /api/');

    const laptopData = path.join(nativeDir, 'desktop-laptop');
    fs.rmSync(laptopData, { recursive: true, force: true });
    const enter = path.join(nativeDir, 'laptop_enter_code.jsonl');
    fs.writeFileSync(enter, [
      { wait: 1.0 }, { tapNode: 'btn_accept' }, { wait: 2.5 }, { tapNode: 'btn_settings' }, { wait: 1.0 },
      { tapNode: 'btn_enter_code' }, { frames: 2 }, { text: pageCode }, { frames: 2 }, { tapNode: 'btn_use_code' }, { wait: 3.0 },
      { expect: { node: 'txt_message', text: 'Your progress from the other device is here.', within: 15 } }, { quit: true },
    ].map((step) => JSON.stringify(step)).join('\n') + '\n');
    check(playDesktop(assets, laptopData, enter), 'a fresh desktop game takes the page\'s code');
    const laptopInventory = path.join(laptopData, 'SharedData', 'Game.UserInventoryData');
    const laptopWins = fs.existsSync(laptopInventory) ? JSON.parse(fs.readFileSync(laptopInventory, 'utf8')).completedLevelIds : null;
    check(JSON.stringify(laptopWins) === '["ladybug"]', `the desktop game has the page's win (${JSON.stringify(laptopWins)})`);
  } catch (e) {
    check(false, `journey: ${e.stack || e}`);
  } finally {
    await browser.close();
    await server.close();
    fs.writeFileSync(path.join(nativeDir, 'server.log'), api.log());
    await api.close();
  }
  console.log(`browser journey: ${((Date.now() - started) / 1000).toFixed(1)} s, ${failures} failed`);
  process.exit(failures ? 1 : 0);
})();
