// A class hour with the keyboard alone: where the focus goes, and that the grapher takes a key
// only when it should, from the screen to the Explore panel, the Lessons list, the page's
// questions and a lesson stepped by a presenter's remote (Page Down, Page Up) or N.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import {
  browserAndSite,
  canvasRgb,
  openGrapher,
  pixelDifference,
  runNative,
  typeKeys,
  untilWaiting,
  withLoggedPage,
} from "./grapher_page.mjs";

const held = browserAndSite();
const withPage = (body) => withLoggedPage(held.browser, body);
const sine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}";

const taken = (page) => page.evaluate(() => Module.grapherState.keysTaken);
// The focused element in words: its id, else its label, else its tag.
const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    return e.id || e.getAttribute("aria-label") || e.textContent.trim().split("\n")[0] || e.localName;
  });
async function expectScreen(page, script) {
  const difference = pixelDifference(await canvasRgb(page), runNative(script).rgb);
  assert.equal(
    difference.count,
    0,
    `${difference.count} pixels differ from ${script}, the first at ${difference.first}`,
  );
}
// Tab (or Shift+Tab) until `name` has the focus; the names passed on the way.
async function tabTo(page, name, back = false) {
  const passed = [];
  for (let i = 0; i < 60; i++) {
    await page.keyboard.press(back ? "Shift+Tab" : "Tab");
    const now = await focused(page);
    passed.push(now);
    if (now === name) return passed;
  }
  throw new Error(`Tab never reached ${name}: ${passed.join(", ")}`);
}

describe("the page's controls by keyboard", () => {
  test("Tab reaches every control in the order they are laid out, both ways, and no Tab is the grapher's", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await typeKeys(page, sine);
      const before = await taken(page);
      assert.equal(await focused(page), "screen");
      // The secondary's controls are hidden without a linked secondary: the primary's are the last.
      const forwards = await tabTo(page, "Primary vertical shift");
      const laidOut = await page.evaluate(() =>
        Array.from(
          document.querySelectorAll(
            "#grapher button:not([disabled]), #grapher input:not([disabled]):not([hidden]), #grapher summary, " +
              "#explore button:not([disabled]), #explore select:not([disabled]), #explore input:not([disabled])",
          ),
        )
          .filter((e) => e.getClientRects().length > 0 && !e.closest("[hidden]") && !e.closest("fieldset[disabled]"))
          .map((e) => e.id || e.getAttribute("aria-label") || e.textContent.trim().split("\n")[0]),
      );
      // Every control, Trace, Listen and the sliders included, in the order of the page.
      const reached = forwards.filter((name) => laidOut.includes(name));
      for (const name of ["trace", "listen", "Primary type", "Primary amplitude", "Primary period"]) {
        assert.ok(reached.includes(name), `Tab reaches ${name}: ${forwards.join(", ")}`);
      }
      assert.deepEqual(
        reached,
        laidOut.slice(0, reached.length).filter((n) => reached.includes(n)),
      );
      const backwards = await tabTo(page, "screen", true);
      assert.ok(backwards.includes("listen") && backwards.includes("trace"), backwards.join(", "));
      assert.equal(await taken(page), before, "no Tab reached the grapher");
    });
  });

  test("each Explore slider takes its own arrows and the grapher replots; Trace and Listen answer Enter", async () => {
    await withPage(async (page) => {
      // Sound on: Listen plays only where it can be heard.
      await openGrapher(page, held.site.url, "plotRate=0");
      await typeKeys(page, sine);
      await tabTo(page, "Primary amplitude");
      const before = await taken(page);
      await page.keyboard.press("ArrowRight");
      await page.waitForFunction(() => Module.grapherFunctions?.functions[0]?.amplitude === Math.fround(2.1));
      assert.equal(await focused(page), "Primary amplitude", "the slider keeps the focus");
      assert.ok((await taken(page)) > before, "the edit's keys were the grapher's");
      const afterEdit = await untilWaiting(page, await taken(page));
      await tabTo(page, "trace", true);
      await page.keyboard.press("Enter");
      assert.equal(await page.locator("#trace").getAttribute("aria-pressed"), "true");
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), "listen");
      await page.keyboard.press(" ");
      assert.equal(await page.locator("#listen").getAttribute("aria-pressed"), "true");
      await page.keyboard.press(" ");
      assert.equal(await taken(page), afterEdit.keysTaken, "Enter and Space pressed the buttons alone");
    });
  });

  test("Enter and Space open and close the Lessons list; keys on its buttons are never the grapher's", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await tabTo(page, "Lessons");
      await page.keyboard.press("Enter");
      assert.equal(await page.locator("#library").getAttribute("open"), "");
      await page.locator("#library-list button").nth(5).waitFor();
      await page.keyboard.press("Tab");
      await page.keyboard.press("x");
      await page.keyboard.press("F1");
      assert.equal(await taken(page), 0);
      await page.keyboard.press("Shift+Tab");
      await page.keyboard.press(" ");
      assert.equal(await page.locator("#library").getAttribute("open"), null);
      assert.equal(await taken(page), 0);
    });
  });
});

describe("typing ahead", () => {
  test("keys past the type-ahead are dropped with one attention tone, and Esc stops a plot at once", async () => {
    await withPage(async (page) => {
      // At 50 polls a second the plot would take half a minute.
      await openGrapher(page, held.site.url, "mute&plotRate=50");
      await typeKeys(page, "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}");
      const before = await page.evaluate(() => ({ tones: Module.toneLog.length, keys: Module.grapherState.keysTaken }));
      // Typed in one go: where the program takes each key as it comes (Asyncify resumes it within
      // the keydown), nothing waits and nothing is dropped.
      await page.evaluate(() => {
        const screen = document.getElementById("screen");
        const key = (k) =>
          screen.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
        for (let i = 0; i < 10000; i++) key("x");
        key("Escape");
      });
      const after = await page.waitForFunction(() => Module.grapherState.waiting && Module.grapherState, null, {
        timeout: 10000,
      });
      const taken = (await after.jsonValue()).keysTaken - before.keys;
      const tones = await page.evaluate((n) => Module.toneLog.slice(n).map((t) => [t[0], t[1]]), before.tones);
      const attention = tones.filter(([f, t]) => f === 100 && t === 4);
      // The keys that found room and Esc, and perhaps the last Enter of the set-up.
      if (taken < 10001) {
        assert.ok(taken <= 18, `${taken} keys taken: no more than the type-ahead and Esc`);
        assert.deepEqual(attention, [[100, 4]], JSON.stringify(tones));
      } else {
        assert.deepEqual(attention, [], JSON.stringify(tones));
      }
    });
  });
});

describe("the page's questions are modal", () => {
  test("F6 over keys not kept: the focus on Cancel, Tab goes round, Esc and Enter answer, the focus comes back", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await typeKeys(page, sine);
      const before = await taken(page);
      await page.keyboard.press("F6");
      await page.locator("#confirm[open]").waitFor();
      assert.equal(await focused(page), "confirm-no");
      const round = [];
      for (const key of ["Tab", "Tab", "Shift+Tab", "Shift+Tab"]) {
        await page.keyboard.press(key);
        round.push(await focused(page));
      }
      assert.deepEqual(round, ["confirm-yes", "confirm-no", "confirm-yes", "confirm-no"]);
      // Keys that would be the grapher's behind it are the question's.
      await page.keyboard.press("F1");
      await page.keyboard.press("x");
      assert.equal(await taken(page), before);
      await page.keyboard.press("Escape");
      assert.equal(await page.locator("#confirm[open]").count(), 0);
      assert.equal(await focused(page), "screen");
      assert.equal(await taken(page), before, "Esc is Cancel, and the grapher kept its functions");
      // Cancel by Enter, then Clear all by Tab and Space.
      await page.keyboard.press("F6");
      await page.locator("#confirm[open]").waitFor();
      await page.keyboard.press("Enter");
      assert.equal(await page.locator("#confirm[open]").count(), 0);
      assert.equal(await taken(page), before);
      await page.keyboard.press("F6");
      await page.locator("#confirm[open]").waitFor();
      await page.keyboard.press("Tab");
      await page.keyboard.press(" ");
      await untilWaiting(page, before + 1);
      assert.equal(await focused(page), "screen");
      await expectScreen(page, `${sine}{F6}`);
    });
  });

  test("a lesson over keys not kept asks first, from the Lessons list, and either answer leaves the focus there", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0&replayDelay=0");
      await typeKeys(page, sine);
      const before = await taken(page);
      await tabTo(page, "Lessons");
      await page.keyboard.press("Enter");
      await page.locator("#library-list button").nth(5).waitFor();
      await page.keyboard.press("Tab");
      const lesson = await focused(page);
      await page.keyboard.press("Enter");
      await page.locator("#confirm[open]").waitFor();
      await page.keyboard.press("Enter"); // Cancel
      assert.equal(await page.locator("#confirm[open]").count(), 0);
      assert.equal(await focused(page), lesson);
      assert.equal(await taken(page), before);
      assert.equal(await page.evaluate(() => Module.grapherState.runs), 1);
      await page.keyboard.press("Enter");
      await page.locator("#confirm[open]").waitFor();
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter"); // Open the lesson
      await page.waitForFunction(() => Module.grapherState.runs === 2);
      assert.equal(await focused(page), lesson);
    });
  });
});

describe("a lesson stepped in front of a class", () => {
  // Four steps: each a density change the screen shows.
  const steps = ["{F2}{Right}{Enter}", "{F2}{Right}{Enter}", "{F2}{Right}{Enter}", "{F2}{Right}{Enter}"];
  const lesson = `{caption Steps}${steps.join("{pause}")}`;
  const upTo = (n) => steps.slice(0, n).join("");
  const atStepPoint = (page, n) =>
    page.waitForFunction(
      (passed) =>
        Module.grapherReplay.paused &&
        Module.grapherState.waiting &&
        document
          .getElementById("replay-progress")
          .getAttribute("aria-valuetext")
          ?.startsWith(`Step ${passed + 1} of`),
      n,
    );

  test("N and Page Down go on, Page Up goes back, on the screen and elsewhere; the caption names the keys", async () => {
    await withPage(async (page) => {
      await page.goto(`${held.site.url}?test&mute&plotRate=0&replayDelay=0#keys=${encodeURIComponent(lesson)}`);
      await atStepPoint(page, 1);
      await expectScreen(page, upTo(1));
      assert.equal(await page.locator("#caption-text").textContent(), "Steps");
      assert.match(await page.locator("#step-keys").textContent(), /N or Page Down: next\s+step · Page Up: back/);
      assert.equal(await page.locator("#step-keys").isVisible(), true);
      await page.locator("#screen").focus();
      const before = await taken(page);
      await page.keyboard.press("n");
      await atStepPoint(page, 2);
      await expectScreen(page, upTo(2));
      await page.keyboard.press("PageDown");
      await atStepPoint(page, 3);
      await expectScreen(page, upTo(3));
      assert.equal(await taken(page), before, "N and Page Down on the screen were not the grapher's");
      // Back, from the Record button: the lesson again from the start, to the step point before.
      const keys = await taken(page);
      await page.locator("#record").focus();
      await page.keyboard.press("PageUp");
      await page.waitForFunction(() => Module.grapherState.runs === 3);
      await atStepPoint(page, 2);
      await expectScreen(page, upTo(2));
      assert.equal(await focused(page), "record");
      await page.keyboard.press("PageUp");
      await page.waitForFunction(() => Module.grapherState.runs === 4);
      await atStepPoint(page, 1);
      await expectScreen(page, upTo(1));
      assert.equal(await taken(page), keys, "none of the stepping keys was the grapher's");
      // Any other key takes over, and the lesson's words go with it.
      await page.locator("#screen").focus();
      await page.keyboard.press("F5");
      await page.waitForFunction(() => !Module.grapherState.replaying);
      assert.equal(await page.locator("#caption").isVisible(), false);
      await expectScreen(page, `${upTo(1)}{F5}`);
    });
  });

  test("in full screen, reached by keyboard, the caption and the replay stay and Page Down steps", async () => {
    await withPage(async (page) => {
      await page.goto(`${held.site.url}?test&mute&plotRate=0&replayDelay=0#keys=${encodeURIComponent(lesson)}`);
      await atStepPoint(page, 1);
      await page.locator("#screen").focus();
      await tabTo(page, "full-screen");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.fullscreenElement === document.getElementById("grapher"));
      // The screen takes the focus as the page enters its full screen.
      await page.waitForFunction(() => document.activeElement === document.getElementById("screen"));
      assert.equal(await page.locator("#caption").isVisible(), true);
      assert.equal(await page.locator("#replay").isVisible(), true);
      const keys = await taken(page);
      await page.keyboard.press("PageDown");
      await atStepPoint(page, 2);
      await expectScreen(page, upTo(2));
      assert.equal(await taken(page), keys);
    });
  });

  test("Page Down within a step goes at once to its end, and the next step at the speed chosen", async () => {
    await withPage(async (page) => {
      // A minute before each key: only Page Down brings the step point.
      await page.goto(`${held.site.url}?test&mute&plotRate=0&replayDelay=60000#keys=${encodeURIComponent(lesson)}`);
      await page.waitForFunction(() => Module.grapherState.replaying);
      await page.keyboard.press("PageDown");
      await atStepPoint(page, 1);
      await expectScreen(page, upTo(1));
      assert.equal(await page.evaluate(() => Module.grapherReplay.speed), 1);
    });
  });

  test("at instant every step is unpaced, the last included", async () => {
    await withPage(async (page) => {
      // A plot paced at 50 polls a second would take half a minute at 1x.
      const plot = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";
      const slow = `{F2}{Right}{Enter}{pause}${plot}`;
      await page.goto(`${held.site.url}?test&plotRate=50&replayDelay=0#keys=${encodeURIComponent(slow)}`);
      await atStepPoint(page, 1);
      await page.evaluate(() => {
        const speed = document.getElementById("replay-speed");
        speed.value = "0";
        speed.dispatchEvent(new Event("change"));
        Module.toneLog.length = 0;
      });
      await page.keyboard.press("PageDown");
      await page.waitForFunction(() => !Module.grapherState.replaying && Module.grapherState.waiting, null, {
        timeout: 10000,
      });
      await expectScreen(page, `{F2}{Right}{Enter}${plot}`);
      // An instant replay sounds no tone: the last key's answer tones neither.
      assert.deepEqual(await page.evaluate(() => Module.toneLog), []);
    });
  });
});
