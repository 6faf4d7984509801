// Long lessons replayed at instant speed in the page's two builds, side by side with the native
// headless program, in rounds (each round takes the native program and a fresh page of each build
// in turn): 300,000 keys the command bar ignores, and a sine replotted 25,000 times among 300,000
// keys. The native figure is timed inside its process (tools/key_times.cpp: from each key taken
// to the next wait, summed); the page's from its run's start to the program waiting after the
// lesson. The final screen is checked against the native one each time. With PROFILE=jspi or
// asyncify and a lesson's name, one replay of it is profiled instead (Chromium's sampling
// profiler), and the functions with the most self time are printed.
// KEYS, when set, makes both lessons that many keys long instead; BEFORE_SITE, an earlier site, is
// measured beside the site in each round.
// Usage: node measure-lessons.mjs ROUNDS [PROFILE LESSON]   (scripts/measure-lessons)
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { browserFlags, chromiumPath, servedSite, withoutJspi } from "../tests/browser.mjs";
import { serve } from "./serve.mjs";
import { canvasRgb, nativeBinary, pixelDifference, runNative, untilWaiting } from "../tests/grapher_page.mjs";

const rounds = Number(process.argv[2] || 5);
const profileBuild = process.argv[3];
const profileLesson = process.argv[4];
const keyTimes = join(nativeBinary, "..", "pelmorvian_key_times");

const sine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}";
const lessons = {
  ignored: "x".repeat(Number(process.env.KEYS || 300000)),
  replots: sine + ("{F2}{Enter}" + "x".repeat(10)).repeat(Number(process.env.KEYS || 300000) / 12),
};

const sorted = (xs) => [...xs].sort((a, b) => a - b);
const median = (xs) => sorted(xs)[Math.floor(xs.length / 2)];
const ms = (x) => x.toFixed(1);

function nativeTime(script) {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-lessons-"));
  try {
    const file = join(work, "lesson.keys");
    writeFileSync(file, script);
    const run = spawnSync(keyTimes, [file], { encoding: "utf8", maxBuffer: 64 << 20 });
    if (run.error) throw run.error;
    if (run.status !== 0) throw new Error(`${keyTimes} exited with ${run.status}: ${run.stderr}`);
    return (
      run.stdout
        .split("\n")
        .filter(Boolean)
        .map(Number)
        .reduce((a, b) => a + b, 0) / 1000
    );
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: browserFlags });
const site = await servedSite();
// BEFORE_SITE: an earlier site, measured in the same rounds.
const before = process.env.BEFORE_SITE && (await serve(process.env.BEFORE_SITE, 0));
const builds = before ? ["jspi", "asyncify", "before-jspi", "before-asyncify"] : ["jspi", "asyncify"];

// Opens a fresh page of `build`, sets instant speed, replays `script` as a lesson file; the ms from
// the run's start to the program waiting after it, and the tab.
async function replay(build, script, profile = false) {
  const context = await browser.newContext({ serviceWorkers: "block" });
  if (!build.endsWith("jspi")) await context.addInitScript(withoutJspi);
  const tab = await context.newPage();
  await tab.goto(`${build.startsWith("before-") ? before.url : site.url}?test&mute&plotRate=0`);
  await untilWaiting(tab, 0, 20000);
  await tab.evaluate(() => {
    // As the user chooses it: the page keeps the speed for the lesson's run.
    const speed = document.getElementById("replay-speed");
    speed.value = "0";
    speed.dispatchEvent(new Event("change"));
    const m = (window.lessonTimes = {});
    m.done = new Promise((resolve) => {
      Module.onGrapherRun = ((run) =>
        function () {
          m.start ??= performance.now();
          return run.apply(this, arguments);
        })(Module.onGrapherRun);
      const state = Module.grapherState;
      let waiting = state.waiting;
      Object.defineProperty(state, "waiting", {
        configurable: true,
        get: () => waiting,
        set: (v) => {
          waiting = v;
          if (v && m.start !== undefined && !state.replaying && m.end === undefined) {
            m.end = performance.now();
            resolve();
          }
        },
      });
    });
  });
  let session;
  if (profile) {
    session = await context.newCDPSession(tab);
    await session.send("Profiler.enable");
    await session.send("Profiler.setSamplingInterval", { interval: 100 });
    await session.send("Profiler.start");
  }
  await tab
    .locator("#lesson-file")
    .setInputFiles({ name: "long.keys", mimeType: "text/plain", buffer: Buffer.from(script) });
  await tab.evaluate(() => window.lessonTimes.done);
  const time = await tab.evaluate(() => window.lessonTimes.end - window.lessonTimes.start);
  let profileData = null;
  if (profile) profileData = (await session.send("Profiler.stop")).profile;
  return { time, tab, context, profileData };
}

try {
  if (profileBuild) {
    const { time, context, profileData } = await replay(profileBuild, lessons[profileLesson], true);
    const self = new Map();
    const byId = new Map(profileData.nodes.map((n) => [n.id, n]));
    const counts = new Map();
    for (const s of profileData.samples) counts.set(s, (counts.get(s) || 0) + 1);
    let total = 0;
    for (const [id, count] of counts) {
      const f = byId.get(id).callFrame;
      const name = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber}`;
      self.set(name, (self.get(name) || 0) + count);
      total += count;
    }
    console.log(`${profileBuild} ${profileLesson}: ${ms(time)} ms; self time by function:`);
    const top = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25);
    for (const [name, count] of top) console.log(`  ${((100 * count) / total).toFixed(1)} %  ${name}`);
    await context.close();
  } else {
    const figures = {};
    for (const name of Object.keys(lessons))
      figures[name] = Object.fromEntries(["native", ...builds].map((b) => [b, []]));
    const expected = Object.fromEntries(Object.entries(lessons).map(([n, s]) => [n, runNative(s).rgb]));
    for (let round = 0; round < rounds; round++) {
      for (const [name, script] of Object.entries(lessons)) {
        figures[name].native.push(nativeTime(script));
        for (const build of builds) {
          const { time, tab, context } = await replay(build, script);
          const difference = pixelDifference(await canvasRgb(tab), expected[name]);
          if (difference.count)
            throw new Error(`${build} ${name}: ${difference.count} pixels differ from the native screen`);
          figures[name][build].push(time);
          await context.close();
        }
      }
    }
    console.log(`${rounds} rounds, instant speed, key to the program waiting after the lesson`);
    for (const [name, f] of Object.entries(figures)) {
      const stats = (xs) => `min ${ms(sorted(xs)[0])} ms, median ${ms(median(xs))} ms`;
      console.log(`${name}: native ${stats(f.native)}`);
      for (const build of builds)
        console.log(
          `${name}: ${build} ${stats(f[build])}, ${(median(f[build]) / median(f.native)).toFixed(2)}x native ` +
            `(min ${(sorted(f[build])[0] / sorted(f.native)[0]).toFixed(2)}x)`,
        );
    }
  }
} finally {
  await browser.close();
  await site.close();
  await before?.close();
}
