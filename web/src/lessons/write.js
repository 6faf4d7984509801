// "Write lesson", under the screen's controls: the lesson editor, loaded when it is first opened
// (editor.js), given what it needs of the page.
import { ask } from "../ask.js";
import { download } from "../download.js";
import { focusScreen } from "../keys.js";
import { module, on, whenReady } from "../program.js";
import { page, update } from "../state.js";
import { setReplay } from "./controls.js";
import { lessonLink } from "./links.js";
import { openLessons } from "./play.js";

const opener = document.getElementById("write-lesson");
opener.addEventListener("click", async () => {
  try {
    const editor = await import("../editor/panel.js");
    const api = { ask, download, focusScreen, module, on, whenReady, page, update, setReplay, lessonLink, openLessons };
    await editor.open({ ...api, opener });
  } catch (e) {
    console.error(`The lesson editor cannot open: ${e.message || e}`);
  }
});
