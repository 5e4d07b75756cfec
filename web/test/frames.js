// Frame costs of the browser build on a slow phone: headless chromium with its main thread slowed 4
// times plays the native benchmark's 30 x 30 game (bench_frame_script --print-script) by touch, then
// prints the main-thread time of each frame callback (p50, p99, max, how many over 16.7 ms) and
// whether an idle screen still asks for frames.
//
//   node frames.js WEB_DIR GAME.jsonl [--trace FILE] [--cpu-profile FILE] [--rate N] [--slowest] [--drags] [--top N] [--draw-calls]
//
// --draw-calls counts the WebGL draw calls of each frame (the wrapper costs a little time per call).
// --cpu-profile also prints the functions with the most time of their own (a build linked with
// --profiling-funcs names the wasm ones: emcmake cmake ... -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs);
// with --slowest as well, what each of the slowest frames spent its time in; with --drags, what the
// costliest tenth of the drawn frames of drags spent theirs in.
//
// scripts/web --frames builds the page and the script and runs this. Figures depend on the machine;
// nothing here fails on them.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { servePage } = require('./serve-page');

const args = process.argv.slice(2);
const [webDir, scriptFile] = args;
if (!webDir || !scriptFile) {
  console.error('usage: node frames.js WEB_DIR GAME.jsonl [--trace FILE] [--cpu-profile FILE] [--rate N] [--slowest]');
  process.exit(2);
}
const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
const traceFile = option('--trace', null);
const profileFile = option('--cpu-profile', null);
const rate = Number(option('--rate', 4));
const topCount = Number(option('--top', 10));  // functions listed per slow frame
const kScale = 3;  // 360 x 640 CSS pixels at 3 device pixels: the native 1080 x 1920 frame
const kBudgetMs = 16.7;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const serve = (root) => servePage(root);

// Every frame callback the page asks for is timed: its start, its length and the frames put on the
// canvas by then. Installed before the game's script, which asks through this.
function timeFrames(countDraws) {
  window.tesselFrames = [];
  window.tesselDraws = 0;
  if (countDraws) {
    for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
      if (!gl) continue;
      for (const f of ['drawArrays', 'drawElements']) {
        const draw = gl.prototype[f];
        gl.prototype[f] = function (...a) { window.tesselDraws++; return draw.apply(this, a); };
      }
    }
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    try {
      cb(t);
    } finally {
      const drawn = typeof Module !== 'undefined' && Module._tessel_web_blits ? Module._tessel_web_blits() : 0;
      window.tesselFrames.push([start, performance.now() - start, drawn, 0, window.tesselDraws]);
      window.tesselDraws = 0;
    }
  });
}

function percentile(sorted, p) {
  if (!sorted.length) return 0;
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(p * sorted.length) - 1))];
}

function summary(what, frames) {
  const ms = frames.map((f) => f[1]).sort((a, b) => a - b);
  const p50 = percentile(ms, 0.5), p99 = percentile(ms, 0.99), max = ms.length ? ms[ms.length - 1] : 0;
  const over = ms.filter((m) => m > kBudgetMs).length;
  console.log(`${what}: ${ms.length} frames, p50 ${p50.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms, ` +
              `max ${max.toFixed(2)} ms, over ${kBudgetMs} ms: ${over}, p99/p50 ${(p50 > 0 ? p99 / p50 : 0).toFixed(2)}`);
  return { p50, p99, max, over };
}

class Phone {
  constructor(page, cdp) { this.page = page; this.cdp = cdp; }
  node(name) {
    return this.page.evaluate((n) => JSON.parse(Module.ccall('tessel_web_node', 'string', ['string'], [n])), name);
  }
  scene() { return this.page.evaluate(() => UTF8ToString(Module._tessel_web_scene())); }
  blits() { return this.page.evaluate(() => Module._tessel_web_blits()); }
  callbacks() { return this.page.evaluate(() => window.tesselFrames.filter((f) => !f[3]).length); }
  // Frames run either way: by frame callbacks, or by the timer of a sleeping game.
  ran() { return this.page.evaluate(() => window.tesselFrames.length); }
  async until(fn, seconds) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      try { if (await fn()) return true; } catch (e) { /* still loading */ }
      if (Date.now() > end) return false;
      await sleep(50);
    }
  }
  touch(type, points) {
    return this.cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 1, radiusY: 1, force: 1 })),
    });
  }
  async centre(name) {
    const r = await this.node(name);
    return r && { x: (r.x + r.w / 2) / kScale, y: (r.y + r.h / 2) / kScale };
  }
  async gesture(from, to, seconds) {
    const steps = Math.max(2, Math.round(seconds * 60));
    const at = (k) => from.map((f, i) => ({ x: f.x + (to[i].x - f.x) * k, y: f.y + (to[i].y - f.y) * k, id: i + 1 }));
    await this.touch('touchStart', at(0));
    for (let s = 1; s <= steps; s++) { await sleep((seconds * 1000) / steps); await this.touch('touchMove', at(s / steps)); }
    await this.touch('touchEnd', []);
  }
  async frames(n) {
    const want = (await this.ran()) + n;
    await this.until(async () => (await this.ran()) >= want, 2);
  }
  // Until nothing was put on the canvas for quietMs.
  async settle(quietMs = 1000, seconds = 30) {
    let last = -1, since = Date.now();
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      const n = await this.blits();
      if (n !== last) { last = n; since = Date.now(); } else if (Date.now() - since >= quietMs) return true;
      await sleep(50);
    }
    return false;
  }
}

// The native script's steps, as a finger on the phone would do them.
async function play(phone, steps, height) {
  const point = (p) => ({ x: p[0] / kScale, y: (height - p[1]) / kScale });  // the script's y is up
  let missing = 0;
  const marks = [];  // page time at which each step began
  for (const step of steps) {
    marks.push([await phone.page.evaluate(() => performance.now()), JSON.stringify(step)]);
    if (step.wait !== undefined) {
      await sleep(step.wait * 1000);
    } else if (step.frames !== undefined) {
      await phone.frames(step.frames);
    } else if (step.tapNode !== undefined) {
      const there = await phone.until(async () => (await phone.node(step.tapNode))?.active, 5);
      if (!there) { missing++; continue; }
      const p = await phone.centre(step.tapNode);
      await phone.touch('touchStart', [{ ...p, id: 1 }]);
      await sleep(50);
      await phone.touch('touchEnd', []);
    } else if (step.drag !== undefined) {
      const a = await phone.centre(step.drag.from), b = await phone.centre(step.drag.to);
      if (!a || !b) { missing++; continue; }
      await phone.gesture([a], [b], step.drag.seconds ?? 0.25);
    } else if (step.pinch !== undefined) {
      const { from, to } = step.pinch;
      await phone.gesture(from.map(point), to.map(point), step.pinch.seconds ?? 0.25);
    }
  }
  return { missing, marks };
}

function topFunctions(profile, n = 20) {
  const self = new Map(), byId = new Map(profile.nodes.map((x) => [x.id, x]));
  const dt = profile.timeDeltas;
  let total = 0;
  for (let i = 0; i < profile.samples.length; i++) {
    const f = byId.get(profile.samples[i]).callFrame;
    if (f.functionName === '(idle)' || f.functionName === '(program)') continue;
    const key = `${f.functionName || '(anonymous)'} ${f.url ? path.basename(f.url) : ''}`;
    self.set(key, (self.get(key) || 0) + (dt[i] || 0) / 1000);
    total += (dt[i] || 0) / 1000;
  }
  console.log(`busy ${total.toFixed(0)} ms of samples; most time of their own:`);
  for (const [k, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, n))
    console.log(`  ${ms.toFixed(1).padStart(8)} ms ${(100 * ms / total).toFixed(1).padStart(5)}%  ${k}`);
}

// What a CPU profile's samples inside [from, to) (page milliseconds) spent their time in: the functions
// on the stack (with their callees) and on top (their own), most first.
function insideFrame(profile, profileStart, from, to, n = 10) {
  insideFrames(profile, profileStart, [[from, to]], n);
}

function insideFrames(profile, profileStart, spans, n = 10) {
  const byId = new Map(profile.nodes.map((x) => [x.id, x]));
  const parent = new Map();
  for (const node of profile.nodes) for (const c of node.children || []) parent.set(c, node.id);
  const name = (node) => node.callFrame.functionName || '(anonymous)';
  const total = new Map(), own = new Map();
  // Page time of the first sample: the mark's first sample is at profileStart.
  let t = 0, mark = null;
  for (let i = 0; i < profile.samples.length && mark === null; i++) {
    t += (profile.timeDeltas[i] || 0) / 1000;
    if (name(byId.get(profile.samples[i])) === 'tesselProfileMark') mark = t;
  }
  t = profileStart - (mark ?? 0);
  for (let i = 0; i < profile.samples.length; i++) {
    t += (profile.timeDeltas[i] || 0) / 1000;
    if (!spans.some(([from, to]) => t >= from && t < to)) continue;
    const dt = (profile.timeDeltas[i + 1] || 0) / 1000;
    let node = byId.get(profile.samples[i]);
    if (name(node) === '(idle)' || name(node) === '(program)') continue;
    own.set(name(node), (own.get(name(node)) || 0) + dt);
    const seen = new Set();
    for (; node; node = byId.get(parent.get(node.id))) seen.add(name(node));
    for (const f of seen) total.set(f, (total.get(f) || 0) + dt);
  }
  const top = (m) => [...m].sort((a, b) => b[1] - a[1]).slice(0, n).map(([f, ms]) => `${ms.toFixed(1)} ${f}`).join(', ');
  console.log(`      with callees: ${top(total)}`);
  console.log(`      own: ${top(own)}`);
}

// The slowest frames and the step each fell in: where to look first.
function slowest(frames, marks, profile, profileStart, n = 8) {
  const stepAt = (t) => { let s = '(before the script)'; for (const [at, what] of marks) if (at <= t) s = what; return s; };
  for (const f of [...frames].sort((a, b) => b[1] - a[1]).slice(0, n)) {
    const calls = args.includes('--draw-calls') ? `, ${f[4]} draw calls` : '';
    console.log(`  ${f[1].toFixed(1)} ms (page ${f[0].toFixed(0)}) at ${((f[0] - marks[0][0]) / 1000).toFixed(2)} s${calls}, during ${stepAt(f[0]).slice(0, 90)}`);
    if (profile) insideFrame(profile, profileStart, f[0], f[0] + f[1], topCount);
  }
}

// The costly tenth of the frames that drew while the finger was on the board: what holds p99 up.
function slowDrags(drawn, marks, profile, profileStart) {
  const stepAt = (t) => { let s = ''; for (const [at, what] of marks) if (at <= t) s = what; return s; };
  const drags = drawn.filter((f) => /"drag"|"frames"/.test(stepAt(f[0])));
  const ms = drags.map((f) => f[1]).sort((a, b) => a - b);
  const cut = percentile(ms, 0.9);
  const heavy = drags.filter((f) => f[1] >= cut);
  console.log(`drawn frames of drags: ${drags.length}, p50 ${percentile(ms, 0.5).toFixed(2)} ms, ` +
              `the ${heavy.length} from ${cut.toFixed(2)} ms up spent:`);
  insideFrames(profile, profileStart, heavy.map((f) => [f[0], f[0] + f[1]]), 25);
}

(async () => {
  const steps = fs.readFileSync(scriptFile, 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l))
    .filter((s) => s.quit === undefined);
  const server = await serve(webDir);
  // WebGL without a GPU: chromium's own software GL, as a phone's browser would have a GPU.
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required'],
  });
  let code = 0;
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.log('page error:', e.stack || e.message));
    page.on('console', (m) => { if (/Error|Exception|failed|\[Window\]/.test(m.text())) console.log('page:', m.text()); });
    await page.emulate({
      viewport: { width: 1080 / kScale, height: 1920 / kScale, deviceScaleFactor: kScale, isMobile: true, hasTouch: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
    });
    await page.evaluateOnNewDocument(timeFrames, args.includes('--draw-calls'));
    const cdp = await page.target().createCDPSession();
    const phone = new Phone(page, cdp);
    await page.goto(`http://127.0.0.1:${server.port}/?scene=MainGame&level=panda`);
    if (!await phone.until(async () => (await phone.scene()) === 'MainGame' && (await phone.node('Cell_29_29')) !== null, 60))
      throw new Error('the 30 x 30 board did not open');
    const drawer = await page.evaluate(() => {
      const c = document.createElement('canvas');
      const gl = c.getContext('webgl');
      const ext = gl && gl.getExtension('WEBGL_debug_renderer_info');
      return gl ? (ext ? gl.getParameter(ext.UNMASKED_RENDERER_WEBGL) : 'WebGL') : 'no WebGL';
    });
    console.log(`browser: ${await browser.version()}, ${drawer}; CPU slowed ${rate}x`);
    const height = await page.evaluate(() => document.getElementById('game').height);
    // A sleeping game's timer frames (for clocks, routines' waits, decoration at 20 a second) are
    // timed too, and marked.
    await page.evaluate(() => {
      window.tesselTicks = 0;
      if (!Module._tessel_web_tick) return;
      Module._tessel_web_tick();  // an export's first call puts the wasm function in its place: wrap that
      const tick = Module._tessel_web_tick;
      Module._tessel_web_tick = () => {
        window.tesselTicks++;
        const start = performance.now();
        tick();
        window.tesselFrames.push([start, performance.now() - start, Module._tessel_web_blits(), 1, window.tesselDraws]);
        window.tesselDraws = 0;
      };
    });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    let profileStart = 0;
    if (profileFile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
      // A marked busy spell at a known page time ties the profile's clock to the page's.
      profileStart = await page.evaluate(() => {
        const at = performance.now();
        (function tesselProfileMark() { const end = performance.now() + 30; while (performance.now() < end); })();
        return at;
      });
    }
    let profile = null;
    if (traceFile) await page.tracing.start({ path: traceFile, categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink', 'gpu', 'v8'] });
    const first = await page.evaluate(() => window.tesselFrames.length);
    const drawnBefore = await phone.blits();
    const started = Date.now();
    const { missing, marks } = await play(phone, steps, height);
    const played = await page.evaluate((n) => window.tesselFrames.slice(n), first);
    if (traceFile) await page.tracing.stop();
    if (profileFile) {
      ({ profile } = await cdp.send('Profiler.stop'));
      fs.writeFileSync(profileFile, JSON.stringify(profile));
      topFunctions(profile);
    }
    console.log(`played ${steps.length} steps in ${((Date.now() - started) / 1000).toFixed(1)} s` +
                (missing ? ` (${missing} steps found no node)` : '') +
                `, ${(await phone.blits()) - drawnBefore} frames drawn`);
    summary('every frame (callbacks and timer frames)', played);
    const drawn = played.filter((f, i) => i > 0 && f[2] !== played[i - 1][2]);
    summary('frames that drew', drawn);
    if (args.includes('--draw-calls')) {
      const calls = drawn.map((f) => f[4]).sort((a, b) => a - b);
      console.log(`draw calls of frames that drew: ${calls.reduce((a, b) => a + b, 0)}, p50 ${percentile(calls, 0.5)}, ` +
                  `p90 ${percentile(calls, 0.9)}, max ${calls.length ? calls[calls.length - 1] : 0}`);
    }
    if (args.includes('--slowest')) slowest(played, marks, profile, profileStart);
    if (args.includes('--drags') && profile) slowDrags(drawn, marks, profile, profileStart);

    // Idle: once the board is still, does the page still ask for frame callbacks, and draw?
    await phone.settle();
    const c0 = await phone.callbacks(), b0 = await phone.blits(), t0 = await page.evaluate(() => window.tesselTicks);
    await sleep(3000);
    const c1 = await phone.callbacks(), b1 = await phone.blits();
    const ticks = (await page.evaluate(() => window.tesselTicks)) - t0;
    console.log(`idle 3 s: ${c1 - c0} frame callbacks, ${ticks} timer frames, ${b1 - b0} frames drawn -> ` +
                `${c1 - c0 > 0 ? 'the idle screen requests frames' : 'the idle screen requests no frames'}`);
  } catch (e) {
    console.log(`frames: ${e.stack || e}`);
    code = 1;
  } finally {
    await browser.close();
    await server.close();
  }
  process.exit(code);
})();
