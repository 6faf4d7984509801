// The page's two builds side by side with the native program and a bare page, in rounds, so that
// a change in the machine's speed meets all of them alike. Each round, in turn: the native
// headless program, timed inside its process from the replot's key taken to its next wait
// (tools/key_times.cpp; cold: a fresh process's first replot; warm: each of the further replots of
// one process); then for each build a fresh page (service
// workers blocked): its first complete frame, the first replot of the linked pair at density 10
// (cold) and WARM replots after it (F2 Enter, each from its keydown to the program waiting for a
// key again), every picture checked against the native screen; then each build's floor page's first
// frame. Min and median of every figure, and the ratios of the medians and of the least. With a CPU
// throttling rate above 1, the pages run that much slower (Chromium's Emulation.setCPUThrottlingRate)
// and each ratio to the native program is to RATE times its time. With BEFORE_SITE, an earlier
// site with both builds is measured in each round too, each against its build's floor.
// Usage: node measure-builds.mjs ROUNDS RATE FLOOR_JSPI FLOOR_ASYNCIFY [BEFORE_SITE]
//   (scripts/measure-page-builds)
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { browserFlags, chromiumPath, servedSite, withoutJspi } from "../tests/browser.mjs";
import { serve } from "./serve.mjs";
import {
  canvasRgb,
  firstFrameProbe,
  nativeBinary,
  pixelDifference,
  pressKey,
  runNative,
  untilFirstFrame,
  untilWaiting,
} from "../tests/grapher_page.mjs";
import { parseKeyScript } from "../tests/key_script.mjs";

const rounds = Number(process.argv[2] || 9);
const rate = Number(process.argv[3] || 1);
const floorFolders = {
  jspi: process.argv[4],
  asyncify: process.argv[5],
  "before-jspi": process.argv[4],
  "before-asyncify": process.argv[5],
};
const beforeFolder = process.argv[6];
const warmReplots = 5;
const nativeRepeats = 20;

const setUp =
  "{F1}sin{Enter}2{Enter}360{Enter}30,0.5{Enter}3{Enter}{F1}y{Enter}cos{Enter}1{Enter}180{Enter}0,0{Enter}" +
  "{F3}{Right}{Enter}{F4}{Right}{Enter}";
const replot = "{F2}" + "{Right}".repeat(18) + "{Enter}"; // density 1 to 10
const again = "{F2}{Enter}"; // F2 replots even when the density stays 10

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const ms = (x) => x.toFixed(2);

// The ms from each key a wait took to the next wait, in a fresh headless process.
const keyTimes = join(nativeBinary, "..", "pelmorvian_key_times");
function nativeKeyTimes(script) {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-measure-"));
  try {
    const file = join(work, "replot.keys");
    writeFileSync(file, script);
    const run = spawnSync(keyTimes, [file], { encoding: "utf8" });
    if (run.error) throw run.error;
    if (run.status !== 0) throw new Error(`${keyTimes} exited with ${run.status}: ${run.stderr}`);
    return run.stdout
      .split("\n")
      .filter(Boolean)
      .map((us) => Number(us) / 1000);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Stamps, in the page, the next replot's keydown and the program's wait for a key after it.
async function timeKey(tab, key) {
  await tab.evaluate(() => {
    const m = (window.replot = {});
    const state = Module.grapherState;
    let waiting = state.waiting;
    m.done = new Promise((resolve) => {
      Object.defineProperty(state, "waiting", {
        configurable: true,
        enumerable: true,
        get: () => waiting,
        set: (v) => {
          waiting = v;
          if (v && m.key !== undefined && m.wait === undefined) {
            m.wait = performance.now();
            resolve();
          }
        },
      });
    });
    window.addEventListener("keydown", () => (m.key ??= performance.now()), { capture: true, once: true });
  });
  await pressKey(tab, key);
  // Resolves in the page: nothing of Playwright's polls meanwhile.
  await tab.evaluate(() => window.replot.done);
  return tab.evaluate(() => window.replot.wait - window.replot.key);
}

const blank = () => ({ frame: [], cold: [], warm: [], floor: [] });
const builds = beforeFolder ? ["jspi", "asyncify", "before-jspi", "before-asyncify"] : ["jspi", "asyncify"];
const isBefore = (build) => build.startsWith("before-");
const figures = Object.fromEntries(builds.map((b) => [b, blank()]));
const native = { cold: [], warm: [] };
const expected = runNative(setUp + replot).rgb;
const steps = parseKeyScript(setUp + replot);
const warmSteps = parseKeyScript(again);

const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: browserFlags });
const site = await servedSite();
const beforeSite = beforeFolder && (await serve(beforeFolder, 0));
const floors = Object.fromEntries(await Promise.all(builds.map(async (b) => [b, await serve(floorFolders[b], 0)])));
const pageUrl = (build) => `${isBefore(build) ? beforeSite.url : site.url}?test&mute&plotRate=0`;

async function freshPage(build) {
  const context = await browser.newContext({ serviceWorkers: "block" });
  if (!build.endsWith("jspi")) await context.addInitScript(withoutJspi);
  await context.addInitScript(firstFrameProbe);
  const tab = await context.newPage();
  if (rate > 1) await (await context.newCDPSession(tab)).send("Emulation.setCPUThrottlingRate", { rate });
  return { context, tab };
}
async function firstFrame(tab, url) {
  await untilFirstFrame(tab, url);
  return tab.evaluate(() => window.firstFrame);
}

try {
  for (let i = 0; i < 3; i++) nativeKeyTimes(setUp + replot); // page cache and CPU clock settle
  for (let round = 0; round < rounds; round++) {
    for (let i = 0; i < 3; i++) {
      const times = nativeKeyTimes(setUp + replot + again.repeat(nativeRepeats));
      native.cold.push(times[steps.length - 1]);
      const warm = [];
      for (let r = 0; r < nativeRepeats; r++) warm.push(times[steps.length + 2 * r + 1]);
      native.warm.push(median(warm));
    }
    for (const build of builds) {
      const { context, tab } = await freshPage(build);
      figures[build].frame.push(await firstFrame(tab, pageUrl(build)));
      const loaded = await tab.evaluate(() => window.grapherBuild);
      const wanted = { jspi: "pelmorvian-grapher", asyncify: "pelmorvian-grapher-asyncify" };
      if (loaded !== wanted[build.replace("before-", "")]) throw new Error(`the ${build} page loaded ${loaded}`);
      for (let i = 0; i < steps.length - 1; i++) {
        await untilWaiting(tab, i, 60000);
        await pressKey(tab, steps[i].key);
      }
      await untilWaiting(tab, steps.length - 1, 60000);
      figures[build].cold.push(await timeKey(tab, steps[steps.length - 1].key));
      const warm = [];
      for (let r = 0; r < warmReplots; r++) {
        await untilWaiting(tab, steps.length + 2 * r, 60000);
        await pressKey(tab, warmSteps[0].key);
        await untilWaiting(tab, steps.length + 2 * r + 1, 60000);
        warm.push(await timeKey(tab, warmSteps[1].key));
      }
      figures[build].warm.push(median(warm));
      await untilWaiting(tab, steps.length + 2 * warmReplots, 60000);
      const difference = pixelDifference(await canvasRgb(tab), expected);
      if (difference.count)
        throw new Error(`${build}, round ${round + 1}: ${difference.count} pixels differ from the native screen`);
      await context.close();
    }
    for (const build of builds) {
      const { context, tab } = await freshPage(build);
      figures[build].floor.push(await firstFrame(tab, floors[build].url));
      await context.close();
    }
  }
} finally {
  await browser.close();
  await site.close();
  await beforeSite?.close();
  for (const f of Object.values(floors)) await f.close();
}

const stats = (xs) => `median ${ms(median(xs))} ms, min ${ms(sorted(xs)[0])} ms`;
console.log(`${rounds} rounds${rate > 1 ? `, pages at ${rate}x CPU throttling` : ""}`);
console.log(
  `native headless, timed in the process: cold replot ${stats(native.cold)} (a fresh process's first, ` +
    `${native.cold.length} processes), warm replot ${stats(native.warm)} (each process's median of ` +
    `${nativeRepeats} further replots)`,
);
const least = (xs) => sorted(xs)[0];
// Ratios of the medians, and of the least figures.
const ratio = (xs, ys, scale = 1) =>
  `${(median(xs) / (scale * median(ys))).toFixed(2)}x (min ${(least(xs) / (scale * least(ys))).toFixed(2)}x)`;
for (const build of builds) {
  const f = figures[build];
  console.log(
    `${build}: first complete frame ${stats(f.frame)}; floor page ${stats(f.floor)}; ${ratio(f.frame, f.floor)}`,
  );
  console.log(
    `${build}: cold replot ${stats(f.cold)}, ${ratio(f.cold, native.cold, rate)} native; ` +
      `warm replot ${stats(f.warm)}, ${ratio(f.warm, native.warm, rate)} native`,
  );
}
