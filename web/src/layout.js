// The screen's scale, the page's own full screen, the heights the fit follows, and the graph kept
// in view with the Explore panel's control in use.
import { embedded } from "./address.js";
import { placeView } from "./screen_view.js";

const grapher = document.getElementById("grapher");
const canvas = document.getElementById("screen");
const box = document.getElementById("screen-box");
const page = document.getElementById("page");
document.documentElement.classList.toggle("embed", embedded);

const placedListeners = [];
// Calls `listener` each time the screen has been given its size.
export const onPlaced = (listener) => placedListeners.push(listener);

// With room for the whole page at 640x480 CSS pixels or more, or on any window of 1024x600 or
// more (a laptop, a projector), the screen and its keys fit without scrolling: at a whole scale
// in device pixels where that gives two or more (crisp at any zoom) and leaves little room
// unused, else at all the room there is. Otherwise (a phone) the screen alone fits the window
// and the keys scroll below: a whole scale still if that gives a CSS pixel or more, else the
// fraction that fits; on its side the screen takes the height beside the keys. A pixel with less
// than a device pixel is smoothed (lines one pixel wide would vanish). A wide window has the
// Explore panel beside the screen and its keys, which then fit the column left to them. In the
// page's full screen the screen alone fills the display, with a lesson's caption and replay
// controls, its keys hidden until they are wanted. The stylesheet lays the rest out whatever the
// screen's width and keeps it 4:3, so one measurement is enough.
const sideways = window.matchMedia("screen and (min-aspect-ratio: 3/2) and (max-height: 560px)");
const beside = window.matchMedia("screen and (min-width: 1200px) and (min-height: 561px) and (min-aspect-ratio: 3/2)");
// The parts that may scroll below the screen and its keys, and those out of the flow.
const mayScroll = new Set(["library", "print-options", "said"]);
// The fewest CSS pixels that make whole device pixels: 1 at 1, 2 or 3 device pixels a CSS pixel,
// 2 at 1.5, 4 at 1.25 or 1.75; 0 where no few do.
function stepOf(ratio) {
  for (let n = 1; n <= 8; n++) if (Math.abs(n * ratio - Math.round(n * ratio)) < 1e-6) return n;
  return 0;
}
let step = 1;
export function fit() {
  const ratio = window.devicePixelRatio || 1;
  step = stepOf(ratio);
  const root = document.documentElement;
  const fullScreen = document.fullscreenElement === grapher;
  const besideExplore = beside.matches && !embedded && !fullScreen;
  fittedHeights = heights();
  // CSS pixels per pixel of the screen: `fitted`, or a whole number of device pixels of at
  // least `least` when that leaves no more than 15 % of it unused (`spare`) or always.
  const place = (fitted, least, spare) => {
    const whole = Math.floor(fitted * ratio + 1e-6);
    const crisp = whole >= least && (!spare || whole / ratio >= 0.85 * fitted);
    const scale = crisp ? whole / ratio : fitted;
    let [width, height] = [640 * scale, 480 * scale];
    // At a fractional number of device pixels a pixel (more than one), the even view shows the
    // screen: at a size of whole steps, which the browser places on whole device pixels, as near
    // 4:3 as whole steps come (a step's difference at most).
    const even = !crisp && scale * ratio > 1 && step > 0;
    if (even) {
      let steps = Math.floor(width / step + 1e-6);
      if (steps % 4 === 2) steps--;
      [width, height] = [steps * step, Math.round((steps * 3) / 4) * step];
    }
    // Up to the page's layout unit (1/64 CSS pixel): a width a hair short would cost the
    // screen a row of device pixels.
    canvas.style.width = Math.ceil(width * 64 - 1e-6) / 64 + "px";
    canvas.style.aspectRatio = even ? `${width} / ${height}` : "";
    canvas.classList.toggle("smooth", scale * ratio < 1 - 1e-6);
    // Where the page scrolls under the screen, with room below it for a line of controls at
    // least, the screen stays at the top and what the focus reaches stops below it.
    const kept =
      !fullScreen && !besideExplore && !sideways.matches && !embedded && root.clientHeight - height - 8 >= 120;
    root.classList.toggle("screen-kept", kept);
    root.style.setProperty("--screen-kept", kept ? height + 8 + "px" : "0px");
    placeView(width, height, ratio);
    aligned = even && step > 1;
    align();
    for (const listener of placedListeners) listener();
  };
  // Measured without the last nudge onto whole device pixels.
  box.style.marginLeft = box.style.marginTop = "";
  // Measured where the screen lies in the page's flow, wherever the scroll has kept it.
  const position = box.style.position;
  box.style.position = "relative";
  const pageBox = page.getBoundingClientRect();
  const screenBox = box.getBoundingClientRect();
  // The lowest of the parts that must fit with the screen: its lines and keys (in full screen,
  // what it shows of them).
  let lowest = screenBox.bottom;
  for (const part of grapher.children) {
    if (part === box || mayScroll.has(part.id)) continue;
    const r = part.getBoundingClientRect();
    if (r.height > 0) lowest = Math.max(lowest, r.bottom);
  }
  box.style.position = position;
  const below = lowest - screenBox.bottom;
  if (fullScreen) {
    place(
      Math.max(0.25, Math.min(window.innerWidth / 640, (window.innerHeight - below - (below ? 8 : 0)) / 480)),
      2,
      true,
    );
    return;
  }
  if (sideways.matches && !embedded) {
    // The full height, with at least 140 px beside it for the keys.
    place(Math.max(0.25, Math.min((root.clientWidth - 16 - 152) / 640, (root.clientHeight - 16) / 480)), ratio, true);
    return;
  }
  // The Lessons list, the print option and the Explore panel may scroll below; the screen and its
  // keys must fit, across the page or the column beside the Explore panel.
  const width = besideExplore ? grapher.clientWidth : root.clientWidth - 16; // main's padding
  const height = root.clientHeight;
  const across = width / 640;
  const above = screenBox.top - pageBox.top;
  const withKeys = Math.min(across, (height - above - below - 8) / 480);
  const alone = Math.min(across, (height - above - 8) / 480);
  // Embedded, all of it fits the frame, which is all a page around it can give.
  const roomy = withKeys >= 1 || embedded || (root.clientWidth >= 1024 && height >= 600);
  if (roomy) place(Math.max(0.25, withKeys), 2, true);
  else place(Math.max(0.25, alone), ratio, false);
}
window.addEventListener("resize", fit);
// The first fit is made in the first frame's own layout (an observer reports after it, before that
// frame is painted), rather than in a layout forced before the program's first picture.
export function fitFirst() {
  if (!window.ResizeObserver) return fit();
  const first = new ResizeObserver(() => {
    first.disconnect();
    fit();
  });
  first.observe(document.documentElement);
}

// The even view's screen starts on a whole device pixel, where the page's flow lays it and where
// the scroll keeps it (the window's top, or 8px below it): its pixels are then the display's own
// one for one. The browser paints a box from a whole CSS pixel near where it lies, so the screen
// starts at a whole number of steps, moved there by margins of less than a step across and down,
// which the parts around it follow.
let aligned = false;
function align() {
  box.style.marginLeft = box.style.marginTop = "";
  if (!aligned) return;
  const position = box.style.position;
  box.style.position = "relative";
  const at = () => {
    const r = box.getBoundingClientRect();
    return [r.left + window.scrollX, r.top + window.scrollY];
  };
  const start = at();
  const off = (v) => Math.abs(v / step - Math.round(v / step)) > 1e-3;
  if (start.some(off)) {
    // How far a margin moves it: all of it in the flow, half of it where it is centred.
    box.style.marginLeft = box.style.marginTop = `${step}px`;
    const moved = at().map((v, i) => (v - start[i]) / step);
    const margin = (v, i) => (off(v) && moved[i] > 0.1 ? (Math.ceil(v / step) * step - v) / moved[i] : 0);
    const [left, top] = start.map(margin);
    box.style.marginLeft = left ? `${left}px` : "";
    box.style.marginTop = top ? `${top}px` : "";
  }
  box.style.position = position;
}
// The parts around the screen move it as they come and go.
if (window.ResizeObserver) new ResizeObserver(() => align()).observe(page);

// The keys' rows change height as fonts arrive; embedded, any line that comes or goes beside the
// screen takes from the frame's room too, and in full screen a lesson's caption and replay
// controls do. None of them depends on the screen's size, so a change from the heights the last
// fit saw is one the screen must follow. Watched from the frame after the program's first
// picture, which an observer's first report would delay by a frame.
const underFullScreen = new Set(["caption", "replay"]);
const watched = Array.from(grapher.children).filter(
  (part) =>
    part !== box &&
    part.localName !== "canvas" &&
    (embedded || part.id === "controls" || part.id === "lessons" || underFullScreen.has(part.id)),
);
let fittedHeights = [];
const heights = () => watched.map((part) => part.getBoundingClientRect().height);
let watching = false;
export function watchHeights() {
  if (watching || !window.ResizeObserver) return;
  watching = true;
  const refit = new ResizeObserver(() => {
    const fullScreen = document.fullscreenElement === grapher;
    const followed = (part) => embedded || fullScreen || !underFullScreen.has(part.id);
    if (heights().some((h, i) => h !== fittedHeights[i] && followed(watched[i]))) fit();
  });
  for (const part of watched) refit.observe(part);
}
export const watchingHeights = () => watching;

// The page's own full screen (F11 stays the browser's): the screen alone on black, its keys back
// with a tap or a key the grapher does not take; the browser's Esc leaves it.
const fullScreen = document.getElementById("full-screen");
fullScreen.hidden = !document.fullscreenEnabled;
fullScreen.addEventListener("click", () => {
  grapher.requestFullscreen({ navigationUI: "hide" }).catch((e) => console.warn(`No full screen: ${e.message || e}`));
});
const showKeys = () => {
  if (!grapher.classList.contains("keys-hidden")) return;
  grapher.classList.remove("keys-hidden");
  fit();
};
document.addEventListener("fullscreenchange", () => {
  grapher.classList.toggle("keys-hidden", document.fullscreenElement === grapher);
  fit();
  canvas.focus({ preventScroll: true });
});
grapher.addEventListener("pointerdown", showKeys);
document.addEventListener("keydown", (e) => {
  if (document.fullscreenElement === grapher && !e.defaultPrevented) showKeys();
});

// The graph (the screen's rows 0 to 359) in view with the Explore panel's control in use, and while
// tracing with the trace's line. The layout makes room for both; this brings them back where the
// page was scrolled away from them, after the browser's own scroll to the focus.
const explore = document.getElementById("explore");
const readout = document.getElementById("trace-readout");
const seen = (r) => r.top >= -0.5 && r.bottom <= window.innerHeight + 0.5;
function keepInView(part) {
  if (!part.isConnected || !part.getClientRects().length) return;
  const screen = canvas.getBoundingClientRect();
  const covered = (r) =>
    r.top < screen.bottom && r.bottom > screen.top && r.left < screen.right && r.right > screen.left;
  const r = part.getBoundingClientRect();
  if (!seen(r) || covered(r)) part.scrollIntoView({ block: "nearest", inline: "nearest" });
  const graph = canvas.getBoundingClientRect();
  const graphBottom = graph.top + graph.height * 0.75;
  if (graph.top < 0) window.scrollBy(0, graph.top - 8);
  else if (graphBottom > window.innerHeight)
    window.scrollBy(0, Math.min(graph.top - 8, graphBottom - window.innerHeight));
  // The control itself comes first.
  if (!seen(part.getBoundingClientRect())) part.scrollIntoView({ block: "nearest", inline: "nearest" });
}
const keepSoon = (part) => requestAnimationFrame(() => keepInView(part));
explore.addEventListener("focusin", (e) => keepSoon(e.target));
explore.addEventListener("pointerdown", (e) => {
  if (e.target.matches?.("input, select")) keepSoon(e.target);
});
if (window.MutationObserver) {
  new MutationObserver(() => {
    if (readout.textContent) keepSoon(readout);
  }).observe(readout, { childList: true, characterData: true, subtree: true });
}
