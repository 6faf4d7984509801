// Key scripts as the headless mode reads them, turned into the key presses a browser sends.

import { readFileSync } from "node:fs";

// The script's names and the key value a browser sends for each, from the program's own table of
// named keys (its rows: {Key::..., "Name", {"BrowserName", ...}}).
const table = readFileSync(new URL("../../src/backends/common/key_names.h", import.meta.url), "utf8");
const names = {};
for (const [, name, browser] of table.matchAll(/\{Key::[^}]*\),\s*"([^"]+)",\s*\{"([^"]+)"/g)) names[name] = browser;
if (Object.keys(names).length < 23) throw new Error("the named keys' table of key_names.h was not read");

// Steps of a script: {key} is the browser's key value to press, {after} the hold of {after N}.
// Throws on what the headless mode refuses too.
export function parseKeyScript(text) {
  const steps = [];
  let after = 0;
  const chars = Array.from(text);
  for (let i = 0; i < chars.length; i++) {
    const c = chars[i];
    if (c === "\n" || c === "\r") continue;
    if (c === "{" && chars[i + 1] === "{") {
      steps.push({ key: "{", after });
      after = 0;
      i++;
      continue;
    }
    if (c === "{") {
      const close = chars.indexOf("}", i);
      if (close < 0) throw new Error(`unclosed { at character ${i + 1}`);
      const name = chars.slice(i + 1, close).join("");
      i = close;
      const held = /^after ([0-9]+)$/.exec(name);
      if (held && Number(held[1]) > 0) {
        if (after) throw new Error(`{${name}} follows another {after}`);
        after = Number(held[1]);
        continue;
      }
      if (!(name in names)) throw new Error(`unknown key {${name}}`);
      steps.push({ key: names[name], after });
      after = 0;
      continue;
    }
    steps.push({ key: c, after });
    after = 0;
  }
  if (after) throw new Error("{after} has no key after it");
  return steps;
}

// The page's ?hold= value for the held steps: "ORDINAL:POLLS,...".
export function holdsOf(steps) {
  return steps.flatMap((s, i) => (s.after ? [`${i}:${s.after}`] : [])).join(",");
}
