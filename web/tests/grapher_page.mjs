// Drives the grapher's page: keys sent as real key events whenever the program waits for one,
// the canvas read back, and the native headless run of the same script to compare with.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { holdsOf, parseKeyScript } from "./key_script.mjs";
import { decodePng } from "./png.mjs";
import { projectRoot, withBrowserAndSite } from "./browser.mjs";

// The native program: PELMORVIAN_NATIVE, or build/pelmorvian-grapher of the checkout.
export const nativeBinary = process.env.PELMORVIAN_NATIVE || join(projectRoot, "build", "pelmorvian-grapher");

// The bytes a headless run of a script writes with an output option (--text, --sonify, ...).
export function nativeOutput(script, option) {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-web-"));
  try {
    const file = join(work, "out");
    const run = spawnSync(nativeBinary, ["--headless", "--keys", script, option, file], { encoding: "utf8" });
    if (run.error) throw run.error;
    if (run.status !== 0) throw new Error(`${nativeBinary} exited with ${run.status}: ${run.stderr}`);
    return readFileSync(file);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// The headless run of a script: {rgb, tones: [[frequency, ticks], ...]}.
export function runNative(script) {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-web-"));
  try {
    const shot = join(work, "shot.png");
    const tones = join(work, "tones.txt");
    // From a file: a long script is more than a command line holds.
    const keys = join(work, "script.keys");
    writeFileSync(keys, script);
    const run = spawnSync(nativeBinary, ["--headless", "--keys-file", keys, "--screenshot", shot, "--tones", tones], {
      encoding: "utf8",
    });
    if (run.error) throw run.error;
    if (run.status !== 0) throw new Error(`${nativeBinary} exited with ${run.status}: ${run.stderr}`);
    const toneLines = readFileSync(tones, "utf8").split("\n").filter(Boolean);
    return {
      rgb: decodePng(readFileSync(shot)).rgb,
      tones: toneLines.map((line) => line.split(" ").map(Number)),
    };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// An init script that stamps, in the page, the first picture drawn into the program's canvas
// (window.firstDrawn, its pixels window.firstPicture) and the animation frame after it, the frame
// that shows it (window.firstFrame), in milliseconds since the navigation started.
export const firstFrameProbe = () => {
  const draw = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    // The program's canvas only: the page draws into others (the even view) before it.
    if (window.firstDrawn === undefined && this.canvas.id === "screen") {
      window.firstDrawn = performance.now();
      window.firstPicture = args[0].data.slice();
      requestAnimationFrame(() => (window.firstFrame = performance.now()));
    }
    return draw.apply(this, args);
  };
};

// Opens `url` in a page with firstFrameProbe and waits for its first frame. Nothing of the test's
// runs in the page meanwhile: Playwright's waiting for the load event or polling for a function
// would take the page's main thread, which it shares. Returns the navigation's response.
export async function untilFirstFrame(page, url) {
  const response = await page.goto(url, { waitUntil: "commit" });
  do await new Promise((resolve) => setTimeout(resolve, 300));
  while (!(await page.evaluate(() => window.firstFrame !== undefined)));
  return response;
}

// Resolves once the program waits for the key after `taken` keys, or has ended; returns the state.
export async function untilWaiting(page, taken, timeout = 120000) {
  const handle = await page.waitForFunction(
    (n) => {
      const s = window.Module && window.Module.grapherState;
      return s && (s.ended || (s.keysTaken === n && s.waiting)) ? { ...s } : null;
    },
    taken,
    { timeout, polling: 5 },
  );
  return handle.jsonValue();
}

// Opens the page with the given address options (the test log is always on).
export async function openGrapher(page, siteUrl, query = "") {
  await page.goto(`${siteUrl}?test${query ? "&" + query : ""}`);
  await untilWaiting(page, 0, 20000);
}

// Runs a key script in the page: each key is pressed when the program waits for it, a held key
// ({after N}) as soon as the key before it is taken. Returns the final state.
export async function runScript(page, siteUrl, script, query = "mute&plotRate=0") {
  const steps = parseKeyScript(script);
  const holds = holdsOf(steps);
  await openGrapher(page, siteUrl, holds ? `${query}&hold=${holds}` : query);
  for (let i = 0; i < steps.length; i++) {
    const state = await untilWaiting(page, i);
    if (state.ended) return state;
    await pressKey(page, steps[i].key);
  }
  return untilWaiting(page, steps.length);
}

// Types a script into a page at work as a user would: each key once the program waits for it,
// counting from the keys it has taken so far, or from `from`.
export async function typeKeys(page, script, from) {
  const start = from ?? (await page.evaluate(() => window.Module.grapherState.keysTaken));
  const steps = parseKeyScript(script);
  for (let i = 0; i < steps.length; i++) {
    await untilWaiting(page, start + i);
    await pressKey(page, steps[i].key);
  }
  return untilWaiting(page, start + steps.length);
}

// A key press as the keyboard sends it. Characters that the test browser's US layout lacks go
// through the DevTools protocol, as a keyboard with them would send them.
// F6 over keys the page has not saved asks first: the key goes on when the question is answered.
export async function pressKey(page, key) {
  if ([...key].length !== 1 || /^[\x20-\x7e]$/.test(key)) {
    await page.keyboard.press(key);
    if (key === "F6" && (await page.locator("#confirm[open]").count())) await page.locator("#confirm-yes").click();
    return;
  }
  const session = await page.context().newCDPSession(page);
  try {
    await session.send("Input.dispatchKeyEvent", { type: "keyDown", key, text: key, unmodifiedText: key });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", key });
  } finally {
    await session.detach();
  }
}

// The canvas's pixels as RGB.
export async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
      rgb[j] = rgba[i];
      rgb[j + 1] = rgba[i + 1];
      rgb[j + 2] = rgba[i + 2];
    }
    let text = "";
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, "base64");
}

// The tones as [frequency, ticks], as --tones writes them.
export async function toneLog(page) {
  return page.evaluate(() => window.Module.toneLog.map((t) => [t[0], t[1]]));
}

// How many pixels differ, and the first that does as "x,y".
export function pixelDifference(a, b, width = 640) {
  let count = 0;
  let first = "";
  for (let i = 0; i < Math.max(a.length, b.length); i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      if (!count) first = `${(i / 3) % width},${Math.floor(i / 3 / width)}`;
      count++;
    }
  }
  return { count, first };
}

// Resolves once the page's run number `runs` (1 is the one the page starts with) has replayed its
// lesson and waits for the user's key, or has ended; returns the state.
export async function untilReplayed(page, runs, timeout = 120000) {
  const handle = await page.waitForFunction(
    (n) => {
      const s = window.Module && window.Module.grapherState;
      return s && s.runs >= n && (s.ended || (!s.replaying && s.waiting)) ? { ...s } : null;
    },
    runs,
    { timeout, polling: 5 },
  );
  return handle.jsonValue();
}

// Presses Next at each step point until the lesson of run `runs` has replayed.
export async function playThrough(page, runs) {
  let step = "";
  for (;;) {
    const state = await page.waitForFunction(
      ([n, last]) => {
        const s = Module.grapherState;
        if (!s || s.runs < n) return null;
        if (!s.replaying && s.waiting) return { done: true };
        const at = document.getElementById("replay-progress").getAttribute("aria-valuetext");
        return Module.grapherReplay.paused && s.waiting && at !== last ? { at } : null;
      },
      [runs, step],
      { polling: 10, timeout: 120000 },
    );
    const got = await state.jsonValue();
    if (got.done) return;
    step = got.at;
    await page.locator("#replay-next").click();
  }
}

// Runs body(page, context, said) in a fresh context of browser, closed after it. said collects
// what the page logs and throws, but for the advice on readbacks that the tests' own reading of
// the canvas makes Chromium give: it is not the page's.
export async function withLoggedPage(browser, body, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const said = [];
  page.on("console", (m) => {
    if (!m.text().includes("willReadFrequently")) said.push(`${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => said.push(`pageerror: ${e.message}`));
  try {
    return await body(page, context, said);
  } finally {
    await context.close();
  }
}

// The canvas is the native program's screen for `script`, pixel for pixel, and so are the tones
// unless `tones` is false.
export async function expectNativeScreen(page, script, { tones = true } = {}) {
  const expected = runNative(script);
  const difference = pixelDifference(await canvasRgb(page), expected.rgb);
  assert.equal(
    difference.count,
    0,
    `${difference.count} pixels differ from ${script.slice(0, 200)}, the first at ${difference.first}`,
  );
  if (tones) assert.deepEqual(await toneLog(page), expected.tones);
}

// The browser and the served page of the tests around the call: started before them, closed after.
export function browserAndSite() {
  const held = {};
  withBrowserAndSite((browser, site) => Object.assign(held, { browser, site }));
  return held;
}
