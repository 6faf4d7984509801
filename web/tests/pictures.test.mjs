// Key scripts run through the real page in headless Chromium: the canvas must equal the native
// headless screenshot pixel for pixel, and the tones must equal its --tones log.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, projectRoot, servedSite } from "./browser.mjs";
import { canvasRgb, pixelDifference, runNative, runScript, toneLog } from "./grapher_page.mjs";

const docsKeys = join(projectRoot, "docs", "keys");
const fromFile = (path) => readFileSync(path, "utf8");

const cases = [
  ...readdirSync(docsKeys)
    .filter((f) => f.endsWith(".keys"))
    .sort()
    .map((f) => ({ name: `the documented picture ${f}`, script: fromFile(join(docsKeys, f)) })),
  { name: "the golden full session", script: fromFile(join(projectRoot, "tests", "fixtures", "full_session.keys")) },
  {
    name: "a linked pair with connection bars and summation at density 10",
    script:
      "{F1}sin{Enter}1.5{Enter}360{Enter}0,0{Enter}4{Enter}{F1}y{Enter}cos{Enter}2{Enter}240{Enter}-30,0.5{Enter}" +
      "{F3}{Right}{Enter}{F4}{Right}{Enter}{F2}" + "{Right}".repeat(18) + "{Enter}",
  },
  {
    name: "F7 edits of the period, the shifts and the colour set",
    script: "{F1}cos{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}{F7}3{Enter}180{Enter}{F7}4{Enter}45,-1{Enter}" +
      "{F7}5{Enter}4{Enter}",
  },
  {
    name: "refused answers asked again",
    script: "{F1}tan{Enter}abc{Enter}2{Enter}0{Enter}180{Enter}1,2,3{Enter}20,1{Enter}9{Enter}5{Enter}",
  },
  {
    name: "Esc taken by the 700th poll of a plot",
    script: "{F1}sec{Enter}1{Enter}720{Enter}0,0{Enter}6{Enter}{after 700}{Esc}",
  },
  { name: "a quit answered no, then yes", script: "{F8}n{Enter}{F8}y{Enter}" },
];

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
