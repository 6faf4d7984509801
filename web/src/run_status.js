// The program's run as the page shows it: ended, stopped with its reason, or an option it refused.
import { inAddressWords } from "./address.js";
import { fit } from "./layout.js";
import { enableKeys } from "./keys.js";
import { lastErrorLine, module, on } from "./program.js";

const page = document.getElementById("page");
const ended = document.getElementById("ended");

function showEnded(text) {
  page.classList.add("ended");
  enableKeys(false);
  ended.textContent = text;
  ended.hidden = false;
  fit();
}

on("run", () => {
  page.classList.remove("ended");
  enableKeys(true);
  ended.hidden = true;
  if (module.toneLog) module.toneLog.length = 0;
});
on("end", (exitCode) => {
  showEnded(
    (exitCode === 0
      ? "The grapher has ended."
      : `The grapher stopped: ${lastErrorLine() || "exit code " + exitCode}.`) +
      " Reload the page, or open a lesson, to start it again.",
  );
});
// What the page holds of the session (Save lesson, Copy link, the copy kept for a reload) stays.
on("abort", (what) => {
  showEnded(`The grapher stopped: it aborted (${what}). Reload the page to start it again.`);
});
// It runs with the default, and the address's option is named as the user wrote it.
on("optionRefused", (message) => {
  const alert = document.getElementById("option-error");
  alert.textContent = [alert.textContent, `${inAddressWords(message)}: the grapher runs with its default.`]
    .filter(Boolean)
    .join(" ");
  alert.hidden = false;
  console.error(message);
});
