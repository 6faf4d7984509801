// The session's keys as the program takes them: Record, Save lesson, and F6's question over keys
// not kept.
import { ask } from "../ask.js";
import { download } from "../download.js";
import { focusScreen, ownedByControl, press } from "../keys.js";
import { on } from "../program.js";
import { page, recordedText, update } from "../state.js";
import { notKept } from "./play.js";
import { store } from "./storage.js";

// Record keeps the screen: the recording starts with the keys that made it.
document.getElementById("record").addEventListener("click", () => {
  page.recording = !page.recording;
  if (!page.recording) page.recordedUpTo = page.session.length;
  update({ keptStatus: "" });
  focusScreen();
});
document.getElementById("save-lesson").addEventListener("click", () => {
  download(new Blob([recordedText()], { type: "text/plain" }), "pelmorvian-lesson", "keys");
  page.unsaved = false;
});

on("recorded", (text, fromLesson) => {
  page.session.push(text);
  if (fromLesson) page.lessonKeysTaken++;
  // A student's key at a goal: Save lesson writes it just after the goal's marks.
  else if (page.goal && page.written) page.written.typed.push({ at: page.session.length - 1, end: page.goal.end });
  page.atCommandBar = false;
  if (!fromLesson) {
    // The user's key takes over from the lessons still to come, too.
    clearTimeout(page.betweenLessons);
    Object.assign(page, { betweenLessons: 0, queue: [], unsaved: true, keptStatus: "" });
    if (page.resumeOffered) update({ resumeOffered: false }); // the user went on afresh
  }
  store();
  // A replay's keys are many: the controls are shown again when it ends.
  if (page.recording || !page.replaying) update();
});
on("functions", () => (page.atCommandBar = true));

// F6 over work not kept asks first; the key goes to the program only if the user says so.
let clearing = false;
document.getElementById("grapher").addEventListener(
  "keydown",
  async (e) => {
    if (e.key !== "F6" || clearing || !page.unsaved || !page.atCommandBar || page.replaying) return;
    if (ownedByControl(e.target)) return; // never the program's
    if (e.ctrlKey || e.altKey || e.metaKey || e.repeat) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!(await ask(`F6 clears both functions and the graph. ${notKept}`, "Clear all"))) return;
    clearing = true;
    press("F6");
    clearing = false;
  },
  true,
);
