// Plays the browser build as a phone user would, in Debian's chromium with touch emulation, and
// compares the canvas with the native headless frames of the same journey (NATIVE_DIR, made by
// web/test/run from journey.jsonl).
//
//   node play.js WEB_DIR NATIVE_DIR
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const [webDir, nativeDir] = process.argv.slice(2);
const kScale = 3;  // 360 × 640 CSS pixels at 3 device pixels each: the native 1080 × 1920 frame
// Pixels allowed beyond one level off (wasm and x86 round a few glyph edges apart), and never by more than 3.
const kStray = 20;
const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png' };

function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const [root, rel] = url.pathname.startsWith('/native/') ? [nativeDir, url.pathname.slice(8)]
                                                              : [webDir, url.pathname.slice(1) || 'index.html'];
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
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
  await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
  const phone = new Phone(page, await page.target().createCDPSession());
  await phone.until('the game to start', () => page.evaluate(() => typeof Module !== 'undefined' && Module._tessel_web_blits && Module._tessel_web_blits() > 0), 60);
  return phone;
}

(async () => {
  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
  });
  const started = Date.now();
  try {
    let phone = await open(browser, server);
    await phone.until('the consent panel', async () => (await phone.node('ConsentPanel/btn_accept'))?.active);
    await phone.same('consent.png', 'consent panel');
    await phone.tap('ConsentPanel/btn_accept');
    await phone.until('the menu', async () => (await phone.scene()) === 'MainMenu');
    // The menu's pack art turns for ever, so it is checked by its nodes rather than its pixels.
    check(!!(await phone.node('topic_animals'))?.active, 'the menu shows the packs');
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
    server.close();
  }
  console.log(`browser journey: ${((Date.now() - started) / 1000).toFixed(1)} s, ${failures} failed`);
  process.exit(failures ? 1 : 0);
})();
