// Screenshots of the running page in chromium on a phone and a tablet: the main menu, a level in play
// and the result view after solving it, to look at the layout the browser gives.
//
//   node shots.js WEB_DIR OUT_DIR      (scripts/web --shots writes them to shots-web/)
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { servePage } = require('./serve-page');

const [webDir, outDir] = process.argv.slice(2);
if (!webDir || !outDir) {
  console.error('usage: node shots.js WEB_DIR OUT_DIR');
  process.exit(2);
}
const kDevices = [
  { name: 'phone', width: 360, height: 640, scale: 3, mobile: true },
  { name: 'tablet', width: 768, height: 1024, scale: 2, mobile: true },
];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const serve = (root) => servePage(root);

async function shoot(browser, server, device) {
  const context = await browser.createIncognitoBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`${device.name}: page error: ${e.message}`));
  await page.emulate({
    viewport: { width: device.width, height: device.height, deviceScaleFactor: device.scale, isMobile: device.mobile,
                hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
  });
  const cdp = await page.target().createCDPSession();
  const node = (n) => page.evaluate((x) => JSON.parse(Module.ccall('tessel_web_node', 'string', ['string'], [x])), n);
  const scene = () => page.evaluate(() => UTF8ToString(Module._tessel_web_scene()));
  const until = async (fn, seconds = 20) => {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      try { if (await fn()) return true; } catch (e) { /* loading */ }
      if (Date.now() > end) return false;
      await sleep(100);
    }
  };
  // Node rects are in canvas pixels; touches in CSS pixels.
  const ratio = async () => page.evaluate(() => document.getElementById('game').width / window.innerWidth);
  const centre = async (n) => {
    const r = await node(n), k = await ratio();
    return { x: (r.x + r.w / 2) / k, y: (r.y + r.h / 2) / k };
  };
  const touch = (type, pts) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: pts.map((p) => ({ x: p.x, y: p.y, id: 1, radiusX: 1, radiusY: 1, force: 1 })),
  });
  const tap = async (n) => {
    if (!await until(async () => (await node(n))?.active, 10)) { console.log(`${device.name}: no ${n}`); return; }
    const p = await centre(n);
    await touch('touchStart', [p]);
    await sleep(60);
    await touch('touchEnd', []);
  };
  const drag = async (from, to) => {
    const a = await centre(from), b = await centre(to);
    await touch('touchStart', [a]);
    for (let s = 1; s <= 10; s++) {
      await sleep(25);
      await touch('touchMove', [{ x: a.x + (b.x - a.x) * s / 10, y: a.y + (b.y - a.y) * s / 10 }]);
    }
    await touch('touchEnd', []);
    await sleep(300);
  };
  const shot = async (what) => {
    const file = path.join(outDir, `${device.name}-${what}.png`);
    await page.screenshot({ path: file });
    console.log(`${device.name}: ${what} -> ${file}`);
  };

  await page.goto(`http://127.0.0.1:${server.port}/`);
  await until(async () => (await node('ConsentPanel/btn_accept'))?.active, 60);
  await sleep(1500);  // the panel's entrance
  await shot('consent');
  await tap('ConsentPanel/btn_accept');
  await until(async () => (await scene()) === 'MainMenu' && (await node('topic_animals'))?.active);
  await sleep(2500);  // the menu's entrance
  await shot('menu');
  await tap('topic_animals');
  await until(async () => (await node('ladybug'))?.active);
  await sleep(800);
  await tap('ladybug');
  await until(async () => (await scene()) === 'MainGame');
  await sleep(2500);
  await tap('btn_close');
  await sleep(1000);
  await tap('btn_claim');
  await sleep(1500);
  await drag('Cell_0_1', 'Cell_4_1');
  await sleep(1000);
  await shot('level');
  // The 5 x 5 ladybug: rows of 3, 5, 5, 5, 3 (the one above is filled).
  await drag('Cell_1_0', 'Cell_3_0');
  await drag('Cell_0_2', 'Cell_4_2');
  await drag('Cell_0_3', 'Cell_4_3');
  await drag('Cell_1_4', 'Cell_3_4');
  await sleep(9000);  // the picture's reveal, then the view's texts and buttons
  await shot('result');
  await context.close();
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(webDir);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  let code = 0;
  try {
    for (const d of kDevices) await shoot(browser, server, d);
  } catch (e) {
    console.log(`shots: ${e.stack || e}`);
    code = 1;
  } finally {
    await browser.close();
    await server.close();
  }
  process.exit(code);
})();
