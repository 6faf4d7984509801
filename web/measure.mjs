// Figures of the web page: the download's size after gzip, the time from navigation to the first
// complete frame (median of fresh loads) and script time while the grapher waits at the command bar.
// Usage: node measure.mjs [LOADS]   (scripts/measure-web runs it)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { launch, servedSite, siteFolder } from "./tests/browser.mjs";
import { pixelDifference, runNative, untilWaiting } from "./tests/grapher_page.mjs";

const loads = Number(process.argv[2] || 7);
const kb = (n) => (n / 1024).toFixed(1) + " KB";

let total = 0;
for (const name of ["pelmorvian-grapher.wasm", "pelmorvian-grapher.js"]) {
  const bytes = readFileSync(join(siteFolder, name));
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  total += gzipped;
  console.log(`${name}: ${kb(bytes.length)}, ${kb(gzipped)} after gzip -9`);
}
console.log(`together after gzip: ${kb(total)}`);

const [browser, site] = await Promise.all([launch(), servedSite()]);
try {
  // The first picture drawn into the canvas, and the first animation frame after it (the frame
  // that shows it), both in milliseconds since the navigation started.
  const probe = () => {
    const draw = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (window.firstDrawn === undefined) {
        window.firstDrawn = performance.now();
        window.firstPicture = args[0].data.slice();
        requestAnimationFrame(() => (window.firstFrame = performance.now()));
      }
      return draw.apply(this, args);
    };
  };
  const start = runNative("");
  const drawn = [];
  const frames = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(probe);
    await page.goto(`${site.url}?mute`);
    await page.waitForFunction(() => window.firstFrame !== undefined);
    const [d, f] = await page.evaluate(() => [window.firstDrawn, window.firstFrame]);
    const first = Buffer.from(
      await page.evaluate(() => Array.from(window.firstPicture.filter((_, j) => j % 4 !== 3))),
    );
    const difference = pixelDifference(first, start.rgb).count;
    if (difference) throw new Error(`load ${i + 1}: the first picture is not the start-up screen (${difference} pixels)`);
    drawn.push(d);
    frames.push(f);
    await context.close();
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(`first picture drawn: median ${median(drawn).toFixed(1)} ms of ${loads} fresh loads (${drawn.map((t) => t.toFixed(0)).join(", ")})`);
  console.log(`first complete frame: median ${median(frames).toFixed(1)} ms of ${loads} fresh loads (${frames.map((t) => t.toFixed(0)).join(", ")})`);

  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${site.url}?test&mute`);
  await untilWaiting(page, 0);
  const session = await context.newCDPSession(page);
  await session.send("Performance.enable");
  const metrics = async () =>
    Object.fromEntries((await session.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const before = await metrics();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const after = await metrics();
  const ms = (name) => ((after[name] - before[name]) * 1000).toFixed(2);
  console.log(`idle at the command bar for 3 s: script ${ms("ScriptDuration")} ms, all tasks ${ms("TaskDuration")} ms, ` +
    `layout ${ms("LayoutDuration")} ms, style ${ms("RecalcStyleDuration")} ms`);
  await context.close();
} finally {
  await browser.close();
  await site.close();
}
