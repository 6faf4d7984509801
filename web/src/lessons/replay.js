// The replay's controls: Pause, Next (and N beside the screen), the speed; the program's progress,
// its own pauses and the lesson's captions.
import { on } from "../program.js";
import { say } from "../speech.js";
import { page, update } from "../state.js";
import { setReplay } from "./controls.js";
import { playNext } from "./play.js";
import { showCaption, showProgress } from "./view.js";

const el = (id) => document.getElementById(id);
const replayBox = el("replay");
const canvas = el("screen");

el("replay-pause").addEventListener("click", () => {
  setReplay({ paused: !page.replay.paused });
  page.pausedAt = "";
  if (!page.replay.paused && !page.replaying && page.queue.length) playNext();
  update();
});

function next() {
  if (!page.replaying) {
    if (page.queue.length) playNext();
    return;
  }
  // With step points, to the next one; without, one key.
  setReplay({ once: !page.progress || page.progress.steps <= 1, paused: false });
  update();
}
el("replay-next").addEventListener("click", next);
const speedChoice = el("replay-speed");
speedChoice.addEventListener("change", () => {
  setReplay({ speed: Number(speedChoice.value) });
  if (page.resuming !== null) page.resuming = page.replay.speed;
});
// N outside the screen is Next; on the screen it is the program's key.
document.addEventListener(
  "keydown",
  (e) => {
    if (e.key !== "n" && e.key !== "N") return;
    if (e.ctrlKey || e.altKey || e.metaKey || replayBox.hidden || e.target === canvas) return;
    if (e.target.closest?.("input, textarea, select, [contenteditable], dialog")) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    next();
  },
  true,
);

on("progress", (p) => {
  page.progress = p;
  showProgress();
});
on("replayPaused", (stepPoint) => {
  page.replay.paused = true;
  update({ pausedAt: stepPoint ? "step" : "key" });
});
on("caption", (text) => {
  showCaption(text);
  if (text) say([text]);
});
