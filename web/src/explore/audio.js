// The page's audio, shared with the program's tones: made and resumed from a user's key or click.
// Listen and Trace sound through one gain of their own, their volume.
import { muted } from "../address.js";
import { module } from "../program.js";

export const axisHertz = 440; // the pitch of y = 0: below it, the hollow wave
export const level = 0.2; // a tone's peak at the middle volume

export function audio() {
  if (muted || typeof AudioContext == "undefined") return null;
  if (!module.grapherAudio) {
    try {
      module.grapherAudio = new AudioContext();
    } catch {
      return null;
    }
  }
  if (module.grapherAudio.state === "suspended") module.grapherAudio.resume();
  return module.grapherAudio;
}

let volumeGain = 1;
const outputs = new WeakMap();

// Where Listen and Trace connect their tones in `ctx`.
export function output(ctx) {
  let node = outputs.get(ctx);
  if (!node) {
    node = ctx.createGain();
    node.gain.value = volumeGain;
    node.connect(ctx.destination);
    outputs.set(ctx, node);
  }
  return node;
}

// A change of volume glides over a few milliseconds, so a sweep that sounds meanwhile does not click.
export function setVolumeGain(gain) {
  volumeGain = gain;
  const ctx = module.grapherAudio;
  const node = ctx && outputs.get(ctx);
  if (node) node.gain.setTargetAtTime(gain, ctx.currentTime, 0.01);
}

// An oscillator of the sine, or of the hollow wave (a square wave's first two harmonics, as the
// program's --sonify makes it), which crosses zero where the sine does.
const hollowWaves = new WeakMap();
export function oscillator(ctx, hollow) {
  const osc = ctx.createOscillator();
  if (!hollow) {
    osc.type = "sine";
    return osc;
  }
  let wave = hollowWaves.get(ctx);
  if (!wave) {
    wave = ctx.createPeriodicWave(new Float32Array(4), new Float32Array([0, 1, 0, 1 / 3]));
    hollowWaves.set(ctx, wave);
  }
  osc.setPeriodicWave(wave);
  return osc;
}
