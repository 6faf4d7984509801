// Key scripts run through the real page in headless Chromium: the canvas must equal the native
// headless screenshot pixel for pixel, and the tones must equal its --tones log.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { launch, servedSite } from "./browser.mjs";
import { cases } from "./cases.mjs";
import { canvasRgb, pixelDifference, runNative, runScript, toneLog } from "./grapher_page.mjs";

describe("the page draws what the headless program draws", () => {
  let browser, site;
  before(async () => {
    [browser, site] = await Promise.all([launch(), servedSite()]);
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });

  for (const c of cases) {
    test(c.name, async () => {
      const expected = runNative(c.script);
      const page = await browser.newPage();
      try {
        await runScript(page, site.url, c.script);
        const difference = pixelDifference(await canvasRgb(page), expected.rgb);
        assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
        assert.deepEqual(await toneLog(page), expected.tones);
      } finally {
        await page.close();
      }
    });
  }
});
