// After a reload, a closed tab or a crash: the tab's last session, and those of pages gone, each
// replayed instantly on request.
import { focusScreen } from "../keys.js";
import { on } from "../program.js";
import { page, update } from "../state.js";
import { setReplay } from "./controls.js";
import { requestRun } from "./play.js";
import { abandonResume, beginResume, endResume, forget, sessionsToOffer } from "./storage.js";

const utf8 = new TextEncoder();
const el = (id) => document.getElementById(id);
const intro = el("resume").firstChild;
const one = intro.data;
const yes = el("resume-yes");
const no = el("resume-no");
let list = null;

// "This tab's, kept at 3 Jan 2027, 19:40: 1,204 keys"
const kept = (s) =>
  s.when
    ? `at ${new Date(s.when).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" })}`
    : "by an earlier page";
const keysOf = (s) => `${s.keys.toLocaleString("en")} key${s.keys === 1 ? "" : "s"}`;
const described = (s) => `${s.tab ? "This tab's, kept" : "Kept"} ${kept(s)}: ${keysOf(s)}`;

function withdraw() {
  if (list) list.remove();
  list = null;
  intro.data = one;
  yes.hidden = false;
}

// A Resume is over once the replay it started has ended.
let replayed = false;
function resume(session) {
  withdraw();
  beginResume(session);
  replayed = false;
  update({ resumeOffered: false, resuming: page.replay.speed });
  setReplay({ speed: 0, paused: false });
  requestRun("the last session", utf8.encode(session.text));
}
on("replaying", (flag) => {
  if (flag && page.resuming !== null) replayed = true;
  else if (!flag && replayed) {
    replayed = false;
    endResume();
  }
});
on("lessonRefused", () => {
  if (page.resuming === null) return;
  abandonResume();
  setReplay({ speed: page.resuming });
  update({ resuming: null });
});

export async function offerResume() {
  const sessions = await sessionsToOffer();
  // The user may have gone on meanwhile.
  if (!sessions.length || page.session.length) return;
  withdraw();
  if (sessions.length === 1) {
    const [s] = sessions;
    intro.data = `The last session was not finished (${keysOf(s)}, kept ${kept(s)}). `;
  } else {
    // Several: each named by when it was kept and its keys, newest first.
    intro.data = `${sessions.length} sessions were not finished. Resume one where you left off: `;
    list = document.createElement("ul");
    list.id = "resume-list";
    for (const session of sessions) {
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = described(session);
      button.addEventListener("click", () => resume(session));
      item.append(button);
      list.append(item);
    }
    yes.hidden = true;
    no.before(list);
  }
  yes.onclick = () => resume(sessions[0]);
  no.onclick = () => {
    for (const session of sessions) forget(session.id);
    withdraw();
    update({ resumeOffered: false });
    focusScreen();
  };
  update({ resumeOffered: true });
}
