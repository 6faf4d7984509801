// The page offline and installed: once loaded it needs no network, and after one visit it starts
// without one whatever its address's options; a lesson of the site fetched once, on the first
// visit too, replays offline; a new build's files replace the old ones on a visit with the
// network; the browser can install the page; the server names the type of each of the page's files.
import { test } from "node:test";
import assert from "node:assert/strict";
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { browserFlags, chromiumPath, prepareContext, siteFolder, withBrowserAndSite } from "./browser.mjs";
import { serve } from "../tools/serve.mjs";
import {
  canvasRgb,
  openGrapher,
  pixelDifference,
  runNative,
  toneLog,
  typeKeys,
  untilReplayed,
  untilWaiting,
  withLoggedPage,
} from "./grapher_page.mjs";

const fast = "mute&plotRate=0";

let browser, site;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));

const withPage = (body) => withLoggedPage(browser, body);

// The built site copied into a folder of the test's and served from there, to be rebuilt.
async function copiedSite() {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-offline-"));
  const folder = join(work, "site");
  cpSync(siteFolder, folder, { recursive: true });
  const served = await serve(folder, 0);
  return {
    folder,
    url: served.url,
    close: async () => {
      await served.close();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

// body(copy, page, context, console) with the copied site served, removed after.
async function withCopiedSite(body) {
  const copy = await copiedSite();
  try {
    return await withPage((page, context, console) => body(copy, page, context, console));
  } finally {
    await copy.close();
  }
}

// What a rebuild does: a changed file (the heading's colour), and with it the worker's build name.
function rebuild(folder) {
  const old = buildOf(folder);
  const rebuilt = old.replace(/[0-9a-f]+$/, "0123456789abcdef");
  appendFileSync(join(folder, "grapher.css"), "\nh1 { color: rgb(1, 2, 3); }\n");
  const worker = join(folder, "service-worker.js");
  writeFileSync(worker, readFileSync(worker, "utf8").replace(old, rebuilt));
  return rebuilt;
}

const buildOf = (folder) => /const build = "([^"]+)"/.exec(readFileSync(join(folder, "service-worker.js"), "utf8"))[1];
// The caches of the page's builds.
const cacheNames = (page) =>
  page.evaluate(async () => (await caches.keys()).filter((name) => name.startsWith("pelmorvian-grapher-")));

// Resolves once `read()` gives `expected`.
async function until(read, expected) {
  for (let tries = 0; ; tries++) {
    const got = await read();
    if (JSON.stringify(got) === JSON.stringify(expected)) return;
    if (tries === 400) assert.deepEqual(got, expected);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The page once its worker is active, reloaded so that the worker serves it.
async function untilServedByWorker(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
  });
  await page.reload();
  await untilWaiting(page, 0, 20000);
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the worker serves the page");
}

async function expectScreen(page, rgb) {
  const difference = pixelDifference(await canvasRgb(page), rgb);
  assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
}

test("once loaded the page runs with no network, and after one visit it also starts without", async () => {
  const script = "{F1}sin{Enter}2{Enter}720{Enter}30,1{Enter}6{Enter}";
  const [start, expected] = [runNative(""), runNative(script)];
  const expectRun = async (page) => {
    await typeKeys(page, script, 0);
    await expectScreen(page, expected.rgb);
    assert.deepEqual(await toneLog(page), expected.tones);
  };
  await withPage(async (page, context, console) => {
    // The program fetches nothing once it runs.
    await openGrapher(page, site.url, fast);
    await context.setOffline(true);
    await expectRun(page);

    // The worker may have been fetching its script when the network went: the browser says so
    // itself, and the page registers it again once the network is back.
    const unfetched = "error: An unknown error occurred when fetching the script.";
    console.splice(0, console.length, ...console.filter((m) => m !== unfetched));
    await context.setOffline(false);
    await untilServedByWorker(page);
    await context.setOffline(true);
    const addresses = [`?test&${fast}`, `index.html?test&${fast}#screen`, `?plotRate=0&test&mute&unknown=1`];
    for (const address of addresses) {
      const response = await page.goto(site.url + address);
      assert.ok(response.fromServiceWorker(), `${address} comes from the worker`);
      await untilWaiting(page, 0, 20000);
      await expectScreen(page, start.rgb);
    }
    await expectRun(page);
    assert.deepEqual(console, []);
  });
});

test("a lesson of the site opened on the first visit replays offline from then on", async () => {
  const script = "{F1}cos{Enter}1{Enter}360{Enter}";
  await withCopiedSite(async (copy, page, context) => {
    writeFileSync(join(copy.folder, "lesson.keys"), script);
    const address = `${copy.url}?test&${fast}&replayDelay=0&lesson=lesson.keys`;
    const replayed = async () => {
      await page.goto(address);
      await untilReplayed(page, 2, 20000);
      return canvasRgb(page);
    };
    const online = await replayed();
    // Offline as soon as the worker is there: the lesson was fetched before it was.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    assert.equal(pixelDifference(await replayed(), online).count, 0);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the worker serves the page");
    await expectScreen(page, runNative(script).rgb);
  });
});

test("a new build's files replace the old ones on a visit with the network", async () => {
  await withCopiedSite(async (copy, page, context, console) => {
    const colour = () => page.evaluate(() => getComputedStyle(document.querySelector("h1")).color);
    await openGrapher(page, copy.url, fast);
    await untilServedByWorker(page);
    const old = buildOf(copy.folder);
    const before = await colour();
    assert.deepEqual(await cacheNames(page), [old]);
    const rebuilt = rebuild(copy.folder);

    // The visit that finds the new build still runs the old one, which it started with, and
    // keeps its files while it runs.
    await page.reload();
    await untilWaiting(page, 0, 20000);
    assert.equal(await colour(), before);
    const settled = () =>
      page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return !registration.installing && !registration.waiting && registration.active.state;
      });
    await until(async () => [(await cacheNames(page)).sort(), await settled()], [[old, rebuilt].sort(), "activated"]);

    for (const offline of [false, true]) {
      await context.setOffline(offline);
      await page.reload();
      await untilWaiting(page, 0, 20000);
      assert.equal(await colour(), "rgb(1, 2, 3)", offline ? "offline" : "online");
    }
    await expectScreen(page, runNative("").rgb);
    // No tab runs the old build any more: its files go at the next visit, once a tab that may
    // still have been loading would have shown itself.
    await page.waitForTimeout(10500);
    await page.reload();
    await untilWaiting(page, 0, 20000);
    await until(() => cacheNames(page), [rebuilt]);
    assert.deepEqual(console, []);
  });
});

test("a tab gets every file from the build it started with, though a new build takes over", async () => {
  await withCopiedSite(async (copy, first, context, console) => {
    const css = (page) => page.evaluate(async () => (await fetch("grapher.css")).text());
    await openGrapher(first, copy.url, fast);
    await untilServedByWorker(first);
    const oldCss = await css(first);

    // A second tab starts on the old build; then a rebuild, which the first tab's visit finds.
    const second = await context.newPage();
    await openGrapher(second, copy.url, fast);
    await second.evaluate(() => {
      window.newWorker = new Promise((resolve) =>
        navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }),
      );
    });
    rebuild(copy.folder);
    await first.reload();
    await untilWaiting(first, 0, 20000);
    await second.evaluate(() => window.newWorker);
    // The new worker serves the second tab the old build's file, and a new tab the new one's.
    assert.equal(await css(second), oldCss);
    const third = await context.newPage();
    await openGrapher(third, copy.url, fast);
    assert.match(await css(third), /rgb\(1, 2, 3\)/);
    assert.deepEqual(console, []);
  });
});

test("the browser can install the page, with the page's colours and icons that load", async () => {
  const profile = mkdtempSync(join(tmpdir(), "pelmorvian-profile-"));
  // A persistent profile: an ordinary context is incognito, where nothing can be installed. The
  // flags are launch()'s: nothing may try to reach a network.
  const context = await prepareContext(
    await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(),
      headless: true,
      args: browserFlags,
    }),
  );
  try {
    const page = context.pages()[0] || (await context.newPage());
    await openGrapher(page, site.url, "mute");
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    const cdp = await context.newCDPSession(page);
    assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);
    const { url, errors, data } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, "Pelmorvian Function Grapher");
    assert.equal(manifest.display, "standalone");
    assert.equal(new URL(manifest.start_url, url).href, site.url);
    assert.equal(new URL(manifest.scope, url).href, site.url);

    const colours = await page.evaluate(() => ({
      background: getComputedStyle(document.body).backgroundColor,
      theme: document.querySelector('meta[name="theme-color"]').content,
    }));
    assert.equal(colours.background, "rgb(16, 16, 16)");
    assert.equal(manifest.background_color, "#101010");
    assert.equal(manifest.theme_color, colours.theme);

    const icons = manifest.icons.map((icon) => ({ ...icon, src: new URL(icon.src, url).href }));
    assert.deepEqual(icons.map((icon) => icon.sizes).sort(), ["192x192", "512x512", "any"]);
    const loaded = await page.evaluate(
      (list) =>
        Promise.all(
          list.map(async (icon) => {
            const response = await fetch(icon.src);
            const image = new Image();
            image.src = URL.createObjectURL(await response.blob());
            await image.decode();
            return { type: response.headers.get("content-type"), size: `${image.naturalWidth}x${image.naturalHeight}` };
          }),
        ),
      icons,
    );
    icons.forEach((icon, i) => {
      assert.equal(loaded[i].type, icon.type, icon.src);
      if (icon.sizes !== "any") assert.equal(loaded[i].size, icon.sizes, icon.src);
    });
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

test("the server gives each of the page's files its type", async () => {
  const work = mkdtempSync(join(tmpdir(), "pelmorvian-types-"));
  const types = {
    "a.html": "text/html; charset=utf-8",
    "a.js": "text/javascript; charset=utf-8",
    "a.css": "text/css; charset=utf-8",
    "a.wasm": "application/wasm",
    "a.png": "image/png",
    "a.svg": "image/svg+xml",
    "a.webmanifest": "application/manifest+json",
    "a.keys": "text/plain; charset=utf-8",
  };
  for (const name of Object.keys(types)) writeFileSync(join(work, name), "x");
  const served = await serve(work, 0);
  try {
    assert.match(served.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    for (const [name, type] of Object.entries(types)) {
      const response = await fetch(served.url + name);
      assert.equal(response.headers.get("content-type"), type, name);
    }
  } finally {
    await served.close();
    rmSync(work, { recursive: true, force: true });
  }
});
