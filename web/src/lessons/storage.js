// The session kept in the browser across a reload, a closed tab or a crash.
import { page } from "../state.js";

const storeKey = "pelmorvian-grapher-session";
const storageNote = document.getElementById("storage-note");

// Kept a moment after each key and when the page goes away: a crash loses at most that moment.
let storeTimer = 0;
let storing = true;
export function store() {
  if (!storeTimer) storeTimer = setTimeout(storeNow, 250);
}
export function storeNow() {
  clearTimeout(storeTimer);
  storeTimer = 0;
  // The last session is not replaced before the user has said what becomes of it.
  if (!storing || page.resumeOffered) return;
  try {
    if (page.session.length) localStorage.setItem(storeKey, page.session.join(""));
    else localStorage.removeItem(storeKey);
  } catch (e) {
    storing = false;
    storageNote.textContent = `This browser keeps no copy of the session (${e.name || e}): a reload starts afresh.`;
    storageNote.hidden = false;
  }
}
export function stored() {
  try {
    return localStorage.getItem(storeKey) || "";
  } catch {
    return "";
  }
}
window.addEventListener("pagehide", storeNow);
document.addEventListener("visibilitychange", () => document.visibilityState === "hidden" && storeNow());
