// The trace: a point on one of the plotted curves, moved by whole degrees, its value read aloud and
// its pitch heard; drawn on a layer over the screen.
import { module } from "../program.js";
import { say } from "../speech.js";
import { page } from "../state.js";
import { audio, axisHertz, level, oscillator, output } from "./audio.js";
import { seconds as sweepSeconds } from "./settings.js";

const layer = document.getElementById("trace-layer");
const readout = document.getElementById("trace-readout");
const traceButton = document.getElementById("trace");
const trace = page.trace;

// The curves Up and Down go through: the screen's, then those of a lesson's goal the replay holds at.
const curveCount = () => (page.told ? page.told.curves.length : 0) + (page.goal ? page.goal.curves.length : 0);
// A curve of those as the program's calls take it: its handle and its number there.
function curveOf(curve) {
  const shown = page.told ? page.told.curves.length : 0;
  if (curve < shown || !page.goal) return { handle: page.told && page.told.handle, index: curve, goal: false };
  return { handle: page.goal.curvesHandle, index: curve - shown, goal: true };
}

// As the readout shows it, or as it is said (its value rounded).
export function traceLine(curve, from, to, spoken = false) {
  const { handle, index, goal } = curveOf(curve);
  if (!handle) return "";
  const line = module.UTF8ToString(module._pelmorvian_page_trace(handle, index, from, to, spoken ? 1 : 0));
  return goal && line ? `Goal's ${line}` : line;
}

// The point's pitch for a fortieth of a sweep (a tenth of a second at 4 s a sweep), in the
// hollow wave below the axis.
function sound(hertz) {
  const ctx = audio();
  if (!ctx || !(hertz > 0)) return;
  const t = ctx.currentTime;
  const length = sweepSeconds() / 40;
  const osc = oscillator(ctx, hertz < axisHertz);
  const gain = ctx.createGain();
  osc.frequency.setValueAtTime(hertz, t);
  gain.gain.setValueAtTime(0, t);
  gain.gain.linearRampToValueAtTime(level, t + 0.005);
  gain.gain.setValueAtTime(level, t + length - 0.005);
  gain.gain.linearRampToValueAtTime(0, t + length);
  osc.connect(gain).connect(output(ctx));
  osc.start(t);
  osc.stop(t + length);
}

function draw() {
  const g = layer.getContext("2d");
  g.clearRect(0, 0, layer.width, layer.height);
  const { handle, index } = curveOf(trace.curve);
  if (!trace.on || !handle) return;
  const y = module._pelmorvian_page_value(handle, index, trace.x);
  // The graph's own scale: 0.3875 pixels a degree about column 360, 44.875 a unit about row 179.5.
  const px = Math.round(360 + 0.3875 * trace.x) + 0.5;
  const py = Math.round(179.5 - 44.875 * y) + 0.5;
  g.lineWidth = 1;
  g.strokeStyle = "rgba(255, 224, 138, 0.75)";
  g.setLineDash([3, 3]);
  g.beginPath();
  g.moveTo(px, 0);
  g.lineTo(px, 360);
  if (Math.abs(y) <= 4) {
    g.moveTo(81, py);
    g.lineTo(640, py);
  }
  g.stroke();
  if (Math.abs(y) <= 4) {
    g.setLineDash([]);
    g.strokeStyle = "#ffe08a";
    g.lineWidth = 2;
    g.beginPath();
    g.arc(px, py, 4, 0, 2 * Math.PI);
    g.stroke();
  }
}

// The readout's line, and the line said for it, if any.
export function showTrace(line, spoken) {
  readout.textContent = line;
  if (spoken) say([spoken]);
  draw();
}

function moveTrace(curve, x) {
  x = Math.max(-720, Math.min(720, x));
  const from = curve === trace.curve ? trace.x : x;
  trace.curve = curve;
  trace.x = x;
  showTrace(traceLine(curve, from, x), traceLine(curve, from, x, true));
  const { handle, index } = curveOf(curve);
  sound(module._pelmorvian_page_hertz(handle, index, x));
}

export function setTrace(on) {
  const told = page.told;
  trace.on = on && !!told && told.curves.length > 0;
  traceButton.setAttribute("aria-pressed", String(trace.on));
  layer.hidden = !trace.on;
  if (trace.on) {
    trace.curve = Math.min(trace.curve, curveCount() - 1);
    moveTrace(trace.curve, trace.x);
  } else {
    readout.textContent = "";
    draw();
    if (on === false) say(["Trace off"]);
  }
}

// The trace follows the curves the program now draws.
export function followCurves(told) {
  if (told.curves.length === 0) {
    if (trace.on) setTrace(false);
  } else if (trace.on) {
    trace.curve = Math.min(trace.curve, curveCount() - 1);
    showTrace(traceLine(trace.curve, trace.x, trace.x), "");
  }
}

// While tracing, these keys move the point instead of reaching the program.
const traceKeys = {
  ArrowRight: (e) => [trace.curve, trace.x + (e.shiftKey ? 1 : 15)],
  ArrowLeft: (e) => [trace.curve, trace.x - (e.shiftKey ? 1 : 15)],
  Home: () => [trace.curve, -720],
  End: () => [trace.curve, 720],
  PageUp: () => [trace.curve, trace.x + 90],
  PageDown: () => [trace.curve, trace.x - 90],
  ArrowUp: () => [(trace.curve + 1) % curveCount(), trace.x],
  ArrowDown: () => [(trace.curve + curveCount() - 1) % curveCount(), trace.x],
};

// Trace and Listen from their buttons and Alt+T, Alt+L; the trace's keys while it is on.
export function startTrace(listenButton) {
  traceButton.addEventListener("click", () => setTrace(!trace.on));
  window.addEventListener(
    "keydown",
    (e) => {
      // The page's own presses (on-screen keys, the Explore panel's edits) are the program's.
      if (!e.isTrusted) return;
      const field = e.target.closest?.("input, select, textarea, [contenteditable]");
      if (e.altKey && !e.ctrlKey && !e.metaKey && (e.code === "KeyT" || e.code === "KeyL")) {
        e.preventDefault();
        e.stopImmediatePropagation();
        const button = e.code === "KeyT" ? traceButton : listenButton;
        if (!button.disabled) button.click();
        return;
      }
      if (!trace.on || field || e.ctrlKey || e.metaKey || e.altKey) return;
      if (e.key === "Escape") {
        setTrace(false);
      } else if (traceKeys[e.key]) {
        moveTrace(...traceKeys[e.key](e));
      } else {
        return;
      }
      e.preventDefault();
      e.stopImmediatePropagation();
    },
    true,
  );
}

// The layer lies on the screen whatever size the page gave it.
export function placeLayer() {
  const canvas = module.canvas;
  layer.style.left = canvas.offsetLeft + "px";
  layer.style.top = canvas.offsetTop + "px";
  layer.style.width = canvas.offsetWidth + "px";
  layer.style.height = canvas.offsetHeight + "px";
}
