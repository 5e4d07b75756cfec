// Plays the browser build as a phone user would, in Debian's chromium with touch emulation, and
// compares the canvas with the native headless frames of the same journey (NATIVE_DIR, made by
// web/test/run from journey.jsonl).
//
//   node play.js WEB_DIR NATIVE_DIR
'use strict';
const fs = require('fs');
const { spawn } = require('child_process');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [webDir, nativeDir] = process.argv.slice(2);
const kScale = 3;  // 360 × 640 CSS pixels at 3 device pixels each: the native 1080 × 1920 frame
// Pixels allowed beyond one level off (wasm and x86 round a few glyph edges apart), and never by more than 3.
const kStray = 20;

// The page's own server (web/serve.py, what `scripts/web --serve` runs): pre-compressed files, the
// native frames under /native/. `port` 0 picks one; a restart on the same port keeps the origin.
const kServe = path.join(__dirname, '..', 'serve.py');
const bytesLog = path.join(nativeDir, 'bytes.log');
function serve(root, port = 0) {
  const child = spawn('python3', [kServe, '--root', root, '--listen', `127.0.0.1:${port}`, '--quiet',
                                  '--mount', `/native/=${nativeDir}`, '--bytes-log', bytesLog],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ok, fail) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /:(\d+)\/\s*$/m.exec(text);
      if (m) ok({ port: Number(m[1]), close: () => new Promise((done) => { child.once('exit', done); child.kill(); }) });
    });
    child.once('exit', (code) => fail(new Error(`serve.py ended (${code})`)));
  });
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
let failures = 0;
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
      if (Date.now() > end) { check(false, `waited for ${what}`); return false; }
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
  text(name) {
    return this.page.evaluate((n) => {
      const dump = JSON.parse(UTF8ToString(Module._tessel_web_dump()));
      let found = null;
      const visit = (node) => {
        if (found) return;
        if (node.name === n) { found = node; return; }
        for (const c of node.children || []) visit(c);
      };
      for (const s of dump.scenes) for (const r of s.roots) visit(r);
      return found ? JSON.stringify(found.widgets || found) : null;
    }, name);
  }
}

async function open(browser, server, query = '') {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  page.on('console', (m) => { if (/Error|Exception|failed/.test(m.text())) console.log('page:', m.text()); });
  await page.emulate({
    viewport: { width: 1080 / kScale, height: 1920 / kScale, deviceScaleFactor: kScale, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
  });
  // Drawn by the rasteriser the native frames come from: WebGL rounds and filters edges its own way.
  await page.goto(`http://127.0.0.1:${server.port}/${query}${query ? '&' : '?'}draw=software`);
  const phone = new Phone(page, await page.target().createCDPSession());
  await phone.until('the game to start', () => page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
  return phone;
}

(async () => {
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

    await phone.tap('topic_animals');
    await phone.until('the animals pack', async () => (await phone.node('ladybug'))?.active);
    await phone.settle();
    await phone.tap('ladybug');
    await phone.until('the game', async () => (await phone.scene()) === 'MainGame');
    await phone.same('game.png', 'level opened from the menu');
    await phone.tap('btn_close');
    await phone.settle();
    await phone.tap('btn_claim');
    await phone.same('board.png', 'the board after the first popups');
    await phone.drag('Cell_0_2', 'Cell_4_2');
    await phone.same('row.png', 'a row dragged');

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
  } catch (e) {
    check(false, `journey: ${e.stack || e}`);
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`browser journey: ${((Date.now() - started) / 1000).toFixed(1)} s, ${failures} failed`);
  process.exit(failures ? 1 : 0);
})();
