// Listen: each curve swept in turn, its pitch gliding from degree to degree as the program's sweeps
// say, panned from left to right, a tick at each zero.
import { module } from "../program.js";
import { say } from "../speech.js";
import { page } from "../state.js";
import { audio } from "./audio.js";

const listenButton = document.getElementById("listen");
const level = 0.2;
let listening = null;

export function stopListening() {
  if (!listening) return;
  for (const node of listening.nodes) {
    try {
      node.stop();
    } catch {}
  }
  clearTimeout(listening.timer);
  listening = null;
  listenButton.setAttribute("aria-pressed", "false");
}

// The sweeps of the curves the program holds: [{hertz, ticks}], one number a degree step.
function sweepsOf(handle) {
  const at = module._pelmorvian_page_sweeps(handle);
  if (!at) return null;
  const numbers = module.HEAPF32.subarray(at >> 2);
  const curves = numbers[0];
  const points = numbers[1];
  const sweeps = [];
  for (let c = 0; c < curves; c++) {
    const base = 2 + 2 * points * c;
    sweeps.push({
      hertz: Array.from(numbers.subarray(base, base + points)),
      ticks: Array.from(numbers.subarray(base + points, base + 2 * points)),
    });
  }
  return { sweeps, points };
}

function listen() {
  if (listening) {
    stopListening();
    return;
  }
  const told = page.told;
  if (!told || !told.handle) return;
  const swept = sweepsOf(told.handle);
  if (!swept) return;
  const { sweeps, points } = swept;
  say([`Listening to ${told.curves.join(", ")}`]);
  const ctx = audio();
  if (!ctx) return;
  const start = ctx.currentTime + 0.05;
  const nodes = [];
  const seconds = (k) => (4 * k) / (points - 1);
  sweeps.forEach((sweep, c) => {
    const t0 = start + c * 4.5;
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = "sine";
    gain.gain.setValueAtTime(0, t0);
    let output = gain;
    if (ctx.destination.maxChannelCount >= 2 && ctx.createStereoPanner) {
      const pan = ctx.createStereoPanner();
      pan.pan.setValueAtTime(-1, t0);
      pan.pan.linearRampToValueAtTime(1, t0 + 4);
      gain.connect(pan);
      output = pan;
    }
    osc.connect(gain);
    output.connect(ctx.destination);
    let sounding = false;
    for (let k = 0; k + 1 < points; k++) {
      const f0 = sweep.hertz[k];
      const f1 = sweep.hertz[k + 1];
      const audible = f0 > 0 && f1 > 0;
      if (audible && !sounding) {
        osc.frequency.setValueAtTime(f0, t0 + seconds(k));
        gain.gain.setTargetAtTime(level, t0 + seconds(k), 0.0007);
      } else if (!audible && sounding) {
        gain.gain.setTargetAtTime(0, t0 + seconds(k), 0.0007);
      }
      if (audible) osc.frequency.linearRampToValueAtTime(f1, t0 + seconds(k + 1));
      sounding = audible;
    }
    gain.gain.setTargetAtTime(0, t0 + 4, 0.0007);
    osc.start(t0);
    osc.stop(t0 + 4.01);
    nodes.push(osc);
    sweep.ticks.forEach((tick, k) => {
      if (!tick) return;
      const t = t0 + seconds(k);
      const click = ctx.createOscillator();
      const envelope = ctx.createGain();
      click.frequency.setValueAtTime(2000, t);
      envelope.gain.setValueAtTime(0, t);
      envelope.gain.linearRampToValueAtTime(level, t + 0.0025);
      envelope.gain.linearRampToValueAtTime(0, t + 0.005);
      click.connect(envelope).connect(output);
      click.start(t);
      click.stop(t + 0.005);
      nodes.push(click);
    });
  });
  const total = sweeps.length * 4.5 - 0.5;
  listening = { nodes, timer: setTimeout(stopListening, (total + 0.2) * 1000) };
  listenButton.setAttribute("aria-pressed", "true");
}

export function startListen() {
  listenButton.addEventListener("click", listen);
}
