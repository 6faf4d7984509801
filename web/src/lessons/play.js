// Lessons played in a row, each from the start screen, over the user's work only when they say so.
import { ask } from "../ask.js";
import { module, on, whenReady } from "../program.js";
import { page, update } from "../state.js";
import { setReplay } from "./controls.js";
import { store, storeNow } from "./storage.js";
import { showCaption, showRefusal } from "./view.js";

// At most this many lessons in a row: a folder dropped by mistake is not a lesson plan.
const kMostInRow = 20;
// Between two lessons in a row at 1x: time to see where the first one ended.
const kBetweenLessons = 1.5;
const utf8 = new TextEncoder();
let requested = null; // the lesson of the run asked for, until it starts

export function refuse(message) {
  showRefusal(message);
  console.error(message);
  page.queue = [];
}

export const notKept = "The keys you typed since the start screen are not saved (Save lesson or Copy link keeps them).";
const overWork = () => !page.unsaved || ask(`A lesson starts the grapher afresh. ${notKept}`, "Open the lesson");

// Asks the program for a run from the start screen with a lesson's bytes.
export function requestRun(name, bytes) {
  page.lesson = { name, bytes };
  requested = { name, bytes };
  document.getElementById("lesson-error").hidden = true;
  document.getElementById("lesson-link-box").hidden = true;
  whenReady.then(() => module.grapherLesson(utf8.encode(name), bytes));
}

// Lessons in a row, each {name, read} with read() giving its bytes.
export async function openLessons(lessons) {
  await whenReady;
  if (lessons.length > kMostInRow) {
    refuse(`${lessons.length} files at once; the page plays at most ${kMostInRow} lessons in a row`);
    return;
  }
  if (!lessons.length || !(await overWork())) return;
  clearTimeout(page.betweenLessons);
  page.betweenLessons = 0;
  page.queue = lessons.slice();
  page.inRow = { at: 0, of: lessons.length };
  await playNext();
}

export async function playNext() {
  clearTimeout(page.betweenLessons);
  page.betweenLessons = 0;
  const lesson = page.queue.shift();
  if (!lesson) return;
  page.inRow.at++;
  let bytes;
  try {
    bytes = await lesson.read();
  } catch (e) {
    refuse(`cannot read the key file ${lesson.name}: ${e.message || e}`);
    return;
  }
  page.lessonName = page.inRow.of > 1 ? `Lesson ${page.inRow.at} of ${page.inRow.of}: ${lesson.name}` : "";
  requestRun(lesson.name, bytes);
  update();
}

on("ready", (limit, keys) => Object.assign(page, { scriptLimit: limit, keyLimit: keys }));
on("run", () => {
  Object.assign(page, { session: [], recording: false, recordedUpTo: 0, unsaved: false, progress: null });
  page.written = requested && { text: new TextDecoder().decode(requested.bytes), keys: null, typed: [] };
  page.lessonKeysTaken = 0;
  requested = null;
  setReplay({ paused: false });
  showCaption(page.lessonName);
  page.lessonName = "";
  store();
  update();
});
// A lesson that played to its end leaves the next of the row to come.
on("replaying", (flag) => {
  page.replaying = flag;
  if (!flag) {
    const done = page.progress && page.progress.keysDone === page.progress.keys;
    if (page.resuming !== null) {
      setReplay({ speed: page.resuming });
      page.resuming = null;
    }
    // The user's key took over: the lesson's words are no longer what the screen shows.
    if (!done) {
      page.queue = [];
      showCaption("");
    }
    if (page.queue.length && !page.replay.paused) {
      const wait = page.replay.speed === 0 ? 0 : (kBetweenLessons * 1000) / page.replay.speed;
      page.betweenLessons = setTimeout(playNext, wait);
    }
  }
  update();
});
on("lessonRefused", refuse);
on("end", () => {
  Object.assign(page, { replaying: false, queue: [], session: [], unsaved: false });
  storeNow();
  update();
});
