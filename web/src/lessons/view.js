// The lessons' controls and lines as the state has them: the status line, the replay's controls,
// its progress and the caption.
import { page, recordedText, subscribe } from "../state.js";

const el = (id) => document.getElementById(id);
const lessonStatus = el("lesson-status");
const replayBox = el("replay");
const pauseButton = el("replay-pause");
const progressBar = el("replay-progress");
const captionLine = el("caption");

export function status(text) {
  lessonStatus.textContent = text;
  lessonStatus.hidden = !text;
}

function pauseText() {
  const { step, steps } = page.progress || { step: 1, steps: 1 };
  const goal = page.goal;
  if (goal && goal.matched && goal.fresh) return `Goal ${goal.number} of ${goal.goals} matched: Next goes on.`;
  if (goal) return `Goal ${goal.number} of ${goal.goals}: work with the keys or Explore; Show me types the keys.`;
  if (page.pausedAt === "step") return `Step ${step - 1} of ${steps} done: Next goes on to step ${step}.`;
  if (page.pausedAt === "key") return "Paused after one key: Next gives the next one, Resume plays on.";
  return `Paused in step ${step} of ${steps}: Resume plays on.`;
}

function show() {
  const { replaying, replay, resuming, betweenLessons, queue, inRow } = page;
  if (resuming !== null && replaying) status("Resuming where you left off…");
  else if (replaying && replay.paused) status(pauseText());
  else if (replaying) status("A lesson is replaying: press any key or on-screen key to take over.");
  else if (betweenLessons || (queue.length && replay.paused))
    status(`Next opens lesson ${inRow.at + 1} of ${inRow.of}.`);
  else if (page.recording)
    status("Recording the keys that made this screen and every key from now on: press Record again to stop.");
  else status(page.keptStatus);
  const controls = (replaying && resuming === null) || betweenLessons !== 0 || (queue.length > 0 && replay.paused);
  replayBox.hidden = !controls;
  pauseButton.textContent = replay.paused ? "Resume" : "Pause";
  pauseButton.setAttribute("aria-pressed", String(replay.paused));
  el("record").setAttribute("aria-pressed", String(page.recording));
  el("save-lesson").disabled = el("copy-link").disabled = recordedText() === "";
  el("resume").hidden = !page.resumeOffered;
  el("goal-show").hidden = el("goal-listen").hidden = !page.goal;
  showProgress();
  showCaptionLine();
}
subscribe(show);

// The progress bar, apart: it changes at every key of a replay.
export function showProgress() {
  if (!page.progress) return;
  const { step, steps, keysDone, keys } = page.progress;
  progressBar.setAttribute("aria-valuemax", String(keys));
  progressBar.setAttribute("aria-valuenow", String(keysDone));
  const at = page.goal ? `Goal ${page.goal.number} of ${page.goal.goals}` : `Step ${step} of ${steps}`;
  progressBar.setAttribute("aria-valuetext", `${at}, ${keysDone} of ${keys} keys`);
  progressBar.firstElementChild.style.width = `${keys ? (100 * keysDone) / keys : 100}%`;
  el("replay-step").textContent = at;
}

const captionText = el("caption-text");
const stepKeys = el("step-keys");
let caption = "";
// The caption line: the lesson's words, and while a lesson with step points plays, the keys
// that step it.
function showCaptionLine() {
  captionText.textContent = caption;
  stepKeys.hidden = !(page.replaying && page.progress && page.progress.steps > 1);
  captionLine.hidden = !caption && stepKeys.hidden;
}
export function showCaption(text) {
  caption = text;
  showCaptionLine();
}

// A lesson that cannot be opened, and why.
export function showRefusal(message) {
  const lessonError = el("lesson-error");
  lessonError.textContent = `Lesson not opened: ${message}`;
  lessonError.hidden = false;
}
