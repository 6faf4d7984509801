// Key scripts as the headless mode reads them (the program's own parser, through
// pelmorvian_key_steps of the native build), turned into the key presses a browser sends.

import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { projectRoot } from "./browser.mjs";

// PELMORVIAN_KEY_STEPS, or the one beside the native program (PELMORVIAN_NATIVE), or build/'s.
const native = process.env.PELMORVIAN_NATIVE || join(projectRoot, "build", "pelmorvian-grapher");
const keySteps = process.env.PELMORVIAN_KEY_STEPS || join(dirname(native), "pelmorvian_key_steps");

// The key value a browser's keydown gives each named key, written out here: the page's own table
// is not this test's to trust.
const browserKeys = {
  Enter: "Enter",
  Esc: "Escape",
  Backspace: "Backspace",
  Left: "ArrowLeft",
  Right: "ArrowRight",
  Up: "ArrowUp",
  Down: "ArrowDown",
  Home: "Home",
  End: "End",
  PageUp: "PageUp",
  PageDown: "PageDown",
  Insert: "Insert",
  Delete: "Delete",
  F1: "F1",
  F2: "F2",
  F3: "F3",
  F4: "F4",
  F5: "F5",
  F6: "F6",
  F7: "F7",
  F8: "F8",
  F9: "F9",
  F10: "F10",
};

// Steps of a script: {key} is the browser's key value to press, {after} the hold of {after N}.
// Throws with the program's reason on what the headless mode refuses, and on a script ending in
// {after N}, whose end of the run a page's keys cannot make.
export function parseKeyScript(text) {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-keys-"));
  try {
    const file = join(work, "script.keys");
    writeFileSync(file, text);
    const run = spawnSync(keySteps, [file], { encoding: "utf8", maxBuffer: 1 << 28 });
    if (run.error) throw run.error;
    if (run.status !== 0) throw new Error(run.stderr.trim() || `${keySteps} exited with ${run.status}`);
    return run.stdout
      .split("\n")
      .filter(Boolean)
      .map((line) => {
        const [after, kind, ...rest] = line.split(" ");
        const value = rest.join(" ");
        if (kind === "end") throw new Error("{after} has no key after it");
        const key = kind === "name" ? browserKeys[value] : value;
        if (key === undefined) throw new Error(`no browser key written here for {${value}}`);
        return { key, after: Number(after) };
      });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// The page's ?hold= value for the held steps: "ORDINAL:POLLS,...".
export function holdsOf(steps) {
  return steps.flatMap((s, i) => (s.after ? [`${i}:${s.after}`] : [])).join(",");
}
