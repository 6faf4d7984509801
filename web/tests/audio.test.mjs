// Listen's and Trace's sound as a user hears it: the speed and the volume from their keys and
// controls, remembered; the sine above the axis and the hollow wave below it; a fade at every edge.
// What the page schedules is rendered by an OfflineAudioContext standing in for its own, and
// measured as the headless --sonify's WAV is.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { withBrowserAndSite } from "./browser.mjs";
import { nativeOutput, pressKey, runScript, untilWaiting, withLoggedPage } from "./grapher_page.mjs";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));

const rate = 44100;
const sine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}";
// sec x, then a linked -cos x: off the screen about each pole of the first, below the axis at the
// second's ends, and no zero at any edge.
const secantAndCosine =
  "{F1}sec{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}{F1}y{Enter}cos{Enter}-1{Enter}360{Enter}0,0{Enter}";

const keysTaken = (page) => page.evaluate(() => window.Module.grapherState.keysTaken);
const said = (page) => page.locator("#said").textContent();
const stored = (page) =>
  page.evaluate(() => [
    localStorage.getItem("pelmorvian-grapher-listen-seconds"),
    localStorage.getItem("pelmorvian-grapher-listen-volume"),
  ]);

// What the page sounds after `act`, rendered: an OfflineAudioContext of `seconds` stands in for
// the page's own context. Mono, so nothing is panned. At each of `pauses`, [time, act], the
// rendering stops at that time of the context while `act` runs.
async function renderAfter(page, seconds, act, pauses = []) {
  await page.evaluate(
    ([length, times]) => {
      const ctx = new OfflineAudioContext(1, length, 44100);
      const resume = ctx.resume.bind(ctx);
      ctx.resume = () => Promise.resolve(); // it runs while rendered
      window.offline = { ctx, resume, pausedAt: null };
      for (const time of times) ctx.suspend(time).then(() => (window.offline.pausedAt = time));
      window.Module.grapherAudio = ctx;
    },
    [Math.round(seconds * rate), pauses.map(([time]) => time)],
  );
  await act();
  // Not awaited here: the rendering waits for the pauses.
  await page.evaluate(() => {
    window.offline.rendered = window.offline.ctx.startRendering();
  });
  for (const [time, during] of pauses) {
    await page.waitForFunction((t) => window.offline.pausedAt === t, time);
    await during();
    await page.evaluate(() => window.offline.resume());
  }
  const base64 = await page.evaluate(async () => {
    const bytes = new Uint8Array((await window.offline.rendered).getChannelData(0).buffer);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  const bytes = Buffer.from(base64, "base64");
  return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
}

// The native --sonify of a script (4 s a sweep), as numbers of full scale 1.
function nativeSonify(script) {
  const bytes = nativeOutput(script, "--sonify");
  const samples = new Int16Array(bytes.buffer.slice(bytes.byteOffset + 44, bytes.byteOffset + bytes.length));
  return Float32Array.from(samples, (v) => v / 32767);
}

// Stretches of a millisecond or more of zeros, as [from, to) in samples.
function silences(s) {
  const found = [];
  for (let i = 0; i < s.length;) {
    let end = i;
    while (end < s.length && s[end] === 0) end++;
    if (end - i >= 44) found.push([i, end]);
    i = Math.max(end, i + 1);
  }
  return found;
}

function frequencyBetween(s, from, to) {
  const crossings = [];
  for (let i = from + 1; i < to; i++) {
    if (s[i - 1] < 0 && s[i] >= 0) crossings.push(i - 1 + -s[i - 1] / (s[i] - s[i - 1]));
  }
  return (crossings.length - 1) / ((crossings.at(-1) - crossings[0]) / rate);
}

// The RMS of a tone's steps over what a sine of its pitch and RMS steps by: 1 for a sine, more for
// a wave with higher harmonics.
function roughnessBetween(s, from, to) {
  const hertz = frequencyBetween(s, from, to);
  let power = 0;
  let stepPower = 0;
  for (let i = from; i < to; i++) {
    power += s[i] * s[i];
    if (i > from) stepPower += (s[i] - s[i - 1]) ** 2;
  }
  return (
    Math.sqrt(stepPower / (to - from - 1)) / (Math.sqrt(power / (to - from)) * 2 * Math.sin((Math.PI * hertz) / rate))
  );
}

const peakOf = (s, from = 0, to = s.length) => s.subarray(from, to).reduce((m, v) => Math.max(m, Math.abs(v)), 0);

// The largest step between two samples within a millisecond of `edge`.
function largestStepNear(s, edge) {
  let largest = 0;
  for (let i = Math.max(1, edge - 44); i < Math.min(s.length, edge + 44); i++) {
    largest = Math.max(largest, Math.abs(s[i] - s[i - 1]));
  }
  return largest;
}

// The keys that choose a speed from the 4 s a page starts with.
const speedKeys = { 2: ["]"], 4: [], 8: ["["] };

// Trace on, the keys, Trace off: the way a user sets the sound before listening.
async function chooseWhileTracing(page, keys) {
  await page.keyboard.press("Alt+t");
  for (const key of keys) await pressKey(page, key);
  await page.keyboard.press("Escape");
}

describe("Listen's speed and volume", () => {
  test("change by [ ] { } while Trace or Listen is on, by their controls, and are remembered", async () => {
    await withLoggedPage(browser, async (page, context, logged) => {
      await runScript(page, site.url, sine, "plotRate=0");
      const select = page.getByRole("combobox", { name: "Sweep", exact: true });
      const slider = page.getByRole("slider", { name: "Volume", exact: true });
      assert.equal(await select.inputValue(), "4");
      assert.equal(await slider.inputValue(), "50");
      // With neither on, the keys are the program's.
      let taken = await keysTaken(page);
      await pressKey(page, "]");
      await untilWaiting(page, taken + 1);
      assert.equal(await select.inputValue(), "4");
      // While tracing they are the page's: a step each, the ends kept, each said.
      taken = await keysTaken(page);
      await page.keyboard.press("Alt+t");
      const steps = [
        ["[", "8", "50", "Sweep 8 seconds"],
        ["[", "8", "50", "Sweep 8 seconds"],
        ["]", "4", "50", "Sweep 4 seconds"],
        ["]", "2", "50", "Sweep 2 seconds"],
        ["]", "2", "50", "Sweep 2 seconds"],
        ["{", "2", "40", "Volume 40 %"],
        ["}", "2", "50", "Volume 50 %"],
        ["}", "2", "60", "Volume 60 %"],
      ];
      for (const [key, seconds, volume, words] of steps) {
        const before = await page.locator("#said p").count();
        await pressKey(page, key);
        assert.deepEqual([await select.inputValue(), await slider.inputValue()], [seconds, volume], key);
        assert.equal(await page.locator("#said p").last().textContent(), words);
        assert.ok((await page.locator("#said p").count()) > before || before === 12);
      }
      assert.equal(await slider.getAttribute("aria-valuetext"), "60 %");
      await page.keyboard.press("Escape");
      // While listening too; Listen goes on at the new speed.
      await page.keyboard.press("Alt+l");
      assert.equal(await page.locator("#listen").getAttribute("aria-pressed"), "true");
      await pressKey(page, "[");
      await pressKey(page, "}");
      assert.deepEqual([await select.inputValue(), await slider.inputValue()], ["4", "70"]);
      assert.equal(await page.locator("#listen").getAttribute("aria-pressed"), "true");
      await page.keyboard.press("Alt+l");
      assert.equal(await keysTaken(page), taken);
      // The controls from the keyboard: the slider's arrows, the list's.
      await slider.focus();
      await page.keyboard.press("ArrowLeft");
      assert.equal(await slider.inputValue(), "60");
      await select.focus();
      await page.keyboard.press("ArrowDown");
      assert.equal(await select.inputValue(), "8");
      assert.equal(await keysTaken(page), taken);
      assert.deepEqual(await stored(page), ["8", "60"]);
      // Another visit finds them as they were left.
      const again = await context.newPage();
      await runScript(again, site.url, sine, "plotRate=0");
      await again.waitForFunction(() => document.getElementById("listen-volume").value === "60");
      assert.equal(await again.getByRole("combobox", { name: "Sweep", exact: true }).inputValue(), "8");
      assert.deepEqual(logged, []);
    });
  });

  test("scales what Listen and Trace sound; at 0 they are silent", async () => {
    await withLoggedPage(browser, async (page, context, logged) => {
      await runScript(page, site.url, sine, "plotRate=0");
      await page.keyboard.press("Alt+t");
      const peaks = [];
      await page.keyboard.press("PageUp");
      // 50 %, then 100 %, then 0 %; each time the tone of a step about 90°, y = 2.
      const rounds = [
        [[], "Shift+ArrowRight"],
        [["}", "}", "}", "}", "}"], "Shift+ArrowLeft"],
        [Array(10).fill("{"), "Shift+ArrowRight"],
      ];
      for (const [keys, move] of rounds) {
        for (const key of keys) await pressKey(page, key);
        const trace = await renderAfter(page, 0.3, () => page.keyboard.press(move));
        const listen = await renderAfter(page, 4.2, async () => {
          await page.keyboard.press("Escape");
          await page.keyboard.press("Alt+l");
        });
        await page.keyboard.press("Alt+l");
        await page.keyboard.press("Alt+t");
        peaks.push([peakOf(trace), peakOf(listen)]);
      }
      const [half, full, none] = peaks;
      assert.ok(half[0] > 0.05 && half[1] > 0.05, `${half}`);
      for (const i of [0, 1]) assert.ok(Math.abs(full[i] / half[i] - 2) < 0.02, `${full[i]} / ${half[i]}`);
      assert.deepEqual(none, [0, 0]);
      assert.deepEqual(logged, []);
    });
  });
});

describe("Listen as --sonify writes it", { concurrency: 3 }, () => {
  for (const seconds of [2, 4, 8]) {
    test(`sweeps in ${seconds} s, faded at every edge, a sine above the axis and a hollower wave below`, async () => {
      await withLoggedPage(browser, async (page, context, logged) => {
        await runScript(page, site.url, secantAndCosine, "plotRate=0");
        await chooseWhileTracing(page, speedKeys[seconds]);
        const s = await renderAfter(page, 2 * seconds + 1, () => page.keyboard.press("Alt+l"));
        // Two sweeps from 50 ms on with half a second between; off the screen about each pole of
        // sec x, at -630, -450, ..., 630.
        const start = 0.05 * rate;
        const perDegree = (seconds * rate) / 1440;
        const quiet = silences(s);
        const expected = [[0, start]];
        for (let pole = -630; pole <= 630; pole += 180) expected.push([start + (pole + 720) * perDegree]);
        expected.push([start + (seconds + 0.25) * rate]);
        expected.push([start + (2 * seconds + 0.5) * rate, s.length]);
        assert.equal(quiet.length, expected.length, JSON.stringify(quiet));
        quiet.forEach(([from, to], k) => {
          const [a, b] = expected[k];
          if (b === undefined) {
            assert.ok(Math.abs((from + to) / 2 - a) < 3 * perDegree, `silence ${k}: ${from}..${to}, about ${a}`);
          } else {
            // The sound starts and ends within a millisecond of when it should.
            assert.ok(Math.abs((k === 0 ? to : from) - (k === 0 ? b : a)) < 44, `silence ${k}: ${from}..${to}`);
          }
        });
        // Within a millisecond of every edge, steps under 4 % of the tone's peak (sec x's, which has
        // no tick): the fade is under a tenth of it there. A tone cut off steps by up to its peak.
        const peak = peakOf(s, start, start + seconds * rate);
        assert.ok(peak > 0.1, `peak ${peak}`);
        for (const [from, to] of quiet) {
          for (const edge of [from, to]) {
            const largest = largestStepNear(s, edge);
            assert.ok(largest < 0.04 * peak, `at ${edge}: a step of ${largest / peak} of the peak`);
          }
        }
        // The timbre by the sign of y, in the page as in the WAV: 20 ms about the moment each sweep
        // reaches x, where y is well off zero and on the screen.
        const wav = seconds === 4 ? nativeSonify(secantAndCosine) : null;
        const curves = [(x) => 1 / Math.cos((x * Math.PI) / 180), (x) => -Math.cos((x * Math.PI) / 180)];
        const counted = { above: 0, below: 0 };
        curves.forEach((y, c) => {
          for (let x = -705; x <= 705; x += 15) {
            const v = y(x);
            if (Math.abs(v) < 0.5 || Math.abs(v) > 3.5 || x % 90 === 0) continue;
            const moment = (c * (seconds + 0.5) + ((x + 720) / 1440) * seconds) * rate;
            const sounds = [[s, Math.round(start + moment)]];
            if (wav) sounds.push([wav, Math.round(moment)]);
            for (const [samples, at] of sounds) {
              const rough = roughnessBetween(samples, at - 441, at + 441);
              const where = `${samples === wav ? "the WAV" : "the page"}, curve ${c} at ${x}°: ${rough}`;
              if (v > 0) assert.ok(rough < 1.05, where);
              else assert.ok(rough > 1.25, where);
            }
            counted[v > 0 ? "above" : "below"]++;
          }
        });
        assert.ok(counted.above > 20 && counted.below > 20, JSON.stringify(counted));
        assert.deepEqual(logged, []);
      });
    });
  }

  // A second into the sweep of 2 cos x (at -360°, y = 2; no zero at an edge to tick): Alt+L stops
  // it, ] goes on at 2 s from the curve's start.
  for (const [key, resumes] of [
    ["Alt+l", false],
    ["]", true],
  ]) {
    test(`fades out when ${key} ${resumes ? "changes the speed" : "stops it"} part way`, async () => {
      await withLoggedPage(browser, async (page, context, logged) => {
        await runScript(page, site.url, "{F1}cos{Enter}2{Enter}360{Enter}0,0{Enter}3{Enter}", "plotRate=0");
        const s = await renderAfter(page, 3.5, () => page.keyboard.press("Alt+l"), [[1, () => pressKey(page, key)]]);
        const quiet = silences(s);
        const stop = rate; // the rendering's pause falls on a block of 128 samples: within 3 ms
        assert.ok(Math.abs(quiet[1][0] - stop) < 0.003 * rate + 220, JSON.stringify(quiet));
        const peak = peakOf(s, 0.05 * rate, stop);
        assert.ok(largestStepNear(s, quiet[1][0]) < 0.04 * peak, `${largestStepNear(s, quiet[1][0]) / peak}`);
        if (resumes) {
          // Again from -720°, 50 ms after the key, for 2 s.
          assert.equal(quiet.length, 3, JSON.stringify(quiet));
          const again = quiet[1][1];
          assert.ok(Math.abs(quiet[2][0] - again - 2 * rate) < 44, JSON.stringify(quiet));
          assert.ok(largestStepNear(s, again) < 0.04 * peak);
          assert.equal(await page.locator("#listen").getAttribute("aria-pressed"), "true");
        } else {
          assert.equal(quiet.length, 2, JSON.stringify(quiet));
          assert.equal(quiet[1][1], s.length);
          assert.equal(await page.locator("#listen").getAttribute("aria-pressed"), "false");
        }
        assert.deepEqual(logged, []);
      });
    });
  }

  test("ticks at a zero at 720° within the sweep, as at -720°", async () => {
    await withLoggedPage(browser, async (page, context, logged) => {
      await runScript(page, site.url, "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}1{Enter}", "plotRate=0");
      await chooseWhileTracing(page, speedKeys[2]);
      const s = await renderAfter(page, 2.2, () => page.keyboard.press("Alt+l"));
      const start = 0.05 * rate;
      // The 2 kHz amplitude of 5 ms, under a Hann window.
      const tickIn = (from) => {
        let re = 0;
        let im = 0;
        let weights = 0;
        for (let i = 0; i < 220; i++) {
          const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / 220);
          re += w * s[from + i] * Math.cos((2 * Math.PI * 2000 * i) / rate);
          im -= w * s[from + i] * Math.sin((2 * Math.PI * 2000 * i) / rate);
          weights += w;
        }
        return (2 * Math.hypot(re, im)) / weights;
      };
      const first = tickIn(start);
      const last = tickIn(start + 2 * rate - 220);
      const maximum = tickIn(start + Math.round((810 / 1440) * 2 * rate));
      assert.ok(first > 0.05 && last > 0.05, `${first}, ${last}`);
      assert.ok(Math.abs(last / first - 1) < 0.2, `${first}, ${last}`);
      assert.ok(maximum < first / 10, `${maximum}`);
      // Nothing after the sweep's end.
      assert.equal(peakOf(s, start + 2 * rate), 0);
      assert.deepEqual(logged, []);
    });
  });
});

describe("Trace's tone", () => {
  test("lasts a fortieth of a sweep and is the hollow wave below the axis", async () => {
    await withLoggedPage(browser, async (page, context, logged) => {
      await runScript(page, site.url, sine, "plotRate=0");
      await page.keyboard.press("Alt+t");
      // From 0°, each case's keys, its moves, then the move whose tone is heard.
      const cases = [
        { keys: [], moves: [], move: "PageUp", seconds: 4, above: true }, // to 90°, y = 2
        { keys: ["]"], moves: ["PageDown"], move: "PageDown", seconds: 2, above: false }, // to -90°, y = -2
        { keys: ["[", "["], moves: ["Home"], move: "PageUp", seconds: 8, above: true }, // to -630°, y = 2
        { keys: [], moves: ["PageUp"], move: "PageUp", seconds: 8, above: false }, // to -450°, y = -2
      ];
      for (const c of cases) {
        for (const key of c.keys) await pressKey(page, key);
        for (const key of c.moves) await page.keyboard.press(key);
        const s = await renderAfter(page, 0.3, () => page.keyboard.press(c.move));
        const line = await page.locator("#trace-readout").textContent();
        const first = s.findIndex((v) => v !== 0);
        const last = s.findLastIndex((v) => v !== 0);
        assert.ok(first >= 0, line);
        assert.ok(Math.abs((last - first) / rate - c.seconds / 40) < 0.001, `${line}: ${(last - first) / rate} s`);
        const middle = Math.round((first + last) / 2);
        const rough = roughnessBetween(s, middle - 441, middle + 441);
        assert.ok(c.above ? rough < 1.05 : rough > 1.25, `${line}: ${rough}`);
      }
      assert.ok((await said(page)).includes("Primary at x = -450°: y = -2, minimum"));
      assert.deepEqual(logged, []);
    });
  });
});
