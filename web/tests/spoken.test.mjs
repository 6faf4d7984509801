// What a screen reader hears in the live region, line by line: a change of the Explore panel by its
// name and value and then the plot's features, never the keys the panel types; a plot's features
// once; the command bar read once, then named; a refused answer as not accepted; trace values
// rounded as they are said while the readout keeps the plot's own.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { withBrowserAndSite } from "./browser.mjs";
import { openGrapher, runScript, typeKeys, untilReplayed, untilWaiting, withLoggedPage } from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));

const keyCount = (script) => parseKeyScript(script).length;

// From now on, every line put in the live region, in order (it keeps only its last few); those it
// holds already come first.
async function listen(page) {
  await page.evaluate(() => {
    const region = document.getElementById("said");
    window.heard = Array.from(region.children, (p) => p.textContent);
    new MutationObserver((records) => {
      for (const r of records) for (const n of r.addedNodes) window.heard.push(n.textContent);
    }).observe(region, { childList: true });
  });
}
// The lines heard since the last call.
const heard = (page) => page.evaluate(() => window.heard.splice(0));

const commandBar = [
  "[F1] SET UP A FUNCTION [F2] CHANGE DENSITY",
  "[F3] TOGGLE CONNECTION [F4] TOGGLE SUMMATION",
  "[F5] CLEAR GRAPH [F6} CLEAR ALL",
  "[F7] EDIT FUNCTION [F8} QUIT",
];
const sineFeatures =
  "Primary: 9 zeros, every 180°; maxima at -630°, -270°, 90° and 450°; minima at -450°, -90°, 270° and 630°.";

describe("the live region", () => {
  test("a plot's features once after it, and the command bar read once, then named", async () => {
    await withLoggedPage(browser, async (page, context, said) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await listen(page);
      await typeKeys(page, "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}");
      assert.deepEqual(await heard(page), [
        ...commandBar,
        "PRIMARY FUNCTION:",
        "FUNCTION TYPE:?",
        "sin",
        "AMPLITUDE:?",
        "1",
        "PERIOD:?",
        "360",
        "HORIZ. & VERT. SHIFT:?",
        "0,0",
        "COLOR SET (1-6):?",
        "3",
        sineFeatures,
        "command bar",
      ]);
      // A replot says them again; a dialog without one does not.
      await typeKeys(page, "{F2}{Enter}");
      assert.deepEqual(await heard(page), [
        "USE LEFT & RIGHT ARROUWS",
        "TO CHANGE DOT DENSITY, 1",
        "Enter WHEN DONE. density 1",
        sineFeatures,
        "command bar",
      ]);
      await typeKeys(page, "{F8}n{Enter}");
      assert.deepEqual(await heard(page), ["ARE YOU SURE?", "n", "command bar"]);
      assert.deepEqual(said, []);
    });
  });

  test("a refused type and a refused number are not accepted and asked again", async () => {
    await withLoggedPage(browser, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await typeKeys(page, "{F1}");
      await listen(page);
      await heard(page);
      await typeKeys(page, "sine{Enter}sin{Enter}1{Enter}-500{Enter}36{Enter}");
      assert.deepEqual(await heard(page), [
        "sine",
        "not accepted, asked again",
        "sin",
        "AMPLITUDE:?",
        "1",
        "PERIOD:?",
        "-500",
        "not accepted, asked again",
        "36",
        "HORIZ. & VERT. SHIFT:?",
      ]);
    });
  });

  test("one step of a slider says its name and value, then the features, and none of the keys typed for it", async () => {
    await withLoggedPage(browser, async (page, context, said) => {
      const sine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}";
      await runScript(page, site.url, sine);
      const slider = page.getByRole("slider", { name: "Primary amplitude", exact: true });
      await slider.focus();
      await listen(page);
      await heard(page);
      await page.keyboard.press("ArrowRight");
      await untilWaiting(page, keyCount(sine + "{F7}2{Enter}2.1{Enter}"));
      assert.equal(await page.evaluate(() => window.Module.grapherFunctions.functions[0].amplitude), Math.fround(2.1));
      assert.deepEqual(await heard(page), ["Primary amplitude 2.1", sineFeatures]);
      // A value the dialog refuses is said so, and nothing is typed.
      await page.getByRole("spinbutton", { name: "Primary period", exact: true }).fill("0");
      await page.keyboard.press("Tab");
      assert.deepEqual(await heard(page), ["Primary period 0, not accepted"]);
      // The program's own dialogs are heard again, and a lesson's.
      await page.locator("#screen").focus();
      await typeKeys(page, "{F8}n{Enter}");
      assert.deepEqual(await heard(page), ["ARE YOU SURE?", "n", "command bar"]);
      await slider.focus();
      await page.keyboard.press("ArrowLeft");
      await untilWaiting(page, keyCount(sine + "{F7}2{Enter}2.1{Enter}{F8}n{Enter}{F7}2{Enter}2{Enter}"));
      assert.deepEqual(await heard(page), ["Primary amplitude 2", sineFeatures]);
      await page.evaluate(() => {
        const bytes = (text) => new TextEncoder().encode(text);
        window.Module.grapherLesson(bytes("density.keys"), bytes("{F2}{Enter}"));
      });
      await untilReplayed(page, 2);
      assert.deepEqual(await heard(page), [
        ...commandBar,
        "USE LEFT & RIGHT ARROUWS",
        "TO CHANGE DOT DENSITY, 1",
        "Enter WHEN DONE. density 1",
        "command bar",
      ]);
      assert.deepEqual(said, []);
    });
  });

  test("trace values are said to four decimals, and 0 at a zero, while the readout shows the plot's", async () => {
    await withLoggedPage(browser, async (page) => {
      await runScript(page, site.url, "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}");
      await listen(page);
      await heard(page);
      const readout = page.locator("#trace-readout");
      const shown = [];
      await page.keyboard.press("Alt+t");
      shown.push(await readout.textContent());
      for (const key of ["ArrowRight", "ArrowRight", "End"]) {
        await page.keyboard.press(key);
        shown.push(await readout.textContent());
      }
      assert.deepEqual(shown, [
        "Primary at x = 0°: y = 0, zero",
        "Primary at x = 15°: y = .258819",
        "Primary at x = 30°: y = .5000001",
        "Primary at x = 720°: y = 6.89972E-07, zero, maximum, minimum",
      ]);
      assert.deepEqual(await heard(page), [
        "Primary at x = 0°: y = 0, zero",
        "Primary at x = 15°: y = 0.2588",
        "Primary at x = 30°: y = 0.5",
        "Primary at x = 720°: y = 0, zero, maximum, minimum",
      ]);
    });
  });
});
