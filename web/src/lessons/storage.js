// Each tab's session, kept in the browser across a reload, a closed tab or a crash: in
// localStorage under a name of the page's own, which the tab's sessionStorage remembers, so that
// a tab's keys never overwrite another tab's.
import { download } from "../download.js";
import { on } from "../program.js";
import { page } from "../state.js";

const prefix = "pelmorvian-grapher-session:";
const earlier = "pelmorvian-grapher-session"; // the one session an earlier page kept for every tab
const tabName = "pelmorvian-grapher-tab";
// Old sessions do not pile up: at most this many are kept, none untouched for longer.
const kMostKept = 8;
const kKeptDays = 30;

const storageNote = document.getElementById("storage-note");
const randomId = () =>
  Array.from(crypto.getRandomValues(new Uint8Array(8)), (b) => b.toString(16).padStart(2, "0")).join("");
const own = randomId(); // this page's session
const nameOf = (id) => (id ? prefix + id : earlier);

const attempt = (call, otherwise) => {
  try {
    return call();
  } catch {
    return otherwise;
  }
};

// A lock per session a page holds: another tab's, still open, is not offered there.
function hold(id) {
  if (!navigator.locks) return () => {};
  let release;
  const held = new Promise((resolve) => (release = resolve));
  navigator.locks.request(nameOf(id), () => held).catch(() => {});
  return release;
}
hold(own);

// The sessions an open page holds, or null where the browser cannot tell.
const heldNames = async () =>
  navigator.locks ? new Set((await navigator.locks.query()).held.map((l) => l.name)) : null;

// A kept session: "WHEN KEYS" on its first line, then the recording.
const recordOf = (id, value) => {
  if (id === "")
    return { id, when: 0, keys: (value.match(/\{\{|\{(?!after )[^}]*\}|[^{\r\n]/gi) || []).length, text: value };
  const line = value.indexOf("\n");
  const [when, keys] = value.slice(0, line).split(" ").map(Number);
  return line > 0 && when > 0 && keys >= 0 ? { id, when, keys, text: value.slice(line + 1) } : null;
};

// The sessions kept, newest first.
export function keptSessions() {
  return attempt(() => {
    const found = [];
    for (let i = 0; i < localStorage.length; i++) {
      const name = localStorage.key(i);
      if (name !== earlier && !name.startsWith(prefix)) continue;
      const value = localStorage.getItem(name);
      const record = value && recordOf(name === earlier ? "" : name.slice(prefix.length), value);
      if (record) found.push(record);
    }
    return found.sort((a, b) => b.when - a.when);
  }, []);
}

// Those this tab may resume: its own last one, and those no open page holds.
export async function sessionsToOffer() {
  const mine = attempt(() => sessionStorage.getItem(tabName), null);
  await prune().catch(() => {});
  const held = await heldNames().catch(() => null);
  return keptSessions()
    .filter((s) => s.id !== own && s.id !== replaced?.id && (s.id === mine || (held && !held.has(nameOf(s.id)))))
    .map((s) => ({ ...s, tab: s.id === mine }))
    .sort((a, b) => b.tab - a.tab);
}

export function forget(id) {
  attempt(() => localStorage.removeItem(nameOf(id)));
}

// The oldest beyond the bound, and those untouched too long, of pages gone.
async function prune() {
  // Where the browser cannot tell, a live page's session is among the newest: each key rewrites it.
  const held = (await heldNames()) || new Set();
  const old = Date.now() - kKeptDays * 24 * 3600 * 1000;
  keptSessions().forEach((s, newer) => {
    if (s.id === own || s.id === resumed || s.id === replaced?.id || held.has(nameOf(s.id))) return;
    // An earlier page's session does not say when it was kept.
    if (newer >= kMostKept || (s.when && s.when < old)) forget(s.id);
  });
}

// A Resume replays `resumed`, whose copy stays whole until the replay is over, and then until
// this page's copy holds all its keys (the last one comes after the replay's end) or the user has
// gone on from where it stood.
let resumed = null;
let resumedKeys = 0;
let releaseResumed = () => {};
let replaced = null; // {id, keys, release} of the copy replayed, until this page's takes its place
let typed = false;
on("recorded", (text, fromLesson) => (typed ||= !fromLesson));
export function beginResume(session) {
  ({ id: resumed, keys: resumedKeys } = session);
  releaseResumed = hold(resumed);
  typed = false;
  attempt(() => sessionStorage.setItem(tabName, resumed));
}
export function endResume() {
  if (resumed === null) return;
  replaced = { id: resumed, keys: resumedKeys, release: releaseResumed };
  resumed = null;
  // Where storage has no room for both, the copy replayed makes room: the screen holds it now.
  if (!write(false)) {
    dropReplaced();
    write(true);
  }
}
function dropReplaced() {
  if (!replaced) return;
  forget(replaced.id);
  replaced.release();
  replaced = null;
}
// The replay never began: the copy stays as it was, to be offered again.
export function abandonResume() {
  resumed = null;
  releaseResumed();
}

// Kept a moment after each key and when the page goes away: a crash loses at most that moment.
let storeTimer = 0;
let keeping = true;
let written = false;
export function store() {
  if (!storeTimer) storeTimer = setTimeout(storeNow, 250);
}
export function storeNow() {
  clearTimeout(storeTimer);
  storeTimer = 0;
  if (keeping && resumed === null) write(true);
}

// This page's session as it stands; false when storage refused it. A refusal `final` stops the
// keeping, with what is kept removed: a reload then starts afresh, as the page says.
function write(final) {
  const keys = page.session.length;
  if (page.keyLimit && keys > page.keyLimit) {
    stop(`The session has passed ${page.keyLimit.toLocaleString("en")} keys, the most a Resume replays`);
    return true;
  }
  try {
    if (keys) {
      localStorage.setItem(nameOf(own), `${Date.now()} ${keys}\n${page.session.join("")}`);
      sessionStorage.setItem(tabName, own);
      if (!written) prune().catch(() => {});
      written = true;
      if (replaced && (keys >= replaced.keys || typed)) dropReplaced();
    } else {
      localStorage.removeItem(nameOf(own));
    }
    return true;
  } catch (e) {
    // Storage the browser denies this page outright (a frame of another site, storage blocked)
    // never kept anything: there is nothing to say, and no room to say it in.
    if (e.name === "SecurityError") {
      keeping = false;
      return false;
    }
    if (final) stop(`The browser's storage refused the session (${e.name || e})`);
    return false;
  }
}

function stop(why) {
  keeping = false;
  forget(own);
  dropReplaced();
  storageNote.textContent = `${why}: it is no longer kept, and a reload starts afresh. `;
  const save = document.createElement("button");
  save.type = "button";
  save.textContent = "Save lesson";
  // What the copy would have held: the whole session, Record or not.
  save.addEventListener("click", () =>
    download(new Blob([page.session.join("")], { type: "text/plain" }), "pelmorvian-lesson", "keys"),
  );
  storageNote.append(save);
  storageNote.hidden = false;
}

window.addEventListener("pagehide", storeNow);
document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && storeNow());
