// Lessons in the page's address (#keys=, #lesson=, ?lesson=) and the recording as a link.
import { params } from "../address.js";
import { whenReady } from "../program.js";
import { page, recordedText } from "../state.js";
import { Incomplete, base64urlDecoded, base64urlEncoded, linkQuery, pasted, percentDecoded } from "./codec.js";
import { siteLesson } from "./files.js";
import { openLessons, refuse } from "./play.js";
import { offerResume } from "./resume.js";
import { deflated, inflated } from "./streams.js";
import { status } from "./view.js";

// #keys=SCRIPT (percent-encoded), #lesson=CODE (raw DEFLATE in base64url) or ?lesson=NAME
// (a file of the page's own site); else the last session, if it was not finished.
export async function openFromAddress() {
  await whenReady;
  const hash = location.hash;
  const kind = hash.startsWith("#keys=") ? "#keys" : "#lesson";
  try {
    if (hash.startsWith("#keys=")) {
      const bytes = percentDecoded(pasted(hash.slice(6), true), page.scriptLimit);
      await openLessons([{ name: "#keys", read: async () => bytes }]);
    } else if (hash.startsWith("#lesson=")) {
      const bytes = await inflated(base64urlDecoded(pasted(hash.slice(8), false)), page.scriptLimit);
      await openLessons([{ name: "#lesson", read: async () => bytes }]);
    } else if (!hash.startsWith("#") && params.has("lesson")) {
      await openLessons([siteLesson(params.get("lesson"))]);
    } else {
      offerResume();
    }
  } catch (e) {
    refuse(e instanceof Incomplete ? e.message : `${kind}: ${e.message || e}`);
  }
}
window.addEventListener("hashchange", () => {
  if (/^#(keys|lesson)=/.test(location.hash)) openFromAddress();
});

// The page's address with a lesson (the recording unless told) as #lesson=, and the options the
// user put in it.
export async function lessonLink(text = recordedText()) {
  const code = base64urlEncoded(await deflated(text));
  return `${location.origin}${location.pathname}${linkQuery(location.search)}#lesson=${code}`;
}
const linkBox = document.getElementById("lesson-link-box");
const linkField = document.getElementById("lesson-link");
document.getElementById("copy-link").addEventListener("click", async () => {
  const link = await lessonLink();
  page.unsaved = false;
  try {
    await navigator.clipboard.writeText(link);
    linkBox.hidden = true;
    // Said until the next change, over what the controls say.
    page.keptStatus = "The lesson's link is on the clipboard.";
    status(page.keptStatus);
  } catch {
    linkField.value = link;
    linkBox.hidden = false;
    linkField.focus();
    linkField.select();
  }
});
