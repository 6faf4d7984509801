// A lesson checked by the page's program beside its run: the same findings, counts and state as
// the native --check, and the run the user is in goes on as if nothing had been asked.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { withBrowserAndSite } from "./browser.mjs";
import { expectNativeScreen, nativeBinary, openGrapher, typeKeys } from "./grapher_page.mjs";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));

// The program's check of `text`, called as the page calls it: the script in the program's memory
// with its size, the answer read back before the memory is given back.
const pageCheck = (page, text) =>
  page.evaluate((script) => {
    const module = window.Module;
    const bytes = new TextEncoder().encode(script);
    const at = module._malloc(bytes.length + 1);
    try {
      // After malloc, which may grow the memory and with it replace the view.
      module.HEAPU8.set(bytes, at);
      module.HEAPU8[at + bytes.length] = 0;
      const answer = module._pelmorvian_page_check(at, bytes.length);
      try {
        return JSON.parse(module.UTF8ToString(answer));
      } finally {
        module._free(answer);
      }
    } finally {
      module._free(at);
    }
  }, text);

// The native --check of `text` in the page's form.
function nativeCheck(text) {
  const run = spawnSync(nativeBinary, ["--headless", "--keys", text, "--check"], { encoding: "utf8" });
  if (run.error) throw run.error;
  const lines = run.stdout.split("\n").filter(Boolean);
  const [captions, steps] = lines.at(-2).match(/\d+/g).map(Number);
  const goalLine = /^goal \d+ \(line (\d+)\): (?:met after key (\d+)|not met)$/;
  const unlisted = /^and (\d+) findings? more, not listed$/;
  return {
    status: run.status,
    findings: lines
      .slice(0, -2)
      .filter((line) => !goalLine.test(line) && !unlisted.test(line))
      .map((line) => {
        const [, l, c, text] = line.match(/^line (\d+), column (\d+): (.*)$/);
        return { line: Number(l), column: Number(c), text };
      }),
    goals: lines
      .filter((line) => goalLine.test(line))
      .map((line) => {
        const [, l, key] = line.match(goalLine);
        return { line: Number(l), met: key !== undefined, key: key === undefined ? null : Number(key) };
      }),
    unlisted: Number(lines.find((line) => unlisted.test(line))?.match(unlisted)[1] ?? 0),
    steps,
    captions,
    state: lines.at(-1).replace(/^state: /, ""),
  };
}

test("the page's program checks a lesson as --check does, and its own run goes on", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await openGrapher(page, site.url, "mute&plotRate=0");
    await typeKeys(page, "{F1}si", 0);
    const lesson =
      "{caption A sine}{F1}sine{Enter}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}{pause}\n{F3}{Enter}" +
      "\n{goal primary sin 3 360 0,0}{F7}2{Enter}3{Enter}{goal primary cos 1 360 0,0}";
    const { keysUsed, ...checked } = await pageCheck(page, lesson);
    assert.deepEqual(checked.findings.slice(0, 2), [
      { line: 1, column: 21, text: 'FUNCTION TYPE:? refused "sine", asked again' },
      { line: 2, column: 1, text: "{F3} changed nothing: connect stays OFF ({Right} or {Left} switches it)" },
    ]);
    assert.deepEqual(checked.goals, [
      { line: 3, met: true, key: 29 },
      { line: 3, met: false, key: null },
    ]);
    assert.equal(keysUsed, 5);
    assert.deepEqual(checked, nativeCheck(lesson));
    assert.deepEqual(await pageCheck(page, "{F1}\n  {Tab}"), {
      status: 2,
      findings: [
        {
          line: 2,
          column: 3,
          text: "unknown key {Tab} at line 2, column 3; the grapher has no use for that key, and no script types it",
        },
      ],
      unlisted: 0,
      goals: [],
      keysUsed: 0,
      steps: 0,
      captions: 0,
      state: "",
    });
    // A NUL in a comment is the teacher's: the whole text is checked, both captions counted.
    const withNul = await pageCheck(page, "{caption A}x{# \0}{caption B}");
    assert.deepEqual([withNul.status, withNul.captions], [1, 2]);
    // The user's run is where it was: the rest of the answer finishes the function.
    await typeKeys(page, "n{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}", 3);
    await expectNativeScreen(page, "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}");
  } finally {
    await context.close();
  }
});
