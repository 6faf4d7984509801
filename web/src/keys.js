// The program's keys from the page: on-screen keys, the text field of touch devices, and keys typed
// with the focus beside the screen.

const canvas = document.getElementById("screen");
const grapher = document.getElementById("grapher");
const typing = document.getElementById("typing");
export const keyButtons = Array.from(document.querySelectorAll("#controls button[data-key]"));

// The program hears keys as keydown events on #grapher; buttons and the text field send theirs
// the same way, from the canvas, so they are handled exactly like typed ones.
export function press(key) {
  if (key === "Enter" || key === "Escape") typing.value = ""; // the answer in the field is sent
  canvas.dispatchEvent(new KeyboardEvent("keydown", { key: key, bubbles: true, cancelable: true }));
}
for (const b of keyButtons) b.addEventListener("click", () => press(b.dataset.key));

// The screen takes the focus back, where keys go on reaching the program.
export const focusScreen = () => canvas.focus({ preventScroll: true });

// A control of the page's own takes its own keys: a field, a slider, a list, a button, the Lessons
// disclosure, whatever is in a dialog. Only the screen, its on-screen keys (and the field that types
// for them) and the page with nothing focused give theirs to the program.
export function ownedByControl(target) {
  if (!(target instanceof Element) || target === canvas) return false;
  if (target.closest("dialog")) return true;
  if (target.closest("#controls")) return false;
  return !!target.closest("button, a[href], input, select, textarea, summary, [contenteditable], [tabindex]");
}
// Before the program's own listener on #grapher, which the program adds once it runs.
grapher.addEventListener("keydown", (e) => {
  if (ownedByControl(e.target)) e.stopImmediatePropagation();
});

// A click beside the screen leaves the focus on the page itself: its keys are the program's too,
// and the screen takes the focus back.
document.addEventListener("keydown", (e) => {
  if (grapher.contains(e.target) || ownedByControl(e.target)) return;
  focusScreen();
  if (!canvas.dispatchEvent(new KeyboardEvent("keydown", e))) e.preventDefault();
});
// Text from a touch keyboard, a paste or an input method arrives as input, not as keydown.
// The field shows what was typed into it until Enter sends the answer.
typing.addEventListener("beforeinput", (e) => {
  e.preventDefault();
  if (e.inputType === "deleteContentBackward") {
    press("Backspace");
    typing.value = Array.from(typing.value).slice(0, -1).join("");
  } else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
    press("Enter");
    typing.value = "";
  } else if (e.data) {
    for (const ch of e.data) press(ch);
    typing.value += e.data;
  }
});
// A hardware keyboard's keys in the field are the program's keydowns, which no input follows:
// the field shows them the same way.
typing.addEventListener("keydown", (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  if (e.key === "Enter" || e.key === "Escape") typing.value = "";
  else if (e.key === "Backspace") typing.value = Array.from(typing.value).slice(0, -1).join("");
  else if ([...e.key].length === 1) typing.value += e.key;
});

// A click on a button of the screen's leaves the focus where it is, so typing goes on reaching the
// program; Enter and Space on one reached with Tab press that button only, its other keys are the
// program's as on the screen.
for (const b of document.querySelectorAll("#grapher button")) {
  b.addEventListener("pointerdown", (e) => e.preventDefault());
  b.addEventListener("keydown", (e) => {
    if (e.key === "Enter" || e.key === " ") e.stopPropagation();
  });
}

// The on-screen keys and the field work while the program runs.
export function enableKeys(on) {
  for (const b of keyButtons) b.disabled = !on;
  typing.disabled = !on;
}

focusScreen();
