// The Explore panel: a slider, a field or a drag types the program's own F7 edit and ends on the
// headless screen of those keys; Trace reads the plot's own values over the screen without
// touching it; Listen plays the pitches the program's audio trace is made of.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { withBrowserAndSite } from "./browser.mjs";
import {
  canvasRgb,
  expectNativeScreen as expectScreenOf,
  nativeOutput,
  openGrapher,
  pixelDifference,
  pressKey,
  runScript,
  typeKeys,
  untilWaiting,
  withLoggedPage,
} from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));

const sine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}";
const linked = `${sine}{F1}y{Enter}cos{Enter}1{Enter}180{Enter}30,-1{Enter}`;
const keyCount = (script) => parseKeyScript(script).length;

const expectNativeScreen = (page, script) => expectScreenOf(page, script, { tones: false });

// Until the program is back at its command bar after `keys` more keys than `from`.
const backAtCommandBar = (page, from, script) => untilWaiting(page, from + keyCount(script));

// Sets a control's value as a user's last step would and lets it go.
async function setValue(page, name, role, value) {
  await page.getByRole(role, { name, exact: true }).evaluate((input, v) => {
    input.value = String(v);
    input.dispatchEvent(new Event("input", { bubbles: true }));
    input.dispatchEvent(new Event("change", { bubbles: true }));
  }, value);
}

describe("Explore's values type the F7 edit", { concurrency: 4 }, () => {
  const cases = [
    { setup: sine, name: "Primary amplitude", role: "slider", value: 1.5, keys: "{F7}2{Enter}1.5{Enter}" },
    { setup: sine, name: "Primary period", role: "slider", value: 720, keys: "{F7}3{Enter}720{Enter}" },
    { setup: sine, name: "Primary horizontal shift", role: "slider", value: -45, keys: "{F7}4{Enter}-45,0{Enter}" },
    { setup: sine, name: "Primary vertical shift", role: "spinbutton", value: 0.25, keys: "{F7}4{Enter}0,0.25{Enter}" },
    { setup: sine, name: "Primary type", role: "combobox", value: "CSC", keys: "{F7}1{Enter}csc{Enter}" },
    {
      setup: linked,
      name: "Primary amplitude",
      role: "slider",
      value: -0.7,
      keys: "{F7}{Left}{Enter}2{Enter}-0.7{Enter}",
    },
    {
      setup: linked,
      name: "Secondary amplitude",
      role: "spinbutton",
      value: 3.25,
      keys: "{F7}{Enter}2{Enter}3.25{Enter}",
    },
    { setup: linked, name: "Secondary period", role: "slider", value: 90, keys: "{F7}{Enter}3{Enter}90{Enter}" },
    {
      setup: linked,
      name: "Secondary horizontal shift",
      role: "slider",
      value: 105,
      keys: "{F7}{Enter}4{Enter}105,-1{Enter}",
    },
    {
      setup: linked,
      name: "Secondary vertical shift",
      role: "slider",
      value: 0.5,
      keys: "{F7}{Enter}4{Enter}30,0.5{Enter}",
    },
    { setup: linked, name: "Secondary type", role: "combobox", value: "TAN", keys: "{F7}{Enter}1{Enter}tan{Enter}" },
  ];
  for (const c of cases) {
    test(`${c.name} (${c.role}) ${c.value}${c.setup === linked ? " with a linked secondary" : ""}`, async () => {
      await withLoggedPage(browser, async (page, context, said) => {
        await runScript(page, site.url, c.setup);
        const control = page.getByRole(c.role, { name: c.name, exact: true });
        if (c.role === "combobox") await control.selectOption(c.value);
        else await setValue(page, c.name, c.role, c.value);
        await backAtCommandBar(page, keyCount(c.setup), c.keys);
        await expectNativeScreen(page, c.setup + c.keys);
        // The controls follow the program: the value it now holds.
        if (c.role !== "combobox") assert.equal(Number(await control.inputValue()), c.value);
        assert.deepEqual(said, []);
      });
    });
  }

  test("the controls are disabled until a function is defined, follow F1, F7 and F6, and refuse what the dialog would", async () => {
    await withLoggedPage(browser, async (page) => {
      await runScript(page, site.url, "{F5}");
      const amplitude = page.getByRole("slider", { name: "Primary amplitude", exact: true });
      assert.equal(await amplitude.isDisabled(), true);
      assert.equal(await page.getByRole("slider", { name: "Secondary amplitude" }).count(), 0);
      await typeKeys(page, `${linked}{F7}{Enter}2{Enter}-2{Enter}`);
      assert.equal(await amplitude.isDisabled(), false);
      assert.equal(await page.getByRole("spinbutton", { name: "Secondary amplitude", exact: true }).inputValue(), "-2");
      assert.equal(await page.getByRole("spinbutton", { name: "Secondary period", exact: true }).inputValue(), "180");
      // An amplitude of 0 and a period of 0 are never typed.
      const before = await page.evaluate(() => window.Module.grapherState.keysTaken);
      await setValue(page, "Primary amplitude", "slider", 0);
      await setValue(page, "Primary period", "spinbutton", 0);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => window.Module.grapherState.keysTaken), before);
      assert.equal(
        await page.getByRole("spinbutton", { name: "Primary period", exact: true }).getAttribute("aria-invalid"),
        "true",
      );
      await pressKey(page, "F6");
      await untilWaiting(page, before + 1);
      assert.equal(await amplitude.isDisabled(), true);
      assert.equal(await page.getByRole("slider", { name: "Secondary amplitude" }).count(), 0);
    });
  });
});

describe("a drag moves the curve", () => {
  test("a drag replots live, ends on the headless screen of its keys, and Record saves the F7 edits", async () => {
    await withLoggedPage(browser, async (page, context, said) => {
      await openGrapher(page, site.url, "mute");
      await page.locator("#record").click();
      await typeKeys(page, linked);
      const slider = page.getByRole("slider", { name: "Secondary period", exact: true });
      await slider.scrollIntoViewIfNeeded();
      const box = await slider.boundingBox();
      const y = box.y + box.height / 2;
      const tonesBefore = await page.evaluate(() => window.Module.toneLog.length);
      await page.mouse.move(box.x + box.width * 0.1, y);
      await page.mouse.down();
      for (let i = 1; i <= 12; i++) {
        await page.mouse.move(box.x + box.width * (0.1 + 0.05 * i), y);
        await page.waitForTimeout(17);
      }
      await page.mouse.up();
      const final = Number(await slider.inputValue());
      const typed = `{F7}{Enter}3{Enter}${final}{Enter}`;
      // The last edit is the value at release.
      await page.waitForFunction(
        ([p]) =>
          window.Module.exploreLog.some((e) => e.functions[1] && e.functions[1].period === p) &&
          window.Module.grapherState.waiting,
        [final],
      );
      await page.waitForFunction(() => window.Module.grapherState.waiting);
      await page.locator("#record").click();
      const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
      const recording = await readFile(await download.path(), "utf8");
      assert.ok(
        recording.endsWith(typed.replaceAll("{Enter}", "{Enter}\n")) || recording.includes(`${final}{Enter}`),
        recording,
      );
      const edits = recording.split("{F7}").length - 1;
      assert.ok(edits >= 2, `the drag typed ${edits} edit(s):\n${recording}`);
      // Only the value at release sounds its answer's tone: the drag's own edits are silent.
      const tones = await page.evaluate((n) => window.Module.toneLog.slice(n).map((t) => [t[0], t[1]]), tonesBefore);
      assert.deepEqual(tones, [[800, 1]]);
      await expectNativeScreen(page, recording);
      await expectNativeScreen(page, `${linked}{F7}{Enter}3{Enter}${final}{Enter}`);
      assert.deepEqual(said, []);
    });
  });
});

// The graph's pixels, for checking that the trace leaves them alone.
const screenOf = (page) => canvasRgb(page);

describe("Trace", () => {
  test("moves along the curves and says the plot's values, over the screen and never in it", async () => {
    await withLoggedPage(browser, async (page, context, said) => {
      await runScript(page, site.url, `${linked}{F4}{Right}{Enter}`);
      const before = await screenOf(page);
      const taken = await page.evaluate(() => window.Module.grapherState.keysTaken);
      await page.keyboard.press("Alt+t");
      assert.equal(await page.locator("#trace").getAttribute("aria-pressed"), "true");
      const readout = page.locator("#trace-readout");
      const lines = [await readout.textContent()];
      const press = async (key) => {
        await page.keyboard.press(key);
        lines.push(await readout.textContent());
      };
      for (let i = 0; i < 6; i++) await press("ArrowRight");
      await press("Shift+ArrowRight");
      await press("Shift+ArrowLeft");
      await press("ArrowUp");
      await press("ArrowUp");
      await press("ArrowUp");
      await press("End");
      await press("Home");
      await press("PageUp");
      await press("PageDown");
      // The values are the plot's own: its single pi leaves sin 720° a little off 0.
      assert.deepEqual(lines, [
        "Primary at x = 0°: y = 0, zero",
        "Primary at x = 15°: y = .5176381",
        "Primary at x = 30°: y = 1",
        "Primary at x = 45°: y = 1.414214",
        "Primary at x = 60°: y = 1.732051",
        "Primary at x = 75°: y = 1.931852",
        "Primary at x = 90°: y = 2, maximum",
        "Primary at x = 91°: y = 1.999695",
        "Primary at x = 90°: y = 2, maximum",
        "Secondary at x = 90°: y = -1.866025",
        "Summation at x = 90°: y = 6.698736E-02",
        "Primary at x = 90°: y = 2, maximum",
        "Primary at x = 720°: y = 1.379944E-06, zero, maximum, minimum",
        "Primary at x = -720°: y = -1.379944E-06, zero, maximum, minimum",
        "Primary at x = -630°: y = 2, maximum",
        "Primary at x = -720°: y = -1.379944E-06, zero",
      ]);
      // What was shown was also said.
      const spoken = await page.locator("#said").textContent();
      assert.ok(spoken.includes("Primary at x = 90°: y = 2, maximum"), spoken);
      // Not one of the program's pixels changed, and it took none of the keys.
      assert.equal(pixelDifference(await screenOf(page), before).count, 0);
      assert.equal(await page.evaluate(() => window.Module.grapherState.keysTaken), taken);
      assert.equal(await page.locator("#trace-layer").isVisible(), true);
      // Esc leaves the trace; the program has its keys again.
      await page.keyboard.press("Escape");
      assert.equal(await page.locator("#trace").getAttribute("aria-pressed"), "false");
      assert.equal(await page.locator("#trace-layer").isVisible(), false);
      await page.keyboard.press("F5");
      await untilWaiting(page, taken + 1);
      assert.deepEqual(said, []);
    });
  });

  test("says a pole and a value off the screen", async () => {
    await withLoggedPage(browser, async (page) => {
      await runScript(page, site.url, "{F1}sec{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}");
      await page.locator("#trace").click();
      const readout = page.locator("#trace-readout");
      await page.keyboard.press("PageUp");
      assert.equal(await readout.textContent(), "Primary at x = 90°: y undefined");
      await page.keyboard.press("Shift+ArrowLeft");
      assert.equal(await readout.textContent(), "Primary at x = 89°: y = 57.29897, off the screen");
    });
  });
});

// Every value the page gives an oscillator's frequency, as [value, when] in order: read from Web
// Audio itself, whose AudioParam calls the test wraps before the page starts.
async function recordFrequencies(context) {
  await context.addInitScript(() => {
    window.frequencyLog = [];
    const create = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function () {
      const oscillator = create.call(this);
      oscillator.frequency.logged = true;
      return oscillator;
    };
    for (const method of ["setValueAtTime", "linearRampToValueAtTime"]) {
      const original = AudioParam.prototype[method];
      AudioParam.prototype[method] = function (value, when) {
        if (this.logged) window.frequencyLog.push([value, when, method]);
        return original.call(this, value, when);
      };
    }
  });
}

// The native --sonify of a script: the samples of its WAV.
function nativeSonify(script) {
  const bytes = nativeOutput(script, "--sonify");
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));
}

function frequencyBetween(samples, from, to) {
  const crossings = [];
  for (let i = from + 1; i < to; i++) {
    if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push(i - 1 + -samples[i - 1] / (samples[i] - samples[i - 1]));
  }
  return (crossings.length - 1) / ((crossings.at(-1) - crossings[0]) / 44100);
}

describe("Listen", () => {
  test("plays each curve's pitch at 440 Hz times 2^(y/4), the frequencies of the headless --sonify", async () => {
    await withLoggedPage(browser, async (page, context, said) => {
      await recordFrequencies(context);
      await runScript(page, site.url, linked, "plotRate=0");
      await page.keyboard.press("Alt+l");
      assert.equal(await page.locator("#listen").getAttribute("aria-pressed"), "true");
      const log = await page.evaluate(() => window.frequencyLog.filter((f) => f[0] !== 2000));
      // Two sweeps, each ramping through every degree: first 2 sin x, then cos(2x + 30) - 1.
      const ramps = log.filter((f) => f[2] === "linearRampToValueAtTime");
      const curves = [(x) => 2 * Math.sin((x * Math.PI) / 180), (x) => Math.cos(((2 * x + 30) * Math.PI) / 180) - 1];
      const start = log[0][1];
      const samples = nativeSonify(linked);
      let checked = 0;
      for (const [value, when] of ramps) {
        const t = when - start;
        const c = t < 4.25 ? 0 : 1;
        const x = Math.round(((t - 4.5 * c) / 4) * 1440) - 720;
        const y = curves[c](x);
        if (Math.abs(y) > 4) continue;
        const expected = 440 * 2 ** (y / 4);
        assert.ok(Math.abs(value - expected) <= expected * 1e-5, `curve ${c} at ${x}°: ${value} Hz, not ${expected}`);
        // The WAV sounds the same pitch there, where no zero's tick is mixed in.
        if (x % 15 === 0 && Math.abs(y) > 0.2 && Math.abs(x) < 710) {
          const at = Math.round((4.5 * c + (x + 720) / 360) * 44100);
          const heard = frequencyBetween(samples, at - 441, at + 441);
          assert.ok(Math.abs(heard - value) <= value * 0.005, `the WAV at ${x}°: ${heard} Hz, the page ${value} Hz`);
          checked++;
        }
      }
      assert.ok(ramps.length >= 2 * 1400, `${ramps.length} ramps`);
      assert.ok(checked > 100, `${checked} checked against the WAV`);
      assert.deepEqual(said, []);
    });
  });

  test("is silent with ?mute, and refuses nothing without a curve: the button is disabled", async () => {
    await withLoggedPage(browser, async (page, context) => {
      await recordFrequencies(context);
      await runScript(page, site.url, "{F5}");
      assert.equal(await page.locator("#listen").isDisabled(), true);
      await runScript(page, site.url, sine);
      await page.locator("#listen").click();
      assert.deepEqual(await page.evaluate(() => window.frequencyLog), []);
    });
  });
});

// An accessibility engine's rules over the whole page: names, roles, contrast, focus.
const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
async function violations(page) {
  await page.addScriptTag({ path: axeScript });
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

describe("the Explore panel for every user", () => {
  for (const [name, options] of [
    ["a desktop", { viewport: { width: 1280, height: 800 } }],
    ["a phone", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ]) {
    test(`no accessibility rule is broken on ${name}, before a function, with two and while tracing`, async () => {
      await withLoggedPage(
        browser,
        async (page) => {
          await runScript(page, site.url, "{F5}");
          assert.deepEqual(await violations(page), []);
          await typeKeys(page, `${linked}{F4}{Right}{Enter}`);
          await page.keyboard.press("Alt+t");
          assert.deepEqual(await violations(page), []);
          // Nothing of the panel widens the page.
          assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
        },
        options,
      );
    });
  }
});
