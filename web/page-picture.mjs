// The README's pictures of the page, taken by the test browser: the linked pair of docs/keys on the
// page at scale 1, and on a phone held upright (390x844 CSS px at device scale 2).
// Usage: node page-picture.mjs [FOLDER]   (default docs/pictures: web-page.png, web-phone.png)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, projectRoot, servedSite } from "./tests/browser.mjs";
import { runScript } from "./tests/grapher_page.mjs";

const folder = process.argv[2] || join(projectRoot, "docs", "pictures");
const lesson = readFileSync(join(projectRoot, "docs", "keys", "linked-pair.keys"), "utf8");
const pictures = [
  ["web-page.png", { viewport: { width: 840, height: 700 }, deviceScaleFactor: 1 }],
  ["web-phone.png", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
];
const [browser, site] = await Promise.all([launch(), servedSite()]);
try {
  for (const [name, options] of pictures) {
    const page = await browser.newPage(options);
    await runScript(page, site.url, lesson);
    const out = join(folder, name);
    await page.screenshot({ path: out });
    console.log(`wrote ${out}`);
    await page.close();
  }
} finally {
  await browser.close();
  await site.close();
}
