// A slider dragged at 60 Hz in the page: how many of its steps show their curve before the next
// step comes, and how long after its step each shown curve comes, at 1x and at 4x CPU throttling.
// A step comes with each of the page's frames (60 a second in headless Chromium), as a pointer's
// moves do; a frame the page's work delays delays the step.
// A step is shown when the program, back at its command bar, holds that step's value; a step that
// comes while a replot runs waits, and a later one replaces it (coalesced, not shown).
// The drag moves the primary's amplitude up and down 0.1 a step, from pointerdown to pointerup,
// of docs/keys/sine-guides.keys (one sine at density 1) and of docs/keys/linked-pair.keys (a
// linked pair with connection and summation at density 4).
// Usage: node measure-drag.mjs [STEPS] [ROUNDS]   (scripts/measure-drag runs it)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, projectRoot, servedSite } from "../tests/browser.mjs";
import { canvasRgb, pixelDifference, runNative, runScript } from "../tests/grapher_page.mjs";

const steps = Number(process.argv[2] || 120);
const rounds = Number(process.argv[3] || 3);
const lessons = [
  ["one sine at density 1", "sine-guides.keys", ""],
  ["a linked pair with connection and summation at density 4", "linked-pair.keys", "{Left}{Enter}"],
].map(([name, file, chooser]) => ({
  name,
  chooser,
  keys: readFileSync(join(projectRoot, "docs", "keys", file), "utf8"),
}));
const sorted = (xs) => [...xs].sort((a, b) => a - b);
const quantile = (xs, q) => (xs.length ? sorted(xs)[Math.min(xs.length - 1, Math.floor(q * xs.length))] : NaN);

// In the page: the drag's steps, each stamped when it is dispatched, then the release.
async function drag(page, count) {
  return page.evaluate(async (n) => {
    const slider = document.querySelector('input[type="range"][aria-label="Primary amplitude"]');
    const values = Array.from({ length: n }, (_, i) => {
      const k = i % 60;
      return Number((1 + 0.1 * (k < 30 ? k + 1 : 59 - k)).toFixed(1));
    });
    const stamps = [];
    slider.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
    for (let i = 0; i < n; i++) {
      // A step a frame, as the browser hands a pointer's moves over with the display's frames.
      await new Promise((r) => requestAnimationFrame(r));
      slider.value = String(values[i]);
      stamps.push(performance.now());
      slider.dispatchEvent(new Event("input", { bubbles: true }));
    }
    document.dispatchEvent(new PointerEvent("pointerup", { bubbles: true }));
    return { values, stamps, final: values[n - 1] };
  }, count);
}

const [browser, site] = await Promise.all([launch(), servedSite()]);
try {
  for (const [rate, { name, chooser, keys: lesson }] of [1, 4].flatMap((r) => lessons.map((l) => [r, l]))) {
    const kept = [];
    const latencies = [];
    const releases = [];
    const frames = [];
    for (let round = 0; round < rounds; round++) {
      const page = await browser.newPage({ viewport: { width: 1000, height: 1200 } });
      await runScript(page, site.url, lesson, "mute");
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate });
      await page.evaluate(() => (window.Module.exploreLog.length = 0));
      const { values, stamps, final } = await drag(page, steps);
      await page.waitForFunction(
        (v) =>
          window.Module.exploreLog.some((e) => e.functions[0].amplitude === Math.fround(v)) &&
          window.Module.grapherState.waiting,
        final,
        { timeout: 120000 },
      );
      await new Promise((r) => setTimeout(r, 500 * rate));
      const shown = await page.evaluate(() => window.Module.exploreLog.map((e) => [e.at, e.functions[0].amplitude]));
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      // The last step is the release, typed at the program's own pace with its tones.
      let keptUp = 0;
      for (let i = 0; i + 1 < values.length; i++) {
        const next = stamps[i + 1];
        const at = shown.find(([t, a]) => t >= stamps[i] && a === Math.fround(values[i]));
        if (at && at[0] < next) {
          keptUp++;
          latencies.push(at[0] - stamps[i]);
        }
      }
      kept.push(keptUp);
      frames.push((stamps.at(-1) - stamps[0]) / (stamps.length - 1));
      const release = shown.filter(([t, a]) => t >= stamps.at(-1) && a === Math.fround(final)).at(-1);
      releases.push(release ? release[0] - stamps.at(-1) : NaN);
      // The end of the drag is the headless screen of the keys it typed last.
      const script = `${lesson}{F7}${chooser}2{Enter}${final}{Enter}`;
      const difference = pixelDifference(await canvasRgb(page), runNative(script).rgb);
      if (difference.count !== 0) throw new Error(`the drag's end differs from ${script} at ${difference.first}`);
      await page.close();
    }
    console.log(
      `${name}, CPU ${rate}x: steps shown before the next step ${kept.join(", ")} of ${steps - 1} (rounds), ` +
        `a step every ${frames.map((f) => f.toFixed(1)).join(", ")} ms; ` +
        `step to its curve median ${quantile(latencies, 0.5).toFixed(1)} ms, 90th percentile ` +
        `${quantile(latencies, 0.9).toFixed(1)} ms, slowest ${sorted(latencies).at(-1)?.toFixed(1)} ms; ` +
        `the release's paced replot ${releases.map((r) => r.toFixed(0)).join(", ")} ms`,
    );
  }
} finally {
  await browser.close();
  await site.close();
}
