// The replay's controls: Pause, Next and Back (and the keys that step a lesson from anywhere), the
// speed; the program's progress, its own pauses and the lesson's captions.
import { on } from "../program.js";
import { say } from "../speech.js";
import { page, update } from "../state.js";
import { setReplay } from "./controls.js";
import { goalHolds } from "./goal.js";
import { playNext, requestRun } from "./play.js";
import { showCaption, showProgress } from "./view.js";

const el = (id) => document.getElementById(id);
const replayBox = el("replay");

// At a goal not yet met the replay stays: the status line says what goes on.
function heldAtGoal() {
  if (!goalHolds()) return false;
  say([`Not matched yet: ${page.goal.task}`]);
  return true;
}

el("replay-pause").addEventListener("click", () => {
  if (page.replay.paused && heldAtGoal()) return;
  setReplay({ paused: !page.replay.paused });
  page.pausedAt = "";
  if (!page.replay.paused && !page.replaying && page.queue.length) playNext();
  update();
});

const stepPointsPassed = () => (page.progress ? page.progress.step - 1 : 0);
const atStepPoint = () => page.replay.paused && page.pausedAt === "step";

// Instantly to a step point of the lesson replaying (`started`) or of the run asked for, then on at
// the speed chosen, paused there.
function seek(stepPoint, started) {
  page.seek = { stepPoint, started, speed: page.seek ? page.seek.speed : page.replay.speed };
  if (started) setReplay({ speed: 0, paused: false });
}
function endSeek() {
  if (!page.seek) return;
  setReplay({ speed: page.seek.speed });
  page.seek = null;
}

// With step points: at one, on to the next at the speed chosen; within a step, at once to its end.
// Without: one key.
function next() {
  if (heldAtGoal()) return;
  if (!page.replaying) {
    if (page.queue.length) playNext();
    return;
  }
  const steps = page.progress ? page.progress.steps : 1;
  if (steps <= 1) setReplay({ once: true, paused: false });
  else if (atStepPoint() || page.replay.paused) setReplay({ paused: false });
  else seek(stepPointsPassed() + 1, true);
  update();
}

// Back to the step point before this one (within a step, to where it began): the lesson replayed
// instantly from the start, as Resume does, and paused there.
function back() {
  if (!page.replaying || !page.lesson) return;
  // The replay as it stands goes no further: the run asked for takes its place.
  seek(Math.max(0, stepPointsPassed() - (atStepPoint() ? 1 : 0)), false);
  requestRun(page.lesson.name, page.lesson.bytes);
}

el("replay-next").addEventListener("click", next);
el("replay-back").addEventListener("click", back);
const speedChoice = el("replay-speed");
speedChoice.addEventListener("change", () => {
  const speed = Number(speedChoice.value);
  if (page.seek) page.seek.speed = speed;
  else setReplay({ speed });
  if (page.resuming !== null) page.resuming = speed;
});

// A presenter's remote sends Page Down and Page Up: with N they step a lesson wherever the focus
// is, the screen included, while its controls show; a field keeps what is typed into it, and a
// question of the page's keeps every key.
const typedInto = (target) =>
  target instanceof Element &&
  !!target.closest(
    "textarea, select, [contenteditable], input:not([type=button], [type=checkbox], [type=radio], [type=file])",
  );
window.addEventListener(
  "keydown",
  (e) => {
    const step = { PageDown: next, PageUp: back, n: next, N: next }[e.key];
    if (!step || e.ctrlKey || e.altKey || e.metaKey || replayBox.hidden) return;
    // At a goal the student types answers ("sin", "n"): N is a letter there, Page Down still Next.
    if (page.goal && (e.key === "n" || e.key === "N")) return;
    if (document.querySelector("dialog[open]") || typedInto(e.target)) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    step();
  },
  true,
);

on("run", () => {
  if (!page.seek) return;
  page.seek.started = true;
  if (page.seek.stepPoint > 0) {
    setReplay({ speed: 0 });
    return;
  }
  // Back to the start of the lesson: paused before its first key.
  endSeek();
  setReplay({ paused: true });
  update({ pausedAt: "" });
});
on("progress", (p) => {
  page.progress = p;
  if (page.written && page.written.keys === null) page.written.keys = p.keys;
  showProgress();
});
on("replayPaused", (stepPoint) => {
  // A Resume is instant: the kept session's step points are gone through.
  if (page.resuming !== null && stepPoint) {
    setReplay({ paused: false });
    return;
  }
  page.replay.paused = true;
  if (page.seek && page.seek.started && stepPoint) {
    if (stepPointsPassed() < page.seek.stepPoint) {
      setReplay({ paused: false });
      return;
    }
    endSeek();
  }
  update({ pausedAt: stepPoint ? "step" : "key" });
});
on("replaying", (flag) => {
  if (!flag && page.seek && page.seek.started) endSeek();
});
on("caption", (text) => {
  showCaption(text);
  if (text) say([text]);
});
