// A lesson's goals. The replay holds at one as at a step point: the caption line says the task,
// the goal's curves are drawn as a dotted ghost on a layer over the screen (the program's picture
// stays its own), and after each command the page asks the program whether it is met. Show me
// types the keys that meet it; Listen to the goal plays its curves as Listen plays the screen's.
import { testing } from "../address.js";
import { audio, level, output } from "../explore/audio.js";
import { listenTo } from "../explore/listen.js";
import { press } from "../keys.js";
import { onPlaced } from "../layout.js";
import { module, on } from "../program.js";
import { say } from "../speech.js";
import { page, update } from "../state.js";
import { showCaption } from "./view.js";

const el = (id) => document.getElementById(id);
const layer = el("goal-layer");
const words = el("goal-words");
const showButton = el("goal-show");
const listenButton = el("goal-listen");

// Whether the replay must stay at the goal: until a command has met it, and no key came since.
export const goalHolds = () => !!page.goal && !(page.goal.matched && page.goal.fresh);

function place() {
  const canvas = module.canvas;
  layer.style.left = canvas.offsetLeft + "px";
  layer.style.top = canvas.offsetTop + "px";
  layer.style.width = canvas.offsetWidth + "px";
  layer.style.height = canvas.offsetHeight + "px";
}
onPlaced(place);
if (testing) module.goalLog = [];

// Dots every few degrees on the rows the goal's samples fall on, at the graph's own scale.
function draw() {
  const g = layer.getContext("2d");
  g.clearRect(0, 0, layer.width, layer.height);
  const goal = page.goal;
  layer.hidden = !goal;
  if (!goal) return;
  place();
  g.fillStyle = "rgba(255, 255, 255, 0.85)";
  goal.curves.forEach((_, c) => {
    for (let x = -720; x <= 720; x += 5) {
      const y = module._pelmorvian_page_value(goal.curvesHandle, c, x);
      if (!(Math.abs(y) <= 4)) continue;
      g.fillRect(Math.round(360 + 0.3875 * x) - 1, Math.round(179.5 - 44.875 * y) - 1, 2, 2);
    }
  });
}

// Three notes, a major triad upwards.
function risingTone() {
  if (module.goalLog) module.goalLog.push("rising tone");
  const ctx = audio();
  if (!ctx) return;
  const t = ctx.currentTime + 0.02;
  [523.25, 659.25, 783.99].forEach((hertz, i) => {
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    const start = t + 0.12 * i;
    osc.frequency.setValueAtTime(hertz, start);
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(level, start + 0.01);
    gain.gain.linearRampToValueAtTime(0, start + 0.11);
    osc.connect(gain).connect(output(ctx));
    osc.start(start);
    osc.stop(start + 0.12);
  });
}

const captionOf = (goal) => (goal.matched ? `${goal.task}: Matched` : goal.task);

function check() {
  const goal = page.goal;
  if (!goal) return;
  goal.fresh = true;
  const met = module._pelmorvian_page_goal_met(goal.handle) === 1;
  if (met === goal.matched) {
    update();
    return;
  }
  goal.matched = met;
  showCaption(captionOf(goal));
  // The status line says it is matched, once.
  if (met) risingTone();
  update();
}

function leave() {
  if (!page.goal) return;
  page.goal = null;
  words.textContent = "";
  draw();
  update();
}

let lastCaption = "";
on("caption", (text) => (lastCaption = text));
on("goal", (reached) => {
  if (!reached) {
    leave();
    return;
  }
  const goal = {
    ...reached,
    curvesHandle: module._pelmorvian_page_goal_curves(reached.handle),
    end: module._pelmorvian_page_goal_end(reached.handle),
    matched: false,
    fresh: true,
  };
  page.goal = goal;
  const told = module.UTF8ToString(module._pelmorvian_page_goal_words(goal.handle));
  words.textContent = ` ${told}`;
  showCaption(goal.task);
  // The status line says which goal this is; a task that is the caption just said is not said again.
  say(goal.task === lastCaption ? [told] : [goal.task, told]);
  draw();
  check();
});
// Show me's commands still to type: each once the program is back at its command bar (a plot
// drops the keys typed while it draws), its keys a few ahead of those the program has taken, as
// it holds only so many.
let showing = [];
let typing = [];
let start = 0; // keys taken when the command began
let pressed = 0; // of its keys
let toldAt = -1; // keys taken at the last command bar
let looping = false;
function typeShown() {
  if (looping) return;
  looping = true;
  requestAnimationFrame(() => {
    looping = false;
    const s = module.grapherState;
    if (!s || s.ended || !page.goal) {
      showing = typing = [];
      return;
    }
    if (!typing.length) {
      if (!showing.length) return;
      if (!(s.waiting && s.keysTaken === toldAt)) {
        typeShown();
        return;
      }
      typing = showing.shift();
      start = s.keysTaken;
      pressed = 0;
    }
    while (typing.length && pressed - (s.keysTaken - start) < 8) {
      press(typing.shift());
      pressed++;
    }
    if (typing.length || showing.length) typeShown();
  });
}

// After each command.
on("functions", () => {
  toldAt = module.grapherState ? module.grapherState.keysTaken : -1;
  check();
  if (showing.length) typeShown();
});
on("recorded", (text, fromLesson) => {
  if (page.goal && !fromLesson) page.goal.fresh = false;
});
on("run", () => {
  showing = typing = [];
  lastCaption = "";
  leave();
});

showButton.addEventListener("click", () => {
  const goal = page.goal;
  if (!goal) return;
  if (!page.atCommandBar) {
    say(["Show me types its keys at the command bar: answer the question or press Esc first"]);
    return;
  }
  const keys = module.UTF8ToString(module._pelmorvian_page_goal_keys(goal.handle));
  if (!keys) {
    // Only a secondary is asked for, and there is no primary to link it to.
    const why =
      module._pelmorvian_page_goal_met(goal.handle) === 1
        ? "The goal is met already: Next goes on"
        : "Show me needs a primary to link the secondary to: set one up with F1 first";
    say([why]);
    return;
  }
  say(["Showing the keys that meet the goal"]);
  showing = [];
  typing = [];
  for (const key of keys.split("\n")) {
    if (key === "F1" || key === "F7" || !showing.length) showing.push([]);
    showing.at(-1).push(key);
  }
  typeShown();
});
listenButton.addEventListener("click", () => {
  const goal = page.goal;
  if (goal) listenTo({ handle: goal.curvesHandle, curves: goal.curves.map((c) => `the goal's ${c.toLowerCase()}`) });
});
