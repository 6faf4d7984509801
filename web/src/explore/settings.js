// How long Listen's sweep takes (2, 4 or 8 seconds; Trace's tone lasts a fortieth of it) and how
// loud Listen and Trace sound: from their controls, or while Listen or Trace is on from [ and ]
// (slower, faster) and { and } (quieter, louder), keys the grapher never takes. Remembered.
import { say } from "../speech.js";
import { setVolumeGain } from "./audio.js";

export const speeds = [2, 4, 8];
const volumes = { lowest: 0, highest: 100, step: 10, middle: 50 };
const secondsKey = "pelmorvian-grapher-listen-seconds";
const volumeKey = "pelmorvian-grapher-listen-volume";
const secondsSelect = document.getElementById("listen-seconds");
const volumeSlider = document.getElementById("listen-volume");

const chosen = { seconds: 4, volume: volumes.middle };
export const seconds = () => chosen.seconds;

const fitsVolume = (v) => Number.isInteger(v) && v >= volumes.lowest && v <= volumes.highest && v % volumes.step === 0;

function remember(key, value) {
  try {
    localStorage.setItem(key, String(value));
  } catch {}
}
function recalled(key, fits) {
  try {
    const text = localStorage.getItem(key);
    const value = text === null ? NaN : Number(text);
    return fits(value) ? value : null;
  } catch {
    return null;
  }
}

// The middle volume is the level Listen always had; the gain follows the volume in proportion.
const applyVolume = () => setVolumeGain(chosen.volume / volumes.middle);

let changed = () => {};

function chooseSeconds(value, speak) {
  if (!speeds.includes(value)) return;
  const before = chosen.seconds;
  chosen.seconds = value;
  secondsSelect.value = String(value);
  remember(secondsKey, value);
  if (speak) say([`Sweep ${value} seconds`]);
  if (value !== before) changed();
}

function chooseVolume(value, speak) {
  if (!fitsVolume(value)) return;
  chosen.volume = value;
  volumeSlider.value = String(value);
  volumeSlider.setAttribute("aria-valuetext", `${value} %`);
  remember(volumeKey, value);
  applyVolume();
  if (speak) say([`Volume ${value} %`]);
}

const keys = {
  "[": () => chooseSeconds(speeds[Math.min(speeds.indexOf(chosen.seconds) + 1, speeds.length - 1)], true),
  "]": () => chooseSeconds(speeds[Math.max(speeds.indexOf(chosen.seconds) - 1, 0)], true),
  "{": () => chooseVolume(Math.max(chosen.volume - volumes.step, volumes.lowest), true),
  "}": () => chooseVolume(Math.min(chosen.volume + volumes.step, volumes.highest), true),
};

// `active`: whether Listen or Trace is on; `onSpeed`: the sweep's length changed.
export function startSettings(active, onSpeed) {
  chooseSeconds(recalled(secondsKey, (v) => speeds.includes(v)) ?? chosen.seconds, false);
  chooseVolume(recalled(volumeKey, fitsVolume) ?? chosen.volume, false);
  changed = onSpeed;
  secondsSelect.addEventListener("change", () => chooseSeconds(Number(secondsSelect.value), false));
  volumeSlider.addEventListener("input", () => chooseVolume(Number(volumeSlider.value), false));
  window.addEventListener(
    "keydown",
    (e) => {
      if (!e.isTrusted || !keys[e.key] || !active()) return;
      // AltGr, which types them on some keyboards, may come as Ctrl and Alt.
      if (!e.getModifierState("AltGraph") && (e.ctrlKey || e.metaKey || e.altKey)) return;
      if (e.target.closest?.("input, select, textarea, [contenteditable]")) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      keys[e.key]();
    },
    true,
  );
}
