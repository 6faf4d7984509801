// The screen's scale, the page's own full screen and the heights the fit follows.
import { embedded } from "./address.js";

const grapher = document.getElementById("grapher");
const canvas = document.getElementById("screen");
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
// than a device pixel is smoothed (lines one pixel wide would vanish). In the page's full screen
// the screen alone fills the display, its keys hidden until they are wanted. The stylesheet lays
// the rest out whatever the screen's width and keeps it 4:3, so one measurement is enough.
const sideways = window.matchMedia("(min-aspect-ratio: 3/2) and (max-height: 560px)");
export function fit() {
  const ratio = window.devicePixelRatio || 1;
  const root = document.documentElement;
  fittedHeights = heights();
  // CSS pixels per pixel of the screen: `fitted`, or a whole number of device pixels of at
  // least `least` when that leaves no more than 15 % of it unused (`spare`) or always.
  const place = (fitted, least, spare) => {
    const whole = Math.floor(fitted * ratio + 1e-6);
    const crisp = whole >= least && (!spare || whole / ratio >= 0.85 * fitted);
    const scale = crisp ? whole / ratio : fitted;
    canvas.style.width = 640 * scale + "px";
    canvas.classList.toggle("smooth", scale * ratio < 1 - 1e-6);
    for (const listener of placedListeners) listener();
  };
  if (document.fullscreenElement === grapher) {
    // Alone, or with the keys that the rest of the full screen holds.
    const below = grapher.classList.contains("keys-hidden")
      ? 0
      : grapher.scrollHeight - canvas.getBoundingClientRect().height + 8;
    place(Math.max(0.25, Math.min(window.innerWidth / 640, (window.innerHeight - below) / 480)), 2, true);
    return;
  }
  if (sideways.matches && !embedded) {
    // The full height, with at least 140 px beside it for the keys.
    place(Math.max(0.25, Math.min((root.clientWidth - 16 - 152) / 640, (root.clientHeight - 16) / 480)), ratio, true);
    return;
  }
  const pageBox = page.getBoundingClientRect();
  const screenBox = canvas.getBoundingClientRect();
  // The Lessons list and the Explore panel may scroll below; the screen and its keys must fit.
  let exploreHeight = 0;
  for (const [id, margin] of [
    ["explore", 10],
    ["library", 8],
    ["print-options", 4],
  ]) {
    const part = document.getElementById(id);
    const height = part ? part.getBoundingClientRect().height : 0;
    if (height > 0) exploreHeight += height + margin;
  }
  const width = root.clientWidth - 16; // main's padding
  const height = root.clientHeight;
  const across = width / 640;
  const withKeys = Math.min(across, (height - (pageBox.height - exploreHeight - screenBox.height)) / 480);
  const alone = Math.min(across, (height - (screenBox.top - pageBox.top) - 8) / 480);
  // Embedded, all of it fits the frame, which is all a page around it can give.
  const roomy = withKeys >= 1 || embedded || (root.clientWidth >= 1024 && height >= 600);
  if (roomy) place(Math.max(0.25, withKeys), 2, true);
  else place(Math.max(0.25, alone), ratio, false);
}
window.addEventListener("resize", fit);

// The keys' rows change height as fonts arrive; embedded, any line that comes or goes beside the
// screen takes from the frame's room too. None of them depends on the screen's size, so a change
// from the heights the last fit saw is one the screen must follow. Watched from the frame after
// the program's first picture, which an observer's first report would delay by a frame.
const watched = Array.from(grapher.children).filter(
  (part) => part.localName !== "canvas" && (embedded || part.id === "controls" || part.id === "lessons"),
);
let fittedHeights = [];
const heights = () => watched.map((part) => part.getBoundingClientRect().height);
let watching = false;
export function watchHeights() {
  if (watching || !window.ResizeObserver) return;
  watching = true;
  const refit = new ResizeObserver(() => {
    if (heights().some((h, i) => h !== fittedHeights[i])) fit();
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
