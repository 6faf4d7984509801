// The README's picture of the page, taken by the test browser: the linked pair of docs/keys on
// the page at scale 1. Usage: node page-picture.mjs [OUT.png]   (default docs/pictures/web-page.png)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, projectRoot, servedSite } from "./tests/browser.mjs";
import { runScript } from "./tests/grapher_page.mjs";

const out = process.argv[2] || join(projectRoot, "docs", "pictures", "web-page.png");
const [browser, site] = await Promise.all([launch(), servedSite()]);
try {
  const page = await browser.newPage({ viewport: { width: 840, height: 620 }, deviceScaleFactor: 1 });
  await runScript(page, site.url, readFileSync(join(projectRoot, "docs", "keys", "linked-pair.keys"), "utf8"));
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  await site.close();
}
