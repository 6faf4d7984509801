// The screen on paper (ink-saving print) and as a PNG file.
import { download } from "./download.js";
import { onPaper } from "./paper.js";

const canvas = document.getElementById("screen");

// Ink-saving print, remembered: the screen printed in dark colours on white paper (paper.js);
// drawn as the print starts, from what the screen shows then.
const ink = document.getElementById("ink-saving");
const inkKey = "pelmorvian-grapher-ink-saving";
try {
  ink.checked = localStorage.getItem(inkKey) === "1";
} catch {}
const showInk = () => document.documentElement.classList.toggle("ink-saving", ink.checked);
ink.addEventListener("change", () => {
  showInk();
  try {
    localStorage.setItem(inkKey, ink.checked ? "1" : "0");
  } catch {}
});
showInk();
function drawInkSaving() {
  if (!ink.checked) return;
  const source = canvas.getContext("2d").getImageData(0, 0, 640, 480);
  const p = source.data;
  // The screen has 16 colours at most: each is worked out once.
  const colours = new Map();
  for (let i = 0; i < p.length; i += 4) {
    const key = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    let printed = colours.get(key);
    if (!printed) colours.set(key, (printed = onPaper([p[i], p[i + 1], p[i + 2]])));
    [p[i], p[i + 1], p[i + 2]] = printed;
  }
  document.getElementById("print-screen").getContext("2d").putImageData(source, 0, 0);
}
window.addEventListener("beforeprint", drawInkSaving);

document.getElementById("save").addEventListener("click", () => {
  canvas.toBlob((blob) => {
    if (blob) download(blob, "pelmorvian", "png");
  }, "image/png");
});
