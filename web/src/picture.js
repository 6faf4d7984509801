// The screen on paper (ink-saving print) and as a PNG file.
import { download } from "./download.js";

const canvas = document.getElementById("screen");

// Ink-saving print, remembered: the screen printed with black and white swapped, the other
// colours as they are; drawn as the print starts, from what the screen shows then.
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
  for (let i = 0; i < p.length; i += 4) {
    const black = p[i] === 0 && p[i + 1] === 0 && p[i + 2] === 0;
    const white = p[i] === 255 && p[i + 1] === 255 && p[i + 2] === 255;
    if (black || white) p[i] = p[i + 1] = p[i + 2] = black ? 255 : 0;
  }
  document.getElementById("print-screen").getContext("2d").putImageData(source, 0, 0);
}
window.addEventListener("beforeprint", drawInkSaving);

document.getElementById("save").addEventListener("click", () => {
  canvas.toBlob((blob) => {
    if (blob) download(blob, "pelmorvian", "png");
  }, "image/png");
});
