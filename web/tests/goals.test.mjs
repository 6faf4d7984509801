// A lesson's goals as a student meets them: the replay held with the task on the caption line and
// the goal's curve as a ghost over a screen that stays the program's own, met by keys, by a
// slider and by Show me, heard by Listen to the goal, told to a screen reader, and Next then.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { siteFolder } from "./browser.mjs";
import {
  browserAndSite,
  canvasRgb,
  pixelDifference,
  runNative,
  typeKeys,
  untilReplayed,
  withLoggedPage,
} from "./grapher_page.mjs";

const held = browserAndSite();

const sine = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}";
const lesson =
  `${sine}{caption Make it twice as tall}{goal primary sin 2 360 0,0}` +
  "{F2}{Right}{Enter}{goal primary sin 2 360 0,1}";

// The page held at a goal, the program waiting.
const atGoal = (page, number) =>
  page.waitForFunction(
    (n) =>
      window.Module.grapherState.waiting && document.getElementById("replay-step").textContent === `Goal ${n} of 2`,
    number,
    { polling: 10 },
  );
const matched = (page) =>
  page.waitForFunction(() => /Matched$/.test(document.getElementById("caption-text").textContent), null, {
    polling: 10,
  });
const text = (page, id) => page.locator(`#${id}`).textContent();
// How often the page's live regions (the said lines, the status line) hold a match of `pattern`:
// each is what a screen reader is told.
const toldTimes = (page, pattern) =>
  page.evaluate(
    ([source, flags]) => {
      const lines = [
        ...Array.from(document.querySelectorAll("#said p"), (p) => p.textContent),
        ...Array.from(document.querySelectorAll("[role=status]:not([hidden])"), (e) => e.textContent),
      ];
      return lines.filter((line) => new RegExp(source, flags).test(line)).length;
    },
    [pattern.source, pattern.flags],
  );

async function expectScreen(page, script) {
  const difference = pixelDifference(await canvasRgb(page), runNative(script).rgb);
  assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
}

// The accessibility tree as Chromium gives it to a screen reader.
async function accessibilityNames(page) {
  const session = await page.context().newCDPSession(page);
  try {
    const { nodes } = await session.send("Accessibility.getFullAXTree");
    return nodes.filter((n) => !n.ignored).map((n) => n.name?.value ?? "");
  } finally {
    await session.detach();
  }
}

const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
async function violations(page) {
  await page.addScriptTag({ path: axeScript });
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

test("keys meet a goal, by keyboard alone: the ghost over a screen of the program's own, Matched, then Next and Show me", async () => {
  await withLoggedPage(held.browser, async (page, context, logged) => {
    await page.goto(`${held.site.url}?test&mute&replayDelay=0#keys=${encodeURIComponent(lesson)}`);
    await atGoal(page, 1);
    assert.equal(await text(page, "caption-text"), "Make it twice as tall");
    assert.match(await text(page, "lesson-status"), /^Goal 1 of 2: work with the keys or Explore/);
    // Told once: the goal's number, and its task, the caption just said.
    assert.equal(await toldTimes(page, /Goal 1 of 2/), 1);
    assert.equal(await toldTimes(page, /Make it twice as tall/), 1);
    assert.equal(await page.locator("#replay-progress").getAttribute("aria-valuetext"), "Goal 1 of 2, 17 of 20 keys");
    // The ghost is drawn on its layer; the screen is the lesson's so far, pixel for pixel.
    assert.equal(await page.locator("#goal-layer").isVisible(), true);
    const ghost = await page.evaluate(() => {
      const data = document.getElementById("goal-layer").getContext("2d").getImageData(0, 0, 640, 480).data;
      let dots = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i]) dots++;
      return dots;
    });
    assert.ok(ghost > 500, `${ghost} pixels of ghost`);
    await expectScreen(page, sine);
    assert.deepEqual(await violations(page), []);
    // The goal in words, for a screen reader.
    const names = await accessibilityNames(page);
    assert.ok(
      names.some((n) => /^The goal: primary SIN 2 360 0,0\. Primary: 9 zeros, every 180°; maxima at -630°/.test(n)),
      `the goal's words are in the tree: ${names.filter((n) => /goal/i.test(n)).join(" | ")}`,
    );
    // Page Down is Next, which waits while the goal is not met.
    await page.locator("#screen").focus();
    await page.keyboard.press("PageDown");
    assert.match(await page.locator("#said").textContent(), /Not matched yet: Make it twice as tall/);
    // A near miss, then the amplitude; the ghost leaves the screen the program's own.
    await typeKeys(page, "{F7}2{Enter}2.01{Enter}");
    assert.equal(await text(page, "caption-text"), "Make it twice as tall");
    await typeKeys(page, "{F7}2{Enter}2{Enter}");
    await matched(page);
    assert.deepEqual(await page.evaluate(() => window.Module.goalLog), ["rising tone"]);
    assert.match(await text(page, "lesson-status"), /^Goal 1 of 2 matched: Next goes on/);
    assert.equal(await toldTimes(page, /\bmatched\b(?! yet)/i), 1);
    await expectScreen(page, `${sine}{F7}2{Enter}2.01{Enter}{F7}2{Enter}2{Enter}`);
    await page.keyboard.press("PageDown");
    await atGoal(page, 2);
    assert.equal(await text(page, "caption-text"), "Make the primary match the dotted curve");
    // Show me, reached with Tab from the screen, types the F7 keys that meet it.
    for (let tabs = 0; tabs < 60; tabs++) {
      if (await page.evaluate(() => document.activeElement.id === "goal-show")) break;
      await page.keyboard.press("Tab");
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), "goal-show");
    await page.keyboard.press("Enter");
    await matched(page);
    await page.locator("#screen").focus();
    await page.keyboard.press("PageDown");
    await untilReplayed(page, 1);
    assert.equal(await page.locator("#goal-layer").isVisible(), false);
    await expectScreen(
      page,
      `${sine}{F7}2{Enter}2.01{Enter}{F7}2{Enter}2{Enter}{F2}{Right}{Enter}{F7}4{Enter}0,1{Enter}`,
    );
    assert.deepEqual(logged, []);
  });
});

test("a lesson of goals alone holds at its goal; Show me says why it has nothing to type", async () => {
  await withLoggedPage(held.browser, async (page, context, logged) => {
    const only = async (lesson) => {
      await page.goto("about:blank"); // a new hash alone would not load the page again
      await page.goto(`${held.site.url}?test&mute&replayDelay=0#keys=${encodeURIComponent(lesson)}`);
      await page.waitForFunction(
        () =>
          window.Module.grapherState?.waiting && document.getElementById("replay-step").textContent === "Goal 1 of 1",
        null,
        { polling: 10 },
      );
    };
    await only("{caption Draw a sine}{goal primary sin 1 360 0,0}");
    assert.equal(await text(page, "caption-text"), "Draw a sine");
    await page.locator("#goal-show").click();
    await matched(page);
    await page.locator("#goal-show").click();
    await page.locator("#said p", { hasText: "The goal is met already: Next goes on" }).waitFor();
    await page.locator("#replay-next").click();
    await page.waitForFunction(() => !window.Module.grapherState.replaying, null, { polling: 10 });
    await expectScreen(page, "{F1}SIN{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}");

    await only("{goal secondary cos 1 360 0,0}");
    await page.locator("#goal-show").click();
    await page.locator("#said p", { hasText: "Show me needs a primary to link the secondary to" }).waitFor();
    assert.deepEqual(logged, []);
  });
});

test("a slider of Explore meets a goal", async () => {
  await withLoggedPage(held.browser, async (page, context, logged) => {
    await page.goto(`${held.site.url}?test&mute&replayDelay=0#keys=${encodeURIComponent(lesson)}`);
    await atGoal(page, 1);
    await page.locator('input[type=range][aria-label="Primary amplitude"]').fill("2");
    await matched(page);
    assert.match(await text(page, "lesson-status"), /^Goal 1 of 2 matched: Next goes on/);
    assert.deepEqual(logged, []);
  });
});

// Rendered offline from when `act` starts: the first `seconds` of what the page sounds.
async function rendered(page, seconds, act) {
  await page.evaluate(
    (length) => {
      const ctx = new OfflineAudioContext(1, length, 44100);
      ctx.resume = () => Promise.resolve();
      window.Module.grapherAudio = ctx;
    },
    Math.round(seconds * 44100),
  );
  await act();
  return page.evaluate(async () => {
    const samples = (await window.Module.grapherAudio.startRendering()).getChannelData(0);
    let sum = 0;
    for (const s of samples) sum += s * s;
    return { energy: sum, samples: Array.from(samples.subarray(0, 44100 * 4)) };
  });
}

test("Listen to the goal sounds as Listen does once the curve is the goal's; Trace's Up reaches it", async () => {
  await withLoggedPage(held.browser, async (page, context, logged) => {
    await page.goto(`${held.site.url}?test&replayDelay=0#keys=${encodeURIComponent(lesson)}`);
    await atGoal(page, 1);
    const goal = await rendered(page, 4.5, () => page.locator("#goal-listen").click());
    assert.ok(goal.energy > 100, `energy ${goal.energy}`);
    await typeKeys(page, "{F7}2{Enter}2{Enter}");
    await matched(page);
    await page.waitForFunction(() => !document.getElementById("listen").disabled);
    const curve = await rendered(page, 4.5, () => page.locator("#listen").click());
    let largest = 0;
    goal.samples.forEach((s, i) => (largest = Math.max(largest, Math.abs(s - curve.samples[i]))));
    const firstOff = goal.samples.findIndex((s, i) => Math.abs(s - curve.samples[i]) > 0.01);
    assert.ok(
      largest < 1e-6,
      `the sounds differ by ${largest} from ${firstOff}, energies ${goal.energy} ${curve.energy}`,
    );
    // Trace: Up from the primary goes to the goal's primary.
    await page.locator("#screen").focus();
    await page.keyboard.press("Alt+t");
    await page.keyboard.press("ArrowUp");
    assert.match(await text(page, "trace-readout"), /^Goal's Primary at x = 0°: y = 0/);
    assert.deepEqual(logged, []);
  });
});

// The site's lessons with goals, each played with Show me at every goal: the replay ends, and the
// screen is the native program's for every key the page's program took.
const goalLessons = readdirSync(join(siteFolder, "lessons")).filter(
  (f) => f.endsWith(".keys") && readFileSync(join(siteFolder, "lessons", f), "utf8").includes("{goal "),
);
test("three lessons with goals are shipped, and Show me meets each of their goals", async () => {
  assert.ok(goalLessons.length >= 3, goalLessons.join(", "));
  for (const name of goalLessons) {
    await withLoggedPage(held.browser, async (page, context, logged) => {
      await page.goto(`${held.site.url}?test&mute&replayDelay=0&lesson=lessons/${name}`);
      for (;;) {
        const at = await page.waitForFunction(
          () => {
            const s = window.Module.grapherState;
            if (s && s.waiting && !s.replaying) return "end";
            if (!(s && s.waiting && window.Module.grapherReplay.paused)) return null;
            return document.getElementById("goal-show").hidden ? "step" : "goal";
          },
          null,
          { polling: 10 },
        );
        const where = await at.jsonValue();
        if (where === "end") break;
        if (where === "goal") {
          const before = await text(page, "caption-text");
          if (!/Matched$/.test(before)) {
            await page.locator("#goal-show").click();
            await matched(page).catch(async (e) => {
              throw new Error(`${name}: ${await text(page, "caption-text")} / ${await text(page, "said")} / ${e}`);
            });
          }
        }
        const step = await page.locator("#replay-progress").getAttribute("aria-valuetext");
        await page.locator("#replay-next").click();
        await page.waitForFunction(
          (last) =>
            document.getElementById("replay-progress").getAttribute("aria-valuetext") !== last ||
            !window.Module.grapherState.replaying,
          step,
          { polling: 10 },
        );
      }
      await page.evaluate(() => window.dispatchEvent(new Event("pagehide")));
      // The tab's own kept session, after its line of when and how many keys.
      const session = await page.evaluate(() => {
        const kept = localStorage.getItem(
          `pelmorvian-grapher-session:${sessionStorage.getItem("pelmorvian-grapher-tab")}`,
        );
        return kept.slice(kept.indexOf("\n") + 1);
      });
      await expectScreen(page, session);
      assert.deepEqual(logged, [], name);
    });
  }
});
