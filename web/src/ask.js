// A question of the page's own, over everything: a modal dialog that keeps the focus and every key
// until it is answered.
const dialog = document.getElementById("confirm");
const buttons = () => Array.from(dialog.querySelectorAll("button"));

// Tab and Shift+Tab go round its buttons: the page behind it is not to be reached.
dialog.addEventListener("keydown", (e) => {
  if (e.key !== "Tab" || e.ctrlKey || e.altKey || e.metaKey) return;
  const all = buttons();
  const at = all.indexOf(document.activeElement);
  const next = (at + (e.shiftKey ? all.length - 1 : 1)) % all.length;
  e.preventDefault();
  all[at < 0 ? 0 : next].focus();
});

// The answer is taken as it is given, not from the dialog's close event, which comes a task later:
// by then a key may have opened the next question.
let answering = null; // {resolve, before} of the question open
function answer(value) {
  const open = answering;
  if (!open) return;
  answering = null;
  dialog.close(value);
  const back = open.before instanceof HTMLElement && open.before.isConnected ? open.before : null;
  (back || document.getElementById("screen")).focus({ preventScroll: true });
  open.resolve(value === "yes");
}
dialog.querySelector("form").addEventListener("submit", (e) => {
  e.preventDefault();
  answer(e.submitter ? e.submitter.value : "no");
});
dialog.addEventListener("cancel", (e) => {
  e.preventDefault();
  answer("no");
});

// Resolves true when the user answers `yes`; Esc is Cancel. The focus goes back where it was.
export function ask(question, yes) {
  answer("no"); // one question at a time
  const before = document.activeElement;
  document.getElementById("confirm-text").textContent = question;
  document.getElementById("confirm-yes").textContent = yes;
  dialog.showModal();
  document.getElementById("confirm-no").focus(); // nothing is lost by a key pressed by mistake
  return new Promise((resolve) => (answering = { resolve, before }));
}
