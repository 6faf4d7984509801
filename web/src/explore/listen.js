// Listen: each curve swept in turn, its pitch gliding from degree to degree as the program's sweeps
// say, panned from left to right, a tick at each zero; a sine above the axis, the hollow wave below,
// every stretch of sound faded in and out.
import { module } from "../program.js";
import { say } from "../speech.js";
import { page } from "../state.js";
import { audio, axisHertz, level, oscillator, output } from "./audio.js";
import { seconds as sweepSeconds, startSettings } from "./settings.js";

const listenButton = document.getElementById("listen");
const gap = 0.5; // silence between two curves
const fade = 0.005; // into and out of a stretch of sound, and from one timbre to the other
const step = 0.0005; // between two values of an envelope
const tickSeconds = 0.005;
let listening = null;

// A sweep stopped part way fades out as it would at its end.
export function stopListening() {
  if (!listening) return;
  const { ctx, session } = listening;
  const now = ctx.currentTime;
  session.gain.setValueAtTime(1, now);
  session.gain.linearRampToValueAtTime(0, now + fade);
  for (const node of listening.nodes) {
    try {
      node.stop(now + fade);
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

// A sweep's gains of the sine and of the hollow wave, a value every `step` for
// setValueCurveAtTime: a raised cosine into and out of each stretch of sound (out of the last
// one by the sweep's end), the timbre of the last pitch heard.
function envelopes(hertz, duration) {
  const points = hertz.length;
  const count = Math.round(duration / step) + 1;
  const sine = new Float32Array(count);
  const hollow = new Float32Array(count);
  let sounding = 0; // 0 silent, 1 at full level
  let below = 0; // 0 the sine, 1 the hollow wave
  let last = 0;
  for (let i = 0; i < count; i++) {
    const t = (i / (count - 1)) * duration;
    const p = (t / duration) * (points - 1);
    const k = Math.min(Math.floor(p), points - 2);
    const audible = hertz[k] > 0 && hertz[k + 1] > 0;
    if (audible) last = hertz[k] + (hertz[k + 1] - hertz[k]) * (p - k);
    if (last > 0) below = last < axisHertz ? Math.min(1, below + step / fade) : Math.max(0, below - step / fade);
    const gain = level * (0.5 - 0.5 * Math.cos(Math.PI * Math.min(sounding, (duration - t) / fade)));
    sine[i] = gain * (1 - below);
    hollow[i] = gain * below;
    sounding = audible ? Math.min(1, sounding + step / fade) : Math.max(0, sounding - step / fade);
  }
  return { sine, hollow };
}

// Plays the sweeps from curve `from` on; `quietly` when it goes on at another speed.
// `source`: the curves' handle and names, the screen's by default.
function play(from, quietly, source = page.told) {
  const told = source;
  if (!told || !told.handle) return;
  const swept = sweepsOf(told.handle);
  if (!swept) return;
  const { sweeps, points } = swept;
  if (!quietly) say([`Listening to ${told.curves.join(", ")}`]);
  const ctx = audio();
  if (!ctx) return;
  const duration = sweepSeconds();
  const start = ctx.currentTime + 0.05;
  const nodes = [];
  const session = ctx.createGain();
  session.connect(output(ctx));
  const at = (k) => (duration * k) / (points - 1); // when the sweep reaches point k
  sweeps.slice(from).forEach((sweep, c) => {
    const t0 = start + c * (duration + gap);
    let out = session;
    if (ctx.destination.maxChannelCount >= 2 && ctx.createStereoPanner) {
      const pan = ctx.createStereoPanner();
      pan.pan.setValueAtTime(-1, t0);
      pan.pan.linearRampToValueAtTime(1, t0 + duration);
      pan.connect(out);
      out = pan;
    }
    const shapes = envelopes(sweep.hertz, duration);
    for (const hollow of [false, true]) {
      const osc = oscillator(ctx, hollow);
      const gain = ctx.createGain();
      gain.gain.value = 0;
      gain.gain.setValueCurveAtTime(hollow ? shapes.hollow : shapes.sine, t0, duration);
      let sounding = false;
      for (let k = 0; k + 1 < points; k++) {
        const f0 = sweep.hertz[k];
        const f1 = sweep.hertz[k + 1];
        const audible = f0 > 0 && f1 > 0;
        if (audible && !sounding) osc.frequency.setValueAtTime(f0, t0 + at(k));
        if (audible) osc.frequency.linearRampToValueAtTime(f1, t0 + at(k + 1));
        sounding = audible;
      }
      osc.connect(gain).connect(out);
      osc.start(t0);
      osc.stop(t0 + duration);
      nodes.push(osc);
    }
    // The tick of a zero at the right edge ends with the sweep.
    sweep.ticks.forEach((tick, k) => {
      if (!tick) return;
      const t = t0 + Math.min(at(k), duration - tickSeconds);
      const click = ctx.createOscillator();
      const envelope = ctx.createGain();
      click.frequency.setValueAtTime(2000, t);
      envelope.gain.setValueAtTime(0, t);
      envelope.gain.linearRampToValueAtTime(level, t + tickSeconds / 2);
      envelope.gain.linearRampToValueAtTime(0, t + tickSeconds);
      click.connect(envelope).connect(out);
      click.start(t);
      click.stop(t + tickSeconds);
      nodes.push(click);
    });
  });
  const curves = sweeps.length - from;
  const total = curves * (duration + gap) - gap;
  listening = {
    ctx,
    session,
    nodes,
    timer: setTimeout(stopListening, (total + 0.2) * 1000),
    // The curve sounding at a time of the context.
    curveAt: (time) => from + Math.max(0, Math.min(curves - 1, Math.floor((time - start) / (duration + gap)))),
    source,
  };
  if (source === page.told) listenButton.setAttribute("aria-pressed", "true");
}

// Other curves than the screen's, as Listen plays those (a lesson's goal): `source` is their
// handle and names. Again, while they sound: stops; while others sound, these instead.
export function listenTo(source) {
  const again = listening && listening.source.handle === source.handle;
  stopListening();
  if (!again) play(0, false, source);
}

function listen() {
  if (listening && listening.source === page.told) {
    stopListening();
    return;
  }
  stopListening();
  play(0, false);
}

// Another speed while listening: the curve sounding starts again at it.
function goOnAtSpeed() {
  if (!listening) return;
  const ctx = audio();
  const from = ctx ? listening.curveAt(ctx.currentTime) : 0;
  const source = listening.source;
  stopListening();
  play(from, true, source);
}

export function startListen() {
  listenButton.addEventListener("click", listen);
  startSettings(() => page.trace.on || listening !== null, goOnAtSpeed);
}
