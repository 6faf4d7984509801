// The page's audio, shared with the program's tones: made and resumed from a user's key or click.
import { muted } from "../address.js";
import { module } from "../program.js";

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
