// The README's pictures of the page, taken by the test browser: the linked pair of docs/keys on the
// page at scale 1, on a phone held upright (390x844 CSS px at device scale 2), and tracing its
// primary at 90° with the Explore panel below.
// Usage: node page-picture.mjs [FOLDER]   (default docs/pictures: web-page.png, web-phone.png,
// web-explore.png)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, projectRoot, servedSite } from "./tests/browser.mjs";
import { runScript } from "./tests/grapher_page.mjs";

const folder = process.argv[2] || join(projectRoot, "docs", "pictures");
const lesson = readFileSync(join(projectRoot, "docs", "keys", "linked-pair.keys"), "utf8");
const pictures = [
  ["web-page.png", { viewport: { width: 840, height: 700 }, deviceScaleFactor: 1 }],
  ["web-phone.png", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
  ["web-explore.png", { viewport: { width: 840, height: 1060 }, deviceScaleFactor: 1 }, true],
];
const [browser, site] = await Promise.all([launch(), servedSite()]);
try {
  for (const [name, options, tracing] of pictures) {
    const page = await browser.newPage(options);
    await runScript(page, site.url, lesson);
    if (tracing) {
      await page.keyboard.press("Alt+t");
      for (let i = 0; i < 6; i++) await page.keyboard.press("ArrowRight");
    }
    const out = join(folder, name);
    await page.screenshot({ path: out });
    console.log(`wrote ${out}`);
    await page.close();
  }
} finally {
  await browser.close();
  await site.close();
}
