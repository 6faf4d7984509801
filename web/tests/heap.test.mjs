// The page's program and its memory: a lesson as long as the limit lets through replays to its end
// (the heap grows past its first 16 MiB), and an abort of the program ends the page's grapher
// with the reason while Save lesson still gives what was recorded.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import {
  browserAndSite,
  expectNativeScreen,
  openGrapher,
  pressKey,
  untilReplayed,
  untilWaiting,
  withLoggedPage,
} from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

const held = browserAndSite();

test("a lesson of 300,000 keys replays to its end on a heap that grows", async () => {
  const script = "x".repeat(300000) + "{F2}{Right}{Enter}";
  await withLoggedPage(held.browser, async (page, context, console) => {
    await openGrapher(page, held.site.url, "mute&plotRate=0&replayDelay=0");
    await page
      .locator("#lesson-file")
      .setInputFiles({ name: "long.keys", mimeType: "text/plain", buffer: Buffer.from(script) });
    await untilReplayed(page, 2, 240000);
    await expectNativeScreen(page, script);
    assert.deepEqual(console, []);
  });
});

test("an abort of the program shows why in the ended line and Save lesson keeps the keys", async () => {
  const recording = "{F2}{Right}{Enter}\n";
  await withLoggedPage(held.browser, async (page) => {
    await openGrapher(page, held.site.url, "mute&plotRate=0");
    await page.locator("#record").click();
    const steps = parseKeyScript(recording);
    for (let i = 0; i < steps.length; i++) {
      await untilWaiting(page, i);
      await pressKey(page, steps[i].key);
    }
    await untilWaiting(page, steps.length);
    await page.evaluate(() => {
      try {
        window.Module.grapherAbortForTest("OOM");
      } catch {
        // what the abort throws at its caller
      }
    });
    const ended = page.locator("#ended");
    await ended.waitFor({ state: "visible" });
    assert.equal(
      await ended.textContent(),
      "The grapher stopped: it aborted (OOM). Reload the page to start it again.",
    );
    const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
    assert.equal(await readFile(await download.path(), "utf8"), recording);
  });
});
