// A question of the page's own, over everything.
import { focusScreen } from "./keys.js";

const dialog = document.getElementById("confirm");

// Resolves true when the user answers `yes`; the screen has the focus again after.
export function ask(question, yes) {
  document.getElementById("confirm-text").textContent = question;
  document.getElementById("confirm-yes").textContent = yes;
  dialog.returnValue = "";
  dialog.showModal();
  document.getElementById("confirm-no").focus(); // nothing is lost by a key pressed by mistake
  return new Promise((resolve) => {
    dialog.addEventListener(
      "close",
      () => {
        focusScreen();
        resolve(dialog.returnValue === "yes");
      },
      { once: true },
    );
  });
}
