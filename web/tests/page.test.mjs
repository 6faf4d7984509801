// The page as a user meets it: keys kept from the browser, a paced plot stopped by Esc, the end,
// on-screen keys and typing, the picture download and sound (working offline: offline.test.mjs).
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { pageBuild, withBrowserAndSite } from "./browser.mjs";
import { decodePng } from "./png.mjs";
import { parseKeyScript } from "./key_script.mjs";
import {
  canvasRgb,
  openGrapher,
  pixelDifference,
  runNative,
  runScript,
  toneLog,
  untilWaiting,
} from "./grapher_page.mjs";
import { readFile } from "node:fs/promises";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));

async function withPage(options, body) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  try {
    return await body(page, context);
  } finally {
    await context.close();
  }
}

// Records, for every keydown that reaches the window, its key and whether its default was prevented.
async function recordKeyDowns(page) {
  await page.evaluate(() => {
    window.keyDowns = [];
    window.addEventListener("keydown", (e) => window.keyDowns.push([e.key, e.defaultPrevented]));
  });
}

// Pixels of one colour inside the graph (x 81 to 639, y 0 to 359).
async function graphPixelsOf(page, rgb) {
  return page.evaluate(([r, g, b]) => {
    const data = document.getElementById("screen").getContext("2d").getImageData(81, 0, 559, 360).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] === r && data[i + 1] === g && data[i + 2] === b) n++;
    return n;
  }, rgb);
}

const cyan = [0, 170, 170]; // colour set 3

describe("the program's build", () => {
  test("the page loads the build the browser can run, and only that one", async () => {
    await withPage({}, async (page) => {
      await openGrapher(page, site.url, "mute");
      const loaded = await page.evaluate(() =>
        performance
          .getEntriesByType("resource")
          .map((e) => new URL(e.name).pathname.slice(1))
          .filter((p) => p.startsWith("pelmorvian-grapher")),
      );
      const name = pageBuild === "jspi" ? "pelmorvian-grapher" : "pelmorvian-grapher-asyncify";
      assert.deepEqual(loaded.sort(), [`${name}.js`, `${name}.wasm`]);
    });
  });

  test("a server that gives the .wasm another type starts the program all the same", async () => {
    await withPage({}, async (page) => {
      await page.route("**/*.wasm", async (route) => {
        const response = await route.fetch();
        await route.fulfill({
          response,
          headers: { ...response.headers(), "content-type": "application/octet-stream" },
        });
      });
      await openGrapher(page, site.url, "mute");
      assert.equal(pixelDifference(await canvasRgb(page), runNative("").rgb).count, 0);
    });
  });
});

describe("keys", () => {
  const browserKeys = [
    "F1",
    "F3",
    "F5",
    "F6",
    "F7",
    "F10",
    "Backspace",
    "ArrowLeft",
    "ArrowRight",
    "ArrowUp",
    "ArrowDown",
    " ",
    "Enter",
    "Escape",
    "F2",
    "F4",
    "F8",
    "F9",
  ];

  test("the grapher's keys never reach the browser's own actions, and F5 does not reload", async () => {
    await withPage({}, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await recordKeyDowns(page);
      await page.evaluate(() => (window.stillHere = true));
      for (const key of browserKeys) await page.keyboard.press(key);
      await page.keyboard.press("Escape");
      const seen = await page.evaluate(() => window.keyDowns);
      assert.deepEqual(
        seen,
        [...browserKeys, "Escape"].map((k) => [k, true]),
      );
      assert.equal(await page.evaluate(() => window.stillHere), true);
      assert.equal(await page.evaluate(() => performance.getEntriesByType("navigation")[0].type), "navigate");
    });
  });

  test("shortcuts with Ctrl stay the browser's and type nothing", async () => {
    await withPage({}, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await page.keyboard.press("F1");
      await untilWaiting(page, 1);
      await recordKeyDowns(page);
      await page.keyboard.press("Control+a");
      await page.keyboard.press("Control+F5");
      const seen = await page.evaluate(() => window.keyDowns.filter(([key]) => key !== "Control"));
      assert.deepEqual(seen, [
        ["a", false],
        ["F5", false],
      ]);
      assert.equal((await untilWaiting(page, 1)).keysTaken, 1);
    });
  });

  test("held arrows repeat; held function keys and Enter do not", async () => {
    const expected = runNative("{F2}{Right}{Right}{Right}{Enter}");
    await withPage({}, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      const hold = async (key, times) => {
        for (let i = 0; i < times; i++) await page.keyboard.down(key); // after the first: repeats
        await page.keyboard.up(key);
      };
      await hold("F2", 3);
      await untilWaiting(page, 1);
      await hold("ArrowRight", 3);
      await untilWaiting(page, 4);
      await hold("Enter", 2);
      const state = await untilWaiting(page, 5);
      assert.equal(state.keysTaken, 5);
      assert.equal(pixelDifference(await canvasRgb(page), expected.rgb).count, 0);
    });
  });

  test("after a click beside the screen, typed keys still reach the program", async () => {
    const script = "{F1}sin{Enter}2{Enter}";
    const expected = runNative(script);
    await withPage({}, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      const steps = parseKeyScript(script);
      for (let i = 0; i < steps.length; i++) {
        await untilWaiting(page, i);
        await page.locator("h1").click();
        assert.notEqual(await page.evaluate(() => document.activeElement.id), "screen");
        await page.keyboard.press(steps[i].key);
      }
      await untilWaiting(page, steps.length);
      assert.equal(pixelDifference(await canvasRgb(page), expected.rgb).count, 0);
      assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    });
  });

  test("typed characters outside ASCII arrive in code page 437", async () => {
    const script = "{F1}éü£ñ°ß";
    const expected = runNative(script);
    await withPage({}, async (page) => {
      await runScript(page, site.url, script);
      const difference = pixelDifference(await canvasRgb(page), expected.rgb);
      assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
    });
  });
});

describe("plotting at the window's pace", () => {
  test("the plot is drawn visibly and Esc stops it", async () => {
    const setUp = "{F2}" + "{Right}".repeat(18) + "{Enter}{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";
    const whole = runNative(setUp);
    await withPage({}, async (page) => {
      await runScript(page, site.url, setUp.slice(0, -"{Enter}".length), "mute");
      const taken = parseKeyScript(setUp).length;
      await page.keyboard.press("Enter");
      // Part of the curve is on the screen while the plot goes on.
      await page.waitForFunction(
        ([r, g, b]) => {
          const data = document.getElementById("screen").getContext("2d").getImageData(81, 0, 559, 360).data;
          for (let i = 0; i < data.length; i += 4)
            if (data[i] === r && data[i + 1] === g && data[i + 2] === b) return true;
          return false;
        },
        cyan,
        { polling: 10, timeout: 20000 },
      );
      await page.keyboard.press("Escape");
      await untilWaiting(page, taken + 1);
      const drawn = await graphPixelsOf(page, cyan);
      const full = countInGraph(whole.rgb, cyan);
      assert.ok(drawn > 0 && drawn < full, `${drawn} of the ${full} curve pixels drawn`);
      assert.deepEqual((await toneLog(page)).at(-1), [100, 4], "the stopped plot sounds its tone");
    });
  });
});

function countInGraph(rgb, [r, g, b]) {
  let n = 0;
  for (let y = 0; y < 360; y++) {
    for (let x = 81; x < 640; x++) {
      const i = (y * 640 + x) * 3;
      if (rgb[i] === r && rgb[i + 1] === g && rgb[i + 2] === b) n++;
    }
  }
  return n;
}

describe("the end", () => {
  for (const answer of ["y", "Y"]) {
    test(`F8 then ${answer} shows the ended page, and keys do nothing`, async () => {
      await withPage({}, async (page) => {
        const state = await runScript(
          page,
          site.url,
          `{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}{F8}${answer}{Enter}`,
        );
        assert.equal(state.ended, true);
        const message = page.locator("#ended");
        assert.equal(await message.isVisible(), true);
        assert.match(await message.textContent(), /has ended.*Reload the page/);
        assert.equal(await page.locator("#controls button[data-key]:not([disabled])").count(), 0);
        const picture = await canvasRgb(page);
        await recordKeyDowns(page);
        await page.keyboard.press("F1");
        await page.keyboard.press("Escape");
        assert.deepEqual(await page.evaluate(() => window.keyDowns), [
          ["F1", false],
          ["Escape", false],
        ]);
        assert.equal(pixelDifference(await canvasRgb(page), picture).count, 0);
      });
    });
  }

  // A NUL would end the value for the program: it is shown, and refused as any other character.
  for (const [query, says] of [
    ["plotRate=fast", "?plotRate needs a whole number from 0 to 100000000, not 'fast'"],
    ["plotRate=1%00", "?plotRate needs a whole number from 0 to 100000000, not '1\u2400'"],
    ["replayDelay=5%00", "?replayDelay needs a whole number of milliseconds from 0 to 60000, not '5\u2400'"],
  ]) {
    test(`a wrong ?${query} is said in one line, and the grapher runs with its default`, async () => {
      await withPage({}, async (page) => {
        await page.goto(`${site.url}?test&mute&${query}`);
        const alert = page.locator("#option-error");
        await alert.waitFor({ state: "visible" });
        assert.equal(await alert.getAttribute("role"), "alert");
        assert.equal(await alert.textContent(), `${says}: the grapher runs with its default.`);
        await untilWaiting(page, 0);
        assert.equal(await page.locator("#ended").isVisible(), false);
        await page.keyboard.press("F2");
        await untilWaiting(page, 1);
      });
    });
  }
});

describe("on-screen keys, typing and the picture", () => {
  test("buttons and the text field work as keys do, and Save picture downloads the screen", async () => {
    const script =
      "{F1}cos{Enter}2{Enter}360{Enter}0,0{Enter}4{Enter}{F3}{Right}{Enter}{F1}y{Enter}" +
      "sin{Enter}1{Enter}180{Enter}0,0{Enter}{F4}{Right}{Left}{Right}{Enter}{F7}{Left}{Enter}1{Enter}tan{Enter}{Up}{Down}";
    const expected = runNative(script);
    const buttonKeys = new Set([
      "F1",
      "F2",
      "F3",
      "F4",
      "F5",
      "F6",
      "F7",
      "F8",
      "Escape",
      "Enter",
      "ArrowLeft",
      "ArrowRight",
      "ArrowUp",
      "ArrowDown",
    ]);
    await withPage({ hasTouch: true }, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      const steps = parseKeyScript(script);
      for (let i = 0; i < steps.length; i++) {
        await untilWaiting(page, i);
        const key = steps[i].key;
        if (buttonKeys.has(key)) {
          await page.locator(`#controls button[data-key="${key}"]`).tap();
        } else {
          await page.locator("#typing").focus();
          await page.keyboard.insertText(key); // as a touch keyboard sends text: input, no keydown
        }
      }
      await untilWaiting(page, steps.length);
      const shown = await canvasRgb(page);
      const difference = pixelDifference(shown, expected.rgb);
      assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
      assert.equal(await page.locator("#typing").inputValue(), "");

      const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save").click()]);
      assert.match(download.suggestedFilename(), /^pelmorvian-\d{8}-\d{6}\.png$/);
      const png = decodePng(await readFile(await download.path()));
      assert.deepEqual([png.width, png.height], [640, 480]);
      assert.equal(pixelDifference(png.rgb, shown).count, 0);
    });
  });
});

describe("sound", () => {
  const cases = [
    { query: "", mute: false, name: "tones are square waves, queued, from the first key on" },
    { query: "mute", mute: true, name: "?mute stays silent with the same timing" },
    { query: "mute=0", mute: false, name: "?mute=0 sounds as without ?mute" },
  ];
  for (const { query, mute, name } of cases) {
    test(name, async () => {
      const script = "{F1}sin{Enter}1{Enter}360{Enter}";
      await withPage({}, async (page) => {
        await openGrapher(page, site.url, query);
        assert.equal(await page.evaluate(() => typeof Module.grapherAudio), "undefined", "no audio before a key");
        const steps = parseKeyScript(script);
        for (let i = 0; i < steps.length; i++) {
          await untilWaiting(page, i);
          await page.keyboard.press(steps[i].key);
        }
        await untilWaiting(page, steps.length);
        const audio = await page.evaluate(() =>
          Module.grapherAudio
            ? [Module.grapherAudio.state, Module.grapherTone && Module.grapherTone.oscillator.type]
            : null,
        );
        assert.deepEqual(audio, mute ? null : ["running", "square"]);
        const log = await page.evaluate(() => Module.toneLog);
        assert.deepEqual(
          log.map((t) => [t[0], t[1]]),
          runNative(script).tones,
        );
        for (let i = 1; i < log.length; i++) {
          const previousEnd = log[i - 1][2] + log[i - 1][1] / 18.2065;
          assert.ok(log[i][2] >= previousEnd - 0.001, `tone ${i} starts before tone ${i - 1} ends`);
        }
      });
    });
  }
});
