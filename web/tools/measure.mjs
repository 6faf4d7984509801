// Figures of the web page: the download's size after gzip, the time from navigation to the first
// complete frame (median of fresh loads, without and with the service worker), what the page loads
// before it after gzip, and script time while the grapher waits at the command bar, for the build the
// tests' browser loads (PELMORVIAN_PAGE_BUILD: jspi, or asyncify).
// Usage: node measure.mjs [LOADS]   (scripts/measure-web)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { launch, pageBuild, servedSite, siteFolder } from "../tests/browser.mjs";
import { firstFrameProbe, pixelDifference, runNative, untilFirstFrame, untilWaiting } from "../tests/grapher_page.mjs";

const loads = Number(process.argv[2] || 7);
const kb = (n) => (n / 1024).toFixed(1) + " KB";

for (const build of ["pelmorvian-grapher", "pelmorvian-grapher-asyncify"]) {
  let total = 0;
  for (const name of [`${build}.wasm`, `${build}.js`]) {
    const bytes = readFileSync(join(siteFolder, name));
    const gzipped = gzipSync(bytes, { level: 9 }).length;
    total += gzipped;
    console.log(`${name}: ${kb(bytes.length)}, ${kb(gzipped)} after gzip -9`);
  }
  console.log(`${build} together after gzip: ${kb(total)}`);
}
console.log(`the page as the ${pageBuild} build:`);

const [browser, site] = await Promise.all([launch(), servedSite()]);
try {
  const start = runNative("");
  const grapher = { url: `${site.url}?mute`, picture: start.rgb, name: "the start-up screen" };
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  // One load in a page of `context`: the first picture is checked, and the files that came before
  // the first frame are returned with the two times.
  async function load(context, i) {
    const target = grapher;
    const page = await context.newPage();
    await page.addInitScript(firstFrameProbe);
    const response = await untilFirstFrame(page, target.url);
    const [d, f, files] = await page.evaluate(() => [
      window.firstDrawn,
      window.firstFrame,
      performance
        .getEntriesByType("resource")
        .filter((e) => e.startTime < window.firstFrame)
        .map((e) => new URL(e.name).pathname),
    ]);
    const first = Buffer.from(await page.evaluate(() => Array.from(window.firstPicture.filter((_, j) => j % 4 !== 3))));
    const difference = pixelDifference(first, target.picture).count;
    if (difference) throw new Error(`load ${i + 1}: the first picture is not ${target.name} (${difference} pixels)`);
    const fromWorker = response.fromServiceWorker();
    await page.close();
    return { drawn: d, frame: f, files: ["/index.html", ...files], fromWorker };
  }
  const report = (what, runs) => {
    const list = (key) => runs.map((r) => r[key].toFixed(0)).join(", ");
    console.log(
      `${what}, first picture drawn: median ${median(runs.map((r) => r.drawn)).toFixed(1)} ms (${list("drawn")})`,
    );
    console.log(
      `${what}, first complete frame: median ${median(runs.map((r) => r.frame)).toFixed(1)} ms (${list("frame")})`,
    );
  };

  // Without the worker: each load a new browser context, nothing cached.
  const cold = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext({ serviceWorkers: "block" });
    cold.push(await load(context, i));
    await context.close();
  }
  report(`no service worker, ${loads} fresh loads`, cold);

  // The files before the first frame (the icons aside: the browser fetches them for its tab).
  const icon = (path) => path.startsWith("/icons/") || path.endsWith(".svg");
  const loadedBefore = (what, run, folder) => {
    const early = [...new Set(run.files)].filter((path) => !icon(path));
    let sum = 0;
    const sizes = early.map((path) => {
      const gzipped = gzipSync(readFileSync(join(folder, path)), { level: 9 }).length;
      sum += gzipped;
      return `${path.slice(1)} ${gzipped}`;
    });
    console.log(`${what} before the first frame, after gzip -9: ${kb(sum)} (${sum} bytes: ${sizes.join(", ")})`);
  };
  loadedBefore("loaded", cold[0], siteFolder);

  // With the worker: one visit installs it, then each load a new page of that context, served by it.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${site.url}?test&mute`);
    await untilWaiting(page, 0);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await page.close();
    const served = [];
    for (let i = 0; i < loads; i++) {
      const run = await load(context, i);
      if (!run.fromWorker) throw new Error(`load ${i + 1} did not come from the service worker`);
      served.push(run);
    }
    report(`service worker installed, ${loads} loads served by it`, served);
    await context.close();
  }

  {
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
    console.log(
      `idle at the command bar for 3 s: script ${ms("ScriptDuration")} ms, all tasks ${ms("TaskDuration")} ms, ` +
        `layout ${ms("LayoutDuration")} ms, style ${ms("RecalcStyleDuration")} ms`,
    );
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
