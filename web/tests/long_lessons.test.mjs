// Long lessons at instant speed, as a user chooses it: 300,000 keys, and a sine replotted 25,000
// times among 300,000 keys, each replay ending on the headless run's screen, pixel for pixel,
// with the replay's progress at its end for a screen reader and the side panel described.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserAndSite, expectNativeScreen, openGrapher, untilReplayed, withLoggedPage } from "./grapher_page.mjs";

const held = browserAndSite();

const sine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}";
// The side panel as both lessons leave it, before the curve's features.
const described =
  /^Function: SIN, Amp\.: 2, Period: 360, H\. shift: 0, V\. shift: 0\. Density: 1\.5, Connect: OFF, Summation: OFF, Link: OFF\./;
const lessons = [
  {
    name: "300,000 keys",
    keys: 300000,
    script: sine + "x".repeat(300000 - 17 - 3) + "{F2}{Right}{Enter}",
  },
  {
    name: "25,000 replots among 300,000 keys",
    keys: 17 + (25000 - 1) * 12 + 6,
    script: sine + ("{F2}{Enter}" + "x".repeat(10)).repeat(25000 - 1) + "{F2}{Enter}x{F2}{Right}{Enter}",
  },
];

for (const lesson of lessons) {
  test(`a lesson of ${lesson.name} replays instantly to the headless run's screen`, async () => {
    await withLoggedPage(held.browser, async (page, context, console) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await page.evaluate(() => {
        const speed = document.getElementById("replay-speed");
        speed.value = "0";
        speed.dispatchEvent(new Event("change"));
      });
      await page
        .locator("#lesson-file")
        .setInputFiles({ name: "long.keys", mimeType: "text/plain", buffer: Buffer.from(lesson.script) });
      await untilReplayed(page, 2, 240000);
      await expectNativeScreen(page, lesson.script, { tones: false });
      const progress = page.locator("#replay-progress");
      assert.equal(await progress.getAttribute("aria-valuenow"), String(lesson.keys));
      assert.equal(await progress.getAttribute("aria-valuetext"), `Step 1 of 1, ${lesson.keys} of ${lesson.keys} keys`);
      assert.match(await page.locator("#described").textContent(), described);
      assert.deepEqual(console, []);
    });
  });
}
