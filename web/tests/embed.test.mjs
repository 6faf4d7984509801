// The page embedded in a learning platform's page: ?embed in a cross-origin iframe shows the screen,
// its keys and the lessons' controls alone, fits its frame without scrolling, takes keys and
// lessons, and Copy link falls back to its field where the clipboard is not the frame's.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { browserAndSite, pixelDifference, runNative } from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

const held = browserAndSite();

// A platform's page on another origin (here: none of its own) with the grapher in a frame.
async function embedded(context, width, height, query) {
  const page = await context.newPage();
  await page.setContent(
    `<!doctype html><body style="margin:0"><iframe src="${held.site.url}?embed&${query}" width="${width}" ` +
      `height="${height}" style="border:0" allow="fullscreen; clipboard-write"></iframe></body>`,
  );
  const frame = page.frames()[1];
  await frame.waitForFunction(() => window.Module && Module.grapherState && Module.grapherState.waiting);
  return { page, frame };
}

async function frameRgb(frame) {
  const base64 = await frame.evaluate(() => {
    const canvas = document.getElementById("screen");
    const rgba = canvas.getContext("2d").getImageData(0, 0, 640, 480).data;
    let text = "";
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  return Buffer.from(base64, "base64");
}

for (const [width, height] of [
  [800, 640],
  [560, 520],
  [1280, 1000],
]) {
  test(`in a ${width}x${height} frame of another origin it shows the screen, keys and lessons, and nothing scrolls`, async () => {
    const context = await held.browser.newContext();
    try {
      const { frame } = await embedded(context, width, height, "test&mute&plotRate=0");
      assert.notEqual(await frame.evaluate(() => location.origin), "null");
      assert.equal(await frame.evaluate(() => window.top === window), false);
      for (const hidden of ["header", "#explore", "#library"]) {
        assert.equal(await frame.locator(hidden).isVisible(), false, hidden);
      }
      for (const shown of ["#screen", "#controls button[data-key=F1]", "#open-lesson", "#record"]) {
        assert.equal(await frame.locator(shown).isVisible(), true, shown);
      }
      const room = await frame.evaluate(() => ({
        scrollWidth: document.documentElement.scrollWidth,
        scrollHeight: document.documentElement.scrollHeight,
        width: innerWidth,
        height: innerHeight,
        bottom: Math.max(
          ...Array.from(
            document.querySelectorAll("#grapher > :not([hidden])"),
            (e) => e.getBoundingClientRect().bottom,
          ),
        ),
      }));
      assert.ok(room.scrollWidth <= room.width && room.scrollHeight <= room.height, JSON.stringify(room));
      assert.ok(room.bottom <= room.height, JSON.stringify(room));
      // The screen takes what room there is: at most a few pixels short of the frame's limit, once
      // the page's fit has followed the last change of the frame's layout.
      const least = Math.min(width - 16, 640) * 0.5;
      await frame
        .waitForFunction((w) => document.getElementById("screen").getBoundingClientRect().width >= w, least, {
          timeout: 5000,
        })
        .catch(() => {});
      const screen = await frame.locator("#screen").boundingBox();
      assert.ok(screen.width >= least, JSON.stringify(screen));

      await frame.locator("#screen").click();
      await frame.page().keyboard.press("F2");
      await frame.waitForFunction(() => Module.grapherState.keysTaken === 1 && Module.grapherState.waiting);
      await frame.page().keyboard.press("ArrowRight");
      await frame.waitForFunction(() => Module.grapherState.keysTaken === 2 && Module.grapherState.waiting);
      await frame.page().keyboard.press("Enter");
      await frame.waitForFunction(() => Module.grapherState.keysTaken === 3 && Module.grapherState.waiting);
      assert.equal(pixelDifference(await frameRgb(frame), runNative("{F2}{Right}{Enter}").rgb).count, 0);
    } finally {
      await context.close();
    }
  });
}

// An accessibility engine's rules over the frame's document, as the platform's page shows it.
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
async function violations(frame) {
  await frame.addScriptTag({ path: axeScript });
  const result = await frame.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

test("embedded, no accessibility rule is broken: the page keeps a heading of its own, unseen", async () => {
  const context = await held.browser.newContext();
  try {
    const keys = parseKeyScript("{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}").map((step) => step.key);
    const { frame } = await embedded(context, 800, 640, "test&mute&plotRate=0");
    assert.deepEqual(await violations(frame), []);
    const heading = frame.getByRole("heading", { level: 1 });
    assert.equal(await heading.textContent(), "Pelmorvian Function Grapher");
    assert.deepEqual(await heading.boundingBox().then((b) => [b.width, b.height]), [1, 1]);
    await frame.locator("#screen").click();
    for (const key of keys) await frame.page().keyboard.press(key);
    await frame.waitForFunction((n) => Module.grapherState.keysTaken === n && Module.grapherState.waiting, keys.length);
    assert.deepEqual(await violations(frame), []);
  } finally {
    await context.close();
  }
});

test("embedded, a lesson replays, and Copy link falls back to its field", async () => {
  const context = await held.browser.newContext();
  try {
    const lesson = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}";
    const { frame } = await embedded(
      context,
      800,
      700,
      `mute&plotRate=0&replayDelay=0#keys=${encodeURIComponent(lesson)}`,
    );
    await frame.waitForFunction(
      () => Module.grapherState.runs >= 2 && !Module.grapherState.replaying && Module.grapherState.waiting,
    );
    assert.equal(pixelDifference(await frameRgb(frame), runNative(lesson).rgb).count, 0);
    await frame.locator("#record").click();
    await frame.locator("#record").click();
    await frame.locator("#copy-link").click();
    const field = frame.locator("#lesson-link");
    await field.waitFor({ state: "visible" });
    assert.match(await field.inputValue(), /\?mute&plotRate=0&replayDelay=0#lesson=[A-Za-z0-9_-]+$/);
  } finally {
    await context.close();
  }
});
