// The page around the game: holds the canvas the game draws on with WebGL, turns pointer, key, size and history events
// into calls of the game's tessel_web_* functions, and keeps the player's files in IndexedDB.
'use strict';
(function () {
  // A frame costs about its pixel count; beyond this the canvas is scaled up by CSS instead.
  const kMaxPixels = 1080 * 1920;
  const kDataRoot = '/data';
  const canvas = document.getElementById('game');
  const status = document.getElementById('status');
  let ctx = null;  // only without WebGL: the game then hands over its frames (tesselBlit)
  let started = false;
  let image = null;  // ImageData over the wasm memory, rebuilt when the memory or frame moves

  // Canvas backing size for the current CSS size and pixel ratio, and the CSS-to-backing scale.
  function measure() {
    const cssW = Math.max(1, window.innerWidth), cssH = Math.max(1, window.innerHeight);
    const dpr = window.devicePixelRatio || 1;
    let scale = dpr;
    if (cssW * cssH * dpr * dpr > kMaxPixels) scale = Math.sqrt(kMaxPixels / (cssW * cssH));
    const w = Math.round(cssW * scale), h = Math.round(cssH * scale);
    const st = getComputedStyle(document.getElementById('safe'));
    const inset = (v) => (parseFloat(v) || 0) * scale;
    return { w, h, scale, dpi: 160 * scale,
             left: inset(st.paddingLeft), top: inset(st.paddingTop),
             right: inset(st.paddingRight), bottom: inset(st.paddingBottom) };
  }
  let page = null;

  // An idle game stops its frame callbacks (tesselSleep) and runs a frame on a timer; input or a resize
  // starts the callbacks again.
  let sleepTimer = 0;
  let idleWork = 0;
  function wake() {
    if (sleepTimer) { clearTimeout(sleepTimer); sleepTimer = 0; }
    if (started) Module._tessel_web_wake();
  }

  function resize() {
    page = measure();
    if (started) Module._tessel_web_resize(page.w, page.h, page.dpi, page.left, page.top, page.right, page.bottom);
    wake();
  }

  function query() {
    const args = [];
    const q = new URLSearchParams(location.search);
    for (const k of ['scene', 'level', 'authoring', 'draw']) if (q.has(k)) args.push('--' + k, q.get(k));
    return args;
  }

  // ---- the player's files ----------------------------------------------------------------------
  // A save asks for a copy to IndexedDB; the copy starts in idle time (walking the files costs a frame's
  // budget on a slow phone), within 300 ms, and at once when the page goes away. Saves in between share it.
  let syncing = false, syncAgain = false, syncQueued = 0;
  const idle = window.requestIdleCallback ? (f) => requestIdleCallback(f, { timeout: 300 }) : (f) => setTimeout(f, 0);
  const cancelIdle = window.cancelIdleCallback ? (id) => cancelIdleCallback(id) : (id) => clearTimeout(id);
  function syncFiles() {
    if (!syncQueued) syncQueued = idle(startSync);
  }
  function syncNow() {
    if (!syncQueued) return;
    cancelIdle(syncQueued);
    startSync();
  }
  function startSync() {
    syncQueued = 0;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('[Files] Saving to the browser failed', err);
      if (syncAgain) { syncAgain = false; startSync(); }
      else if (Module.onFilesSynced) Module.onFilesSynced();
    });
  }
  window.addEventListener('pagehide', syncNow);

  // ---- input -----------------------------------------------------------------------------------
  const kPhase = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3 };
  const down = new Set();
  function pointer(e) {
    if (!started) return;
    const phase = kPhase[e.type];
    if (phase === 1 && !down.has(e.pointerId)) return;  // hovering mice are not fingers
    if (phase === 0) {
      down.add(e.pointerId);
      canvas.setPointerCapture(e.pointerId);
      unlockAudio();
    } else if (phase >= 2) {
      if (!down.has(e.pointerId)) return;
      down.delete(e.pointerId);
      // A touch on the canvas takes the focus from the text box while the field still wants it.
      if (typingWanted && document.activeElement !== typing) typing.focus({ preventScroll: true });
    }
    const r = canvas.getBoundingClientRect();
    const x = (e.clientX - r.left) * (page.w / r.width), y = (e.clientY - r.top) * (page.h / r.height);
    Module._tessel_web_pointer(phase, e.pointerId, x, y);
    wake();
    e.preventDefault();
  }
  for (const t of Object.keys(kPhase)) canvas.addEventListener(t, pointer, { passive: false });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('wheel', (e) => {
    if (started) Module._tessel_web_wheel(-e.deltaX / 100, -e.deltaY / 100);
    wake();
    e.preventDefault();
  }, { passive: false });

  // Browser key names to SDL's.
  const kKeys = { ' ': 'Space', Enter: 'Return', ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up',
                  ArrowDown: 'Down', Escape: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Delete: 'Delete' };
  function key(e, isDown) {
    if (!started || e.ctrlKey || e.metaKey || e.altKey) return;
    if (document.activeElement === typing && e.key.length === 1) return;  // a character: the text box's
    if (isDown && e.repeat) { e.preventDefault(); return; }
    const name = kKeys[e.key] || (e.key.length === 1 ? e.key.toLowerCase() : e.key);
    if (Module.ccall('tessel_web_key', 'number', ['string', 'number'], [name, isDown ? 1 : 0])) e.preventDefault();
    wake();
  }
  window.addEventListener('keydown', (e) => key(e, true));
  window.addEventListener('keyup', (e) => key(e, false));

  // ---- typing ----------------------------------------------------------------------------------
  // A hidden text box holds the focus while a field of the game wants text: a phone shows its keyboard
  // for it, and composed text (accents, other scripts) arrives whole. Its text goes on to the game.
  const typing = document.createElement('input');
  Object.assign(typing, { type: 'text', autocomplete: 'off', autocapitalize: 'off', spellcheck: false });
  typing.setAttribute('aria-hidden', 'true');
  // 16 px: smaller text boxes make some phones zoom the page.
  typing.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;font-size:16px';
  document.body.appendChild(typing);
  function sendTyped() {
    if (started && typing.value) Module.ccall('tessel_web_text', null, ['string'], [typing.value]);
    typing.value = '';
  }
  typing.addEventListener('input', (e) => { if (!e.isComposing) sendTyped(); });
  typing.addEventListener('compositionend', sendTyped);
  // The game says when one of its fields takes or gives up the focus (after the frame that did it).
  let typingWanted = false;
  function textWanted(wanted) {
    typingWanted = wanted;
    if (wanted && document.activeElement !== typing) typing.focus({ preventScroll: true });
    if (!wanted && document.activeElement === typing) { typing.blur(); canvas.focus(); }
  }

  // The browser's back action is the phone's back key: the page stays, the game sees Escape.
  function back() {
    if (!started) return;
    history.pushState({ tessel: true }, '');
    Module.ccall('tessel_web_key', 'number', ['string', 'number'], ['Escape', 1]);
    wake();
    setTimeout(() => { Module.ccall('tessel_web_key', 'number', ['string', 'number'], ['Escape', 0]); wake(); }, 50);
  }
  window.addEventListener('popstate', back);

  window.addEventListener('resize', resize);
  if (window.screen && screen.orientation) screen.orientation.addEventListener('change', resize);
  document.addEventListener('visibilitychange', () => {
    if (started) Module._tessel_web_pause(document.hidden ? 1 : 0);
    if (document.hidden) syncNow();  // after the pause's own saves
    wake();
  });

  // SDL opens the audio context suspended; a touch is what lets it play.
  function unlockAudio() {
    const sdl = Module.SDL2;
    const ac = sdl && sdl.audioContext;
    if (ac && ac.state !== 'running') ac.resume();
  }

  // The game's log lines reach the console once the browser is idle: writing to the console costs
  // milliseconds a line on a slow phone (more with the developer tools open), and a move that saves
  // the records logs during its frame.
  const logged = [];
  let logFlush = null;
  function flushLog() {
    logFlush = null;
    for (const [write, text] of logged.splice(0)) write(text);
  }
  function log(write, text) {
    logged.push([write, text]);
    if (logFlush) return;
    logFlush = window.requestIdleCallback ? requestIdleCallback(flushLog, { timeout: 500 }) : setTimeout(flushLog, 50);
  }
  window.addEventListener('pagehide', flushLog);

  // ---- the game module ---------------------------------------------------------------------------
  window.Module = {
    canvas,
    arguments: query(),
    print: (t) => log(console.log, t),
    printErr: (t) => log(console.warn, t),
    setStatus: (t) => { status.textContent = t; status.style.display = t ? '' : 'none'; },
    // Without WebGL, a frame drawn in memory: x, y, rw, rh the part that changed (all of it when absent).
    tesselBlit(ptr, w, h, x, y, rw, rh) {
      if (!ctx) ctx = canvas.getContext('2d', { alpha: false });
      if (!ctx) return;
      let whole = rw === undefined || rw <= 0 || rh <= 0;
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
        image = null;
        whole = true;  // a resized canvas is blank
      }
      if (!image || image.data.buffer !== HEAPU8.buffer || image.ptr !== ptr) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h);
        image.ptr = ptr;
      }
      if (whole) ctx.putImageData(image, 0, 0);
      else ctx.putImageData(image, 0, 0, x, y, rw, rh);
    },
    tesselSyncFiles: syncFiles,
    tesselTextWanted: textWanted,
    // The game has work for idle time (pictures to decode before they show): a piece at a time while
    // the browser has a few milliseconds to spare before its next frame.
    tesselIdleWork() {
      if (idleWork || !window.requestIdleCallback) return;
      idleWork = requestIdleCallback(function idle(deadline) {
        idleWork = 0;
        let more = true;
        while (more && (deadline.timeRemaining() > 10 || deadline.didTimeout)) {
          more = Module._tessel_web_idle() === 1;
          if (deadline.didTimeout) break;
        }
        if (more) idleWork = requestIdleCallback(idle, { timeout: 1000 });
      }, { timeout: 1000 });
    },
    tesselSleep(ms) {
      if (sleepTimer) clearTimeout(sleepTimer);
      sleepTimer = setTimeout(() => { sleepTimer = 0; Module._tessel_web_tick(); }, ms);
    },
    tesselQuit(code) { status.textContent = 'The game ended (' + code + '). Reload the page to play again.'; status.style.display = ''; },
    tesselMain() {
      FS.mkdir(kDataRoot);
      FS.mount(IDBFS, {}, kDataRoot);
      FS.syncfs(true, (err) => {
        if (err) console.warn('[Files] Reading from the browser failed; starting fresh', err);
        resize();
        status.style.display = 'none';
        started = Module._tessel_web_start(page.w, page.h, page.dpi, page.left, page.top, page.right, page.bottom) === 1;
        history.replaceState({ tessel: true }, '');
        history.pushState({ tessel: true }, '');
        canvas.focus();
        if (Module.onStarted) Module.onStarted(started);
      });
    },
  };
  page = measure();

  // ---- crash reports -------------------------------------------------------------------------------
  // A dying page can not wait for IndexedDB: the report goes to localStorage at once, in the shape of
  // the desktop build's crash lines, and the next start queues it for the server (WebCrash.cpp).
  const kCrashKey = 'tessel-crashes', kMaxCrashText = 60000;
  let crashed = false;
  function reportCrash(name, detail) {
    if (crashed) return;  // what follows the first failure is mostly its echo
    crashed = true;
    const line = JSON.stringify({ kind: 'crash', time: Math.floor(Date.now() / 1000), name,
                                  parameter: Module.tesselCrashParameter || 'unknown build web',
                                  value: String(detail || '').slice(0, 2000) }) + '\n';
    try {
      let text = localStorage.getItem(kCrashKey) || '';
      while (text && text.length + line.length > kMaxCrashText) {  // the oldest go first
        const cut = text.indexOf('\n');
        text = cut < 0 ? '' : text.slice(cut + 1);
      }
      localStorage.setItem(kCrashKey, text + line);
    } catch (e) {
      console.warn('[Crash] The report could not be stored:', e && e.message);
    }
  }
  window.addEventListener('error', (e) => reportCrash('error', (e.error && e.error.stack) || `${e.message} (${e.filename}:${e.lineno})`));
  window.addEventListener('unhandledrejection', (e) => reportCrash('unhandledrejection', (e.reason && e.reason.stack) || e.reason));
  Module.onAbort = (what) => reportCrash('abort', what);

  // ---- offline play --------------------------------------------------------------------------------
  // The game's script is loaded once the service worker controls the page: the worker's first visit
  // then fetches each file once, for the cache and the game together. A returning page first asks for
  // a newer build, so an old page never mixes with the new build's files; offline that fails at once.
  function loadGame() {
    const s = document.createElement('script');
    s.src = 'tessel.js';
    s.async = true;
    document.body.appendChild(s);
  }
  // Until `worker` controls the page or fails.
  function takeOver(worker, before) {
    const sw = navigator.serviceWorker;
    return new Promise((ok) => {
      const done = () => { if (sw.controller !== before || worker.state === 'redundant') ok(); };
      sw.addEventListener('controllerchange', done);
      worker.addEventListener('statechange', done);
      done();
    });
  }
  async function offlineReady() {
    const sw = navigator.serviceWorker;
    const reg = await sw.register('sw.js');
    const before = sw.controller;
    if (before) await Promise.race([reg.update().catch(() => {}), new Promise((ok) => setTimeout(ok, 4000))]);
    // A first visit's worker, or a newer build's: it stores its files and takes over (and drops the
    // old build's cache). None: this page is the current build's, or a forced reload outside the cache.
    const next = reg.installing || reg.waiting;
    if (!next) return;
    await takeOver(next, before);
    // This page itself came from the old build's cache: the new build starts from its own page.
    if (before && navigator.serviceWorker.controller !== before) {
      location.reload();
      await new Promise(() => {});
    }
  }
  Module.tesselOffline = 'serviceWorker' in navigator && window.isSecureContext;
  if (Module.tesselOffline) {
    offlineReady().catch((e) => console.warn('[Page] No offline copy:', e && e.message)).finally(loadGame);
  } else {
    loadGame();  // service workers need https (or localhost)
  }
})();
