// The steps after the link that make build/web a page a phone can install and play offline: the home
// screen icons (from assets/icon), the service worker with this build's id and file list, and the
// brotli and gzip copies of every file that `serve.py` sends in place of the plain ones.
//
//   node web/finish.js BUILD_WEB_DIR SOURCE_DIR [--build-id ID]
// The build id is a hash of the files the page loads unless given (the browser test makes a "new
// build" of the same files that way).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const args = process.argv.slice(2);
const [out, src] = args;
if (!out || !src) {
  console.error('usage: node finish.js BUILD_WEB_DIR SOURCE_DIR [--build-id ID]');
  process.exit(2);
}
const forcedId = args.indexOf('--build-id') >= 0 ? args[args.indexOf('--build-id') + 1] : '';

// ---- pictures ------------------------------------------------------------------------------------
// Only what assets/icon holds: 8-bit RGBA, not interlaced.
function readPng(file) {
  const b = fs.readFileSync(file);
  let at = 8, width = 0, height = 0;
  const idat = [];
  while (at < b.length) {
    const len = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8);
    const data = b.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 6 || data[12] !== 0) throw new Error(`${file}: not 8-bit RGBA`);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4, px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? px[y * stride + x - 4] : 0, up = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? px[(y - 1) * stride + x - 4] : 0;
      let v = row[x];
      if (f === 1) v += a;
      else if (f === 2) v += up;
      else if (f === 3) v += (a + up) >> 1;
      else if (f === 4) {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, px };
}

function crc32(buf) {
  let c = ~0;
  for (const byte of buf) {
    c ^= byte;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function writePng(file, { width, height, px }) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) px.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]));
}

// `img` scaled into a size × size square, `inner` pixels wide at its centre, over `background`
// ([r, g, b], or none: transparent). Each pixel averages the source area it covers (alpha-weighted).
function place(img, size, inner, background) {
  const px = Buffer.alloc(size * size * 4);
  const off = (size - inner) / 2, k = img.width / inner;
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      let r = 0, g = 0, b = 0, a = 0, area = 0;
      const sx0 = (x - off) * k, sy0 = (y - off) * k;
      for (let sy = Math.floor(sy0); sy < Math.ceil(sy0 + k); sy++)
        for (let sx = Math.floor(sx0); sx < Math.ceil(sx0 + k); sx++) {
          const w = (Math.min(sx + 1, sx0 + k) - Math.max(sx, sx0)) * (Math.min(sy + 1, sy0 + k) - Math.max(sy, sy0));
          if (w <= 0) continue;
          area += w;
          if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
          const i = (sy * img.width + sx) * 4, al = img.px[i + 3] / 255;
          r += img.px[i] * al * w; g += img.px[i + 1] * al * w; b += img.px[i + 2] * al * w; a += al * w;
        }
      const o = (y * size + x) * 4;
      const alpha = area > 0 ? a / area : 0;
      if (background) {
        const rest = 1 - alpha;
        px[o] = Math.round(r / area + background[0] * rest);
        px[o + 1] = Math.round(g / area + background[1] * rest);
        px[o + 2] = Math.round(b / area + background[2] * rest);
        px[o + 3] = 255;
      } else if (a > 0) {
        px[o] = Math.round(r / a); px[o + 1] = Math.round(g / a); px[o + 2] = Math.round(b / a);
        px[o + 3] = Math.round(alpha * 255);
      }
    }
  return { width: size, height: size, px };
}

function icons() {
  const from = path.join(src, 'assets/icon/icon_256.png');
  const made = path.join(out, 'icon-512.png');
  if (fs.existsSync(made) && fs.statSync(made).mtimeMs >= fs.statSync(from).mtimeMs) return;
  const icon = readPng(from);
  writePng(path.join(out, 'icon-192.png'), place(icon, 192, 192));
  writePng(path.join(out, 'icon-512.png'), place(icon, 512, 512));
  // A maskable icon is cut to any shape inside its centre circle (80% of the side): the tiles sit in
  // it and the icon's own dark square fills the rest.
  const c = ((icon.height >> 1) * icon.width + 8) * 4;
  writePng(path.join(out, 'icon-maskable-512.png'), place(icon, 512, 440, [icon.px[c], icon.px[c + 1], icon.px[c + 2]]));
}

// ---- the service worker --------------------------------------------------------------------------
// What the first visit stores for offline play, and what a new build id replaces.
const kFiles = ['./', 'index.html', 'tessel-page.js', 'tessel.js', 'tessel.wasm', 'tessel.data',
                'manifest.webmanifest', 'icon.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

function buildId() {
  if (forcedId) return forcedId;
  const h = crypto.createHash('sha256');
  for (const f of kFiles) if (f !== './') h.update(fs.readFileSync(path.join(out, f)));
  return h.digest('hex').slice(0, 16);
}

function worker(id) {
  const text = fs.readFileSync(path.join(src, 'web/sw.js'), 'utf8')
    .replace('@BUILD_ID@', id).replace('@FILES@', JSON.stringify(kFiles));
  fs.writeFileSync(path.join(out, 'sw.js'), text);
  fs.writeFileSync(path.join(out, 'build-id.txt'), id + '\n');
}

// ---- compressed copies ---------------------------------------------------------------------------
function compress() {
  let plain = 0, br = 0, gz = 0;
  for (const f of kFiles.concat(['sw.js'])) {
    if (f === './') continue;
    const file = path.join(out, f), st = fs.statSync(file);
    plain += st.size;
    if (/\.png$/.test(f)) { br += st.size; gz += st.size; continue; }  // already compressed
    for (const [ext, make] of [['.br', (b) => zlib.brotliCompressSync(b, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } })], ['.gz', (b) => zlib.gzipSync(b, { level: 9 })]]) {
      const to = file + ext;
      if (!fs.existsSync(to) || fs.statSync(to).mtimeMs < st.mtimeMs) fs.writeFileSync(to, make(fs.readFileSync(file)));
      if (ext === '.br') br += fs.statSync(to).size;
      else gz += fs.statSync(to).size;
    }
  }
  const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
  console.log(`page files: ${mb(plain)} plain, ${mb(br)} brotli, ${mb(gz)} gzip`);
}

icons();
const id = buildId();
worker(id);
compress();
console.log(`build ${id}`);
