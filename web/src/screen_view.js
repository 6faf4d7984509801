// The screen as the display shows it. At a whole number of device pixels per pixel, the program's
// canvas itself, each pixel a square of one colour. At a fractional number, nearest-neighbour would
// make some columns and rows a device pixel wider than others; a canvas over the screen then shows
// each pixel as the area it covers: every device pixel takes the pixels under it in the share of
// it they cover, so each pixel covers the same share of device pixels and only the one device
// pixel at an edge blends. The program's canvas keeps its own 640x480 picture, which is read, saved
// and printed; this one is fed from the same pixels at each picture.
import { on } from "./program.js";

const screen = document.getElementById("screen");
const view = document.createElement("canvas");
view.id = "screen-view";
view.setAttribute("aria-hidden", "true");
view.hidden = true;
screen.after(view);

// The program's picture as it was last shown, one RGBA word a pixel.
const source = new Uint32Array(640 * 480);
const sourceBytes = new Uint8Array(source.buffer);

// For each device column (row): the pixel it starts in and the share of it that pixel covers, in
// 256ths; the rest is the next pixel's (a pixel is a device pixel wide at least).
let columns = 0;
let rows = 0;
let firstX = new Int32Array(0);
let shareX = new Int32Array(0);
let firstY = new Int32Array(0);
let shareY = new Int32Array(0);
let across = new Uint32Array(0); // each row of the picture at the device's width
let image = null;
let context = null;

function shares(count, scale, pixels) {
  const first = new Int32Array(count);
  const share = new Int32Array(count);
  for (let i = 0; i < count; i++) {
    const p = Math.min(pixels - 1, Math.floor(i / scale + 1e-9));
    first[i] = p;
    share[i] = Math.round(256 * Math.min(1, Math.max(0, (p + 1) * scale - i)));
  }
  return [first, share];
}

// w 256ths of p and the rest of q, channel by channel (red and blue together, then green).
const mix = (p, q, w) =>
  w >= 256 || p === q
    ? p
    : (((((p & 0xff00ff) * w + (q & 0xff00ff) * (256 - w)) >>> 8) & 0xff00ff) |
        ((((p & 0xff00) * w + (q & 0xff00) * (256 - w)) >>> 8) & 0xff00) |
        0xff000000) >>>
      0;

// Rows [top, bottom) of the picture anew, and the device rows they reach.
function draw(top, bottom) {
  for (let y = top; y < bottom; y++) {
    const from = y * 640;
    const to = y * columns;
    for (let x = 0; x < columns; x++) {
      const p = from + firstX[x];
      across[to + x] = mix(source[p], source[Math.min(p + 1, from + 639)], shareX[x]);
    }
  }
  let y0 = 0;
  while (y0 < rows && firstY[y0] + 1 < top) y0++;
  let y1 = y0;
  while (y1 < rows && firstY[y1] < bottom) y1++;
  const out = new Uint32Array(image.data.buffer);
  for (let y = y0; y < y1; y++) {
    const p = firstY[y] * columns;
    const q = Math.min(firstY[y] + 1, 479) * columns;
    const w = shareY[y];
    const o = y * columns;
    for (let x = 0; x < columns; x++) out[o + x] = mix(across[p + x], across[q + x], w);
  }
  if (y1 > y0) context.putImageData(image, 0, 0, 0, y0, columns, y1 - y0);
}

// The rows the program has drawn since the last frame, drawn once in the next.
let dirtyTop = 480;
let dirtyBottom = 0;
let frame = 0;
let pictured = false; // before the program's first picture there is nothing to draw
on("shown", (picture, top, count) => {
  pictured = true;
  sourceBytes.set(picture.data.subarray(top * 640 * 4, (top + count) * 640 * 4), top * 640 * 4);
  if (view.hidden) return;
  dirtyTop = Math.min(dirtyTop, top);
  dirtyBottom = Math.max(dirtyBottom, top + count);
  frame ||= requestAnimationFrame(() => {
    frame = 0;
    const [from, to] = [dirtyTop, dirtyBottom];
    dirtyTop = 480;
    dirtyBottom = 0;
    if (to > from && !view.hidden) draw(from, to);
  });
});

// The screen has been given `width` by `height` CSS pixels at `ratio` device pixels each.
export function placeView(width, height, ratio) {
  const scale = (width * ratio) / 640;
  view.hidden = !(scale > 1 && Math.abs(scale - Math.round(scale)) > 1e-6);
  if (view.hidden) return;
  const w = Math.round(width * ratio);
  const h = Math.round(height * ratio);
  if (w !== columns || h !== rows) {
    columns = view.width = w;
    rows = view.height = h;
    [firstX, shareX] = shares(w, w / 640, 640);
    [firstY, shareY] = shares(h, h / 480, 480);
    across = new Uint32Array(w * 480);
    image = new ImageData(w, h);
    context = view.getContext("2d", { alpha: false });
  }
  view.style.width = width + "px";
  view.style.height = height + "px";
  if (pictured) draw(0, 480);
}
