// The key scripts the page's tests replay: the documented pictures, the golden session, and the
// plots, edits, refusals, Esc and quit that a page must draw exactly as the headless program.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { projectRoot } from "./browser.mjs";

const docsKeys = join(projectRoot, "docs", "keys");
const fromFile = (path) => readFileSync(path, "utf8");

export const cases = [
  ...readdirSync(docsKeys)
    .filter((f) => f.endsWith(".keys"))
    .sort()
    .map((f) => ({ name: `the documented picture ${f}`, script: fromFile(join(docsKeys, f)) })),
  { name: "the golden full session", script: fromFile(join(projectRoot, "tests", "fixtures", "full_session.keys")) },
  {
    name: "a linked pair with connection bars and summation at density 10",
    script:
      "{F1}sin{Enter}1.5{Enter}360{Enter}0,0{Enter}4{Enter}{F1}y{Enter}cos{Enter}2{Enter}240{Enter}-30,0.5{Enter}" +
      "{F3}{Right}{Enter}{F4}{Right}{Enter}{F2}" +
      "{Right}".repeat(18) +
      "{Enter}",
  },
  {
    name: "F7 edits of the period, the shifts and the colour set",
    script:
      "{F1}cos{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}{F7}3{Enter}180{Enter}{F7}4{Enter}45,-1{Enter}" +
      "{F7}5{Enter}4{Enter}",
  },
  {
    name: "refused answers asked again",
    script: "{F1}tan{Enter}abc{Enter}2{Enter}0{Enter}180{Enter}1,2,3{Enter}20,1{Enter}9{Enter}5{Enter}",
  },
  {
    name: "Esc taken by the 700th poll of a plot",
    script: "{F1}sec{Enter}1{Enter}720{Enter}0,0{Enter}6{Enter}{after 700}{Esc}",
  },
  { name: "a quit answered no, then yes", script: "{F8}n{Enter}{F8}y{Enter}" },
];
