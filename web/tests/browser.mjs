// Headless Chromium for the page's tests and measurements, and the built page served to it.
import { chromium } from "playwright-core";
import { after, before } from "node:test";
import { accessSync, constants } from "node:fs";
import { delimiter, join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../tools/serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const projectRoot = resolve(here, "../..");
// The built page: PELMORVIAN_SITE, or build-web/site of the checkout.
export const siteFolder = process.env.PELMORVIAN_SITE || join(projectRoot, "build-web", "site");

// PELMORVIAN_CHROMIUM, or the first chromium (or chromium-browser) on PATH.
export function chromiumPath() {
  if (process.env.PELMORVIAN_CHROMIUM) return process.env.PELMORVIAN_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    for (const dir of (process.env.PATH || "").split(delimiter)) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error("no chromium on PATH; install it (scripts/install-deps web) or set PELMORVIAN_CHROMIUM");
}

// The machine has no network: nothing in the browser may try to reach one.
export const browserFlags = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-default-apps",
  "--disable-extensions",
];

// The page's build under test: "jspi" (Chromium's own choice), or "asyncify", which the page loads
// where the browser has no JavaScript Promise Integration: its two functions are hidden before
// any page starts.
export const pageBuild = process.env.PELMORVIAN_PAGE_BUILD || "jspi";
if (!["jspi", "asyncify"].includes(pageBuild))
  throw new Error(`PELMORVIAN_PAGE_BUILD is jspi or asyncify, not ${pageBuild}`);
// An init script: the page then loads as in a browser without JavaScript Promise Integration.
export const withoutJspi = () => {
  delete WebAssembly.Suspending;
  delete WebAssembly.promising;
};

// Makes every page of a context load the build under test.
export async function prepareContext(context) {
  if (pageBuild === "asyncify") await context.addInitScript(withoutJspi);
  return context;
}

export async function launch() {
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: browserFlags });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => prepareContext(await newContext(options));
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async (options) => {
    const page = await newPage(options);
    if (pageBuild === "asyncify") await page.addInitScript(withoutJspi);
    return page;
  };
  return browser;
}

export async function servedSite() {
  return serve(siteFolder, 0);
}

// A browser and the served site for the tests of a file: given to `receive` before they run,
// closed after them.
export function withBrowserAndSite(receive) {
  let browser, site;
  before(async () => {
    [browser, site] = await Promise.all([launch(), servedSite()]);
    receive(browser, site);
  });
  after(async () => {
    await browser?.close();
    await site?.close();
  });
}
