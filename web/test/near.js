// A tolerant comparison of a WebGL canvas with a native frame: WebGL rounds and filters edges its own
// way (tens of thousands of pixels a level or more apart), so both are shrunk 4 times (each 4 x 4 block
// averaged) before they are compared. What still differs is measured two ways:
//   spread: the share of blocks off by more than kLevel in a channel. Edges rounded apart leave a few
//           such blocks; a layout a row or more out of place leaves one on every horizontal edge.
//   patch:  the largest mean difference over any 4 x 4 blocks (16 x 16 pixels). A node drawn or left
//           out, or in another place, fills one; edges rounded apart are too thin to.
// Runs inside the page (it is passed to page.evaluate).
'use strict';

const kLevel = 32;
const kBlock = 4;
const kPatch = 4;  // blocks a side

// wantUrl: the native PNG. variant: null to compare the game's canvas, or a change made to the native
// frame itself (to show a fault is caught): { shift: rows } moves it down, { hide: {x, y, w, h} } paints
// that rectangle with the colour just outside its corner.
async function nearInPage(wantUrl, variant, options) {
  const { level, block, patch } = options;
  const img = new Image();
  img.src = wantUrl;
  await img.decode();
  const w = img.width, h = img.height;
  const pixels = (draw) => {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const cx = c.getContext('2d', { willReadFrequently: true });
    draw(cx);
    return cx.getImageData(0, 0, w, h).data;
  };
  const want = pixels((cx) => cx.drawImage(img, 0, 0));
  let got;
  if (!variant) {
    const game = document.getElementById('game');
    if (game.width !== w || game.height !== h) return { size: `${game.width}x${game.height}` };
    // Through a 2D canvas: a WebGL canvas has no getImageData (it keeps its frame: preserveDrawingBuffer).
    got = pixels((cx) => cx.drawImage(game, 0, 0));
  } else if (variant.shift) {
    got = pixels((cx) => { cx.drawImage(img, 0, 0); cx.drawImage(img, 0, variant.shift); });
  } else {
    const r = variant.hide;
    got = pixels((cx) => {
      cx.drawImage(img, 0, 0);
      const x = Math.max(0, Math.floor(r.x) - 2), y = Math.max(0, Math.floor(r.y) - 2);
      const p = cx.getImageData(x, y, 1, 1).data;
      cx.fillStyle = `rgb(${p[0]}, ${p[1]}, ${p[2]})`;
      cx.fillRect(r.x, r.y, r.w, r.h);
    });
  }
  const bw = Math.floor(w / block), bh = Math.floor(h / block);
  const diff = new Float32Array(bw * bh);
  const sums = new Float32Array(bw * 6);
  for (let by = 0; by < bh; by++) {
    sums.fill(0);
    for (let y = by * block; y < (by + 1) * block; y++)
      for (let x = 0; x < bw * block; x++) {
        const i = (y * w + x) * 4, s = Math.floor(x / block) * 6;
        for (let k = 0; k < 3; k++) { sums[s + k] += got[i + k]; sums[s + 3 + k] += want[i + k]; }
      }
    for (let bx = 0; bx < bw; bx++) {
      let d = 0;
      for (let k = 0; k < 3; k++) d = Math.max(d, Math.abs(sums[bx * 6 + k] - sums[bx * 6 + 3 + k]) / (block * block));
      diff[by * bw + bx] = d;
    }
  }
  let off = 0;
  for (const d of diff) if (d > level) off++;
  let worst = 0, at = null;
  for (let by = 0; by + patch <= bh; by++)
    for (let bx = 0; bx + patch <= bw; bx++) {
      let sum = 0;
      for (let y = 0; y < patch; y++) for (let x = 0; x < patch; x++) sum += diff[(by + y) * bw + bx + x];
      if (sum / (patch * patch) > worst) { worst = sum / (patch * patch); at = { x: bx * block, y: by * block }; }
    }
  return { spread: off / diff.length, patch: worst, at };
}

// Compares in `page`; see nearInPage.
function near(page, wantUrl, variant = null) {
  return page.evaluate(nearInPage, wantUrl, variant, { level: kLevel, block: kBlock, patch: kPatch });
}

module.exports = { near };
