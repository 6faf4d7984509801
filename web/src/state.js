// The page's one state: the session the program has taken, the lessons playing, the replay's
// controls, the functions the Explore panel follows. Parts of the page change it through update(), and the parts that show it subscribe.

export const page = {
  scriptLimit: 0, // bytes of a lesson's key script the program takes; known once it is ready
  keyLimit: 0, // and the keys it replays
  // Every key the program has taken since its start screen, as key script text: a recording
  // begins with them, and a reload replays them.
  session: [],
  unsaved: false, // the user typed keys that neither Save lesson nor Copy link has kept
  recording: false,
  recordedUpTo: 0, // keys of the session a stopped recording holds
  atCommandBar: false, // where F6 clears all
  queue: [], // lessons still to play in a row
  inRow: { at: 0, of: 0 },
  lessonName: "", // the caption a lesson of a row starts with
  betweenLessons: 0, // the timer that opens the next lesson of a row
  replaying: false,
  progress: null, // {step, steps, keysDone, keys} of the lesson replaying
  resuming: null, // the speed to go back to once a resumed session is replayed
  pausedAt: "", // why the replay is paused: "step", "key", or "" for the Pause button
  lesson: null, // {name, bytes} of the lesson last started, which Back replays again
  // {text, keys, typed} of the lesson this run replays, as it was written; keys: how many; typed:
  // the user's keys at its goals, {at: of the session, end: the byte after the goal's marks}
  written: null,
  lessonKeysTaken: 0, // of this run's keys, those its lesson gave
  seek: null, // {stepPoint, speed}: replaying instantly to that step point, then at that speed
  // The replay's controls as the page shows them; the program has its own copy, which the replay
  // brings up to date (once is Next's request for one key, which the program takes).
  replay: { paused: false, speed: 1, once: false },
  keptStatus: "", // a status line that stays until the user's next key or Record
  resumeOffered: false, // the last session, not finished, waits for the user's answer
  // What the program told at its last command bar: {functions, linked, types, curves, features,
  // handle}; the Explore panel follows it.
  told: null,
  trace: { on: false, curve: 0, x: 0 }, // the trace's point: a curve of `told.curves`, a degree
  // The lesson's goal the replay holds at: {task, number, goals, handle, curves, curvesHandle,
  // matched, fresh}; matched at the last command, fresh while no key came since.
  goal: null,
};

const subscribers = new Set();

// Changes the state and tells every subscriber, with the changes.
export function update(changes = {}) {
  Object.assign(page, changes);
  for (const subscriber of subscribers) subscriber(page, changes);
}

export function subscribe(subscriber) {
  subscribers.add(subscriber);
  return () => subscribers.delete(subscriber);
}

// The recording: the session up to where Record stopped, or all of it while it records.
// A lesson that played to its end is given as it was written (its comments, captions and step
// points), then the keys after it; the page keeps it so, Record or not.
export function recordedText() {
  const { session, written } = page;
  const upTo = page.recording ? session.length : page.recordedUpTo;
  const whole = written && written.keys !== null && page.lessonKeysTaken === written.keys;
  if (!whole) return session.slice(0, upTo).join("");
  // A recording stopped keeps the keys up to where it stopped; without one, all of them.
  const end = page.recording || page.recordedUpTo > 0 ? upTo : session.length;
  if (!written.typed || !written.typed.length) {
    return written.text + session.slice(written.keys, Math.max(end, written.keys)).join("");
  }
  return answerText(written, session, end);
}

// A challenge's answer: the lesson with the keys typed at each goal just after its marks (on the
// goal's own line, so that the lines of the lesson stay its own), then the keys typed after it.
function answerText(written, session, end) {
  const atGoal = new Map(written.typed.map((t) => [t.at, t.end]));
  const bytes = new TextEncoder().encode(written.text);
  const decoder = new TextDecoder();
  const inserted = new Map(); // byte -> keys
  const after = [];
  let lessonKeys = 0;
  session.forEach((text, i) => {
    if (atGoal.has(i)) {
      if (i < end) inserted.set(atGoal.get(i), (inserted.get(atGoal.get(i)) || "") + text.replaceAll("\n", ""));
    } else if (lessonKeys < written.keys) {
      lessonKeys++;
    } else if (i < end) {
      after.push(text);
    }
  });
  let out = "";
  let from = 0;
  for (const at of [...inserted.keys()].sort((a, b) => a - b)) {
    out += decoder.decode(bytes.subarray(from, at)) + inserted.get(at);
    from = at;
  }
  return out + decoder.decode(bytes.subarray(from)) + after.join("");
}
