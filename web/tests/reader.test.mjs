// What a screen reader finds on the page: the message area's questions, answers and refusals as
// they come, the side panel's values as the screen's description, and named controls reached with Tab.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { withBrowserAndSite } from "./browser.mjs";
import { openGrapher, typeKeys, untilWaiting } from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));

// The accessibility tree as Chromium gives it to a screen reader: [{role, name, description}].
async function accessibilityTree(page) {
  const session = await page.context().newCDPSession(page);
  try {
    const { nodes } = await session.send("Accessibility.getFullAXTree");
    return nodes
      .filter((n) => !n.ignored)
      .map((n) => ({ role: n.role?.value, name: n.name?.value ?? "", description: n.description?.value ?? "" }));
  } finally {
    await session.detach();
  }
}

// The texts of the live region, oldest first.
async function saidLines(page) {
  return page.locator("#said p").allTextContents();
}

describe("read aloud", () => {
  test("each question as it is asked, each answer as Enter takes it, and Redo from start", async () => {
    const page = await browser.newPage();
    try {
      await openGrapher(page, site.url, "mute&plotRate=0");
      assert.equal(await page.locator("#said").getAttribute("aria-live"), "polite");
      await typeKeys(page, "{F1}");
      let tree = await accessibilityTree(page);
      assert.ok(
        tree.some((n) => n.role === "StaticText" && n.name === "FUNCTION TYPE:?"),
        "the question is in the tree",
      );
      await typeKeys(page, "sin{Enter}1{Enter}360{Enter}1{Enter}", 1);
      const said = await saidLines(page);
      assert.deepEqual(said.slice(-11), [
        "PRIMARY FUNCTION:",
        "FUNCTION TYPE:?",
        "sin",
        "AMPLITUDE:?",
        "1",
        "PERIOD:?",
        "360",
        "HORIZ. & VERT. SHIFT:?",
        "1",
        "Redo from start",
        "HORIZ. & VERT. SHIFT:?",
      ]);
      tree = await accessibilityTree(page);
      assert.ok(tree.some((n) => n.role === "StaticText" && n.name === "Redo from start"));
      // Letters typed into an answer are not said one by one.
      await typeKeys(page, "4", parseKeyScript("{F1}sin{Enter}1{Enter}360{Enter}1{Enter}").length);
      assert.deepEqual((await saidLines(page)).slice(-2), ["Redo from start", "HORIZ. & VERT. SHIFT:?"]);
    } finally {
      await page.close();
    }
  });

  test("after a plot the screen's description says what the side panel shows", async () => {
    const page = await browser.newPage();
    try {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await typeKeys(page, "{F1}sin{Enter}2{Enter}360{Enter}90,1{Enter}3{Enter}{F3}{Right}{Enter}");
      const screen = (await accessibilityTree(page)).find((n) => n.role?.toLowerCase() === "canvas");
      assert.match(screen.name, /grapher's screen/);
      // The side panel, then the curve's zeros, extremes and poles: 1 + 2 cos x.
      assert.equal(
        screen.description,
        "Function: SIN, Amp.: 2, Period: 360, H. shift: 90, V. shift: 1. Density: 1, Connect: ON, Summation: OFF, Link: OFF. " +
          "Primary: zeros at -600°, -480°, -240°, -120°, 120°, 240°, 480° and 600°; maxima at -360°, 0° and 360°; " +
          "minima at -540°, -180°, 180° and 540°.",
      );
    } finally {
      await page.close();
    }
  });

  test("a lesson from the start screen to its plot, as a screen reader hears it", async () => {
    const page = await browser.newPage();
    try {
      await openGrapher(page, site.url, "mute&plotRate=0");
      const lesson =
        "{F1}sin{Enter}0{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}{F1}y{Enter}tan{Enter}1{Enter}360{Enter}0,0{Enter}" +
        "{F2}{Right}{Enter}{F7}{Left}{Enter}2{Enter}1{Enter}";
      // The live region keeps its last lines only: every line, as it is put there.
      await page.evaluate(() => {
        window.allSaid = [];
        const put = window.Module.onGrapherSaid;
        window.Module.onGrapherSaid = (lines) => {
          window.allSaid.push(...lines);
          put(lines);
        };
      });
      await typeKeys(page, lesson);
      const said = await page.evaluate(() => window.allSaid);
      for (const line of said) assert.doesNotMatch(line, /[\u2500-\u259F]/, `no drawing is said: ${line}`);
      for (const line of ["not accepted, asked again", "density 1.5", "function 2 selected", "function 1 selected"]) {
        assert.ok(said.includes(line), `"${line}" is said:\n${said.join("\n")}`);
      }
      const screen = (await accessibilityTree(page)).find((n) => n.role?.toLowerCase() === "canvas");
      assert.match(
        screen.description,
        /Secondary: 9 zeros, every 180°; poles at -630°, -450°, -270°, -90°, 90°, 270°, 450° and 630°\.$/,
      );
      if (process.env.PELMORVIAN_SHOW_SPEECH) console.log([...said, screen.description].join("\n"));
    } finally {
      await page.close();
    }
  });
});

describe("controls", () => {
  test("every key and button has a name, shows a focus ring and is reached with Tab", async () => {
    const page = await browser.newPage();
    try {
      await openGrapher(page, site.url, "mute&plotRate=0");
      const controls = await page.locator("#grapher button:not([disabled]), #typing, #screen").count();
      const reached = [];
      for (let i = 0; i < controls + 2; i++) {
        await page.keyboard.press("Tab");
        const focused = await page.evaluate(() => {
          const e = document.activeElement;
          if (e === document.body) return null; // past the last control, the browser's own
          const style = getComputedStyle(e);
          return {
            id: e.id || e.dataset.key || e.textContent,
            ring: (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== "none",
          };
        });
        if (focused) reached.push(focused);
      }
      const names = new Set(reached.map((r) => r.id));
      for (const key of ["F1", "F8", "Escape", "Enter", "ArrowLeft", "typing", "save", "open-lesson", "record"]) {
        assert.ok(names.has(key), `${key} is reached with Tab`);
      }
      for (const r of reached) assert.ok(r.ring, `${r.id} shows where the focus is`);
      const tree = await accessibilityTree(page);
      const buttons = tree.filter((n) => n.role === "button");
      assert.ok(buttons.length >= 18);
      for (const b of buttons) assert.notEqual(b.name.trim(), "", "every button has a name");
      assert.ok(buttons.some((b) => b.name === "Left"));
      // Enter on a button reached with Tab presses the button, and is not the program's Enter.
      await page.locator("#controls button[data-key=F2]").focus();
      await page.keyboard.press("Enter");
      const state = await untilWaiting(page, 1);
      assert.equal(state.keysTaken, 1);
    } finally {
      await page.close();
    }
  });
});
