// Headless Chromium for the page's tests and measurements, and the built page served to it.
import { chromium } from "playwright-core";
import { accessSync, constants } from "node:fs";
import { delimiter, join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../serve.mjs";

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
const flags = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-default-apps",
  "--disable-extensions",
];

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: flags });
}

export async function servedSite() {
  return serve(siteFolder, 0);
}
