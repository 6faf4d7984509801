// After a reload, a closed tab or a crash: the last session, replayed instantly.
import { focusScreen } from "../keys.js";
import { page, update } from "../state.js";
import { setReplay } from "./controls.js";
import { requestRun } from "./play.js";
import { stored, storeNow } from "./storage.js";

const utf8 = new TextEncoder();

export function offerResume() {
  const keys = stored();
  if (!keys) return;
  update({ resumeOffered: true });
  document.getElementById("resume-yes").onclick = () => {
    update({ resumeOffered: false, resuming: page.replay.speed });
    setReplay({ speed: 0, paused: false });
    requestRun("the last session", utf8.encode(keys));
  };
  document.getElementById("resume-no").onclick = () => {
    update({ resumeOffered: false });
    storeNow();
    focusScreen();
  };
}
