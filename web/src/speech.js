// What a screen reader is told: the program's new lines of the message area and the page's own
// (captions, trace values) in a live region, the side panel and the curves' features as the
// screen's description, and the message area's lines for print.
import { on } from "./program.js";

const said = document.getElementById("said");
const described = document.getElementById("described");

// Lines for the screen reader; the live region keeps the last few.
export function say(lines) {
  for (const line of lines) {
    const p = document.createElement("p");
    p.textContent = line;
    said.append(p);
  }
  while (said.childElementCount > 12) said.firstElementChild.remove();
}

let panelDescription = "";
let features = "";
const describe = () => {
  const text = [panelDescription, features].filter(Boolean).join(" ");
  if (described.textContent !== text) described.textContent = text;
};
// What the curves' zeros, extremes and poles are, after the side panel's words.
export function describeFeatures(text) {
  features = text;
  describe();
}

on("said", say);
on("described", (text) => {
  panelDescription = text;
  describe();
});
on("messageArea", (lines) => {
  document.getElementById("message-area").textContent = lines.join("\n");
});
