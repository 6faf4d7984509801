// The replot of a linked pair at density 10, in the page and in the native headless program,
// measured in turns so that a change in the machine's speed meets both alike.
// Page: from the keydown of the replot's last key to the program waiting for a key again, both
// stamped in the page, one fresh page a run. Native, before each page: the wall time of the whole
// headless run with the replot keys less that without them, runs alternating (a fresh process's
// replot); and the replot repeated in one process (warm caches, no start-up noise).
// Usage: node measure-replot.mjs [PAGE_RUNS] [NATIVE_RUNS]   (scripts/measure-page-replot runs it)
import { spawnSync } from "node:child_process";
import { launch, servedSite } from "./tests/browser.mjs";
import { canvasRgb, nativeBinary, pixelDifference, pressKey, runNative, untilWaiting } from "./tests/grapher_page.mjs";
import { parseKeyScript } from "./tests/key_script.mjs";

const pageRuns = Number(process.argv[2] || 9);
const nativeRuns = Number(process.argv[3] || 31);
const repeats = 20;

const setUp =
  "{F1}sin{Enter}2{Enter}360{Enter}30,0.5{Enter}3{Enter}{F1}y{Enter}cos{Enter}1{Enter}180{Enter}0,0{Enter}" +
  "{F3}{Right}{Enter}{F4}{Right}{Enter}";
// Density starts at 1 and each Right adds 0.5.
const replot = "{F2}" + "{Right}".repeat(18) + "{Enter}";
const again = "{F2}{Enter}".repeat(repeats); // F2 replots even when the density stays 10

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const ms = (x) => x.toFixed(2);
const range = (xs) => `${ms(sorted(xs)[0])} to ${ms(sorted(xs)[xs.length - 1])}`;

function nativeWall(script) {
  const start = process.hrtime.bigint();
  const run = spawnSync(nativeBinary, ["--headless", "--keys", script], { stdio: "ignore" });
  const end = process.hrtime.bigint();
  if (run.error) throw run.error;
  if (run.status !== 0) throw new Error(`${nativeBinary} exited with ${run.status}`);
  return Number(end - start) / 1e6;
}

for (let i = 0; i < 3; i++) nativeWall(setUp + replot); // page cache and CPU clock settle
const nativeTimes = { bare: [], withReplot: [], repeated: [] };
const nativePerTurn = Math.max(1, Math.round(nativeRuns / pageRuns));
// NATIVE_RUNS runs of each script in all, shared out among the turns before the pages; within a
// turn the scripts take turns too.
function nativeTurn() {
  for (let i = 0; i < nativePerTurn; i++) {
    nativeTimes.bare.push(nativeWall(setUp));
    nativeTimes.withReplot.push(nativeWall(setUp + replot));
    nativeTimes.repeated.push(nativeWall(setUp + replot + again));
  }
}

const expected = runNative(setUp + replot).rgb;
const steps = parseKeyScript(setUp + replot);
const [browser, site] = await Promise.all([launch(), servedSite()]);
const page = { wait: [], frame: [], task: [], presents: [] };
try {
  for (let run = 0; run < pageRuns; run++) {
    nativeTurn();
    const context = await browser.newContext({ serviceWorkers: "block" });
    const tab = await context.newPage();
    await tab.goto(`${site.url}?test&mute&plotRate=0`);
    for (let i = 0; i < steps.length - 1; i++) {
      await untilWaiting(tab, i, 20000);
      await pressKey(tab, steps[i].key);
    }
    await untilWaiting(tab, steps.length - 1, 20000);
    // Stamps: the keydown, before the program's own handler; the wait, as the program reports it;
    // the animation frame after the wait, which shows the last picture.
    await tab.evaluate(() => {
      const m = window.replot = { presents: 0 };
      const state = Module.grapherState;
      let waiting = state.waiting;
      m.done = new Promise((resolve) => {
        Object.defineProperty(state, "waiting", {
          enumerable: true,
          get: () => waiting,
          set: (v) => {
            waiting = v;
            if (v && m.key !== undefined && m.wait === undefined) {
              m.wait = performance.now();
              requestAnimationFrame(() => {
                m.frame = performance.now();
                resolve();
              });
            }
          },
        });
      });
      window.addEventListener("keydown", () => (m.key ??= performance.now()), { capture: true });
      const draw = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        if (m.key !== undefined && m.wait === undefined) m.presents++;
        return draw.apply(this, args);
      };
    });
    const session = await context.newCDPSession(tab);
    await session.send("Performance.enable");
    const metrics = async () =>
      Object.fromEntries((await session.send("Performance.getMetrics")).metrics.map((x) => [x.name, x.value]));
    const before = await metrics();
    await pressKey(tab, steps[steps.length - 1].key);
    // Resolves in the page when the frame is shown: nothing of Playwright's polls meanwhile.
    await tab.evaluate(() => window.replot.done);
    const after = await metrics();
    const m = await tab.evaluate(() => ({ ...window.replot }));
    const state = await untilWaiting(tab, steps.length, 1000);
    if (state.ended) throw new Error(`run ${run + 1}: the program ended`);
    const difference = pixelDifference(await canvasRgb(tab), expected);
    if (difference.count) throw new Error(`run ${run + 1}: ${difference.count} pixels differ from the native screen, first ${difference.first}`);
    page.wait.push(m.wait - m.key);
    page.frame.push(m.frame - m.key);
    page.presents.push(m.presents);
    // Also the tasks of the key's delivery and of the reads themselves, a small part.
    page.task.push((after.TaskDuration - before.TaskDuration) * 1000);
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}

const withReplot = median(nativeTimes.withReplot);
const bare = median(nativeTimes.bare);
const native = withReplot - bare;
const nativeRepeated = (median(nativeTimes.repeated) - withReplot) / repeats;
const p = median(page.wait);
console.log(`page (?test&mute&plotRate=0), keydown of the replot's Enter to the wait for a key: median ${ms(p)} ms, ` +
  `${range(page.wait)} of ${pageRuns} fresh pages (${page.wait.map(ms).join(", ")})`);
console.log(`page, to the animation frame after the wait: median ${ms(median(page.frame))} ms, ${range(page.frame)}; ` +
  `pictures drawn during the replot: ${page.presents.join(", ")}`);
console.log(`page, main thread busy in tasks from the key to that frame (Chromium's TaskDuration): ` +
  `median ${ms(median(page.task))} ms`);
console.log(`native headless, the replot alone (median with it ${ms(withReplot)} ms less median without ${ms(bare)} ms, ` +
  `${nativeTimes.bare.length} runs each in ${pageRuns} turns between the pages): ${ms(native)} ms`);
console.log(`native headless, each of ${repeats} further replots in the same process: ${ms(nativeRepeated)} ms`);
// A process's start varies by more than a replot takes, so the repeated replot is the steadier figure.
console.log(`page / native replot repeated in one process: ${(p / nativeRepeated).toFixed(2)} ` +
  `(against the fresh process's: ${(p / native).toFixed(2)})`);
