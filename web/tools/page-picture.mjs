// The README's pictures of the page, taken by the test browser: the linked pair of docs/keys on the
// page at scale 1, on a phone held upright (390x844 CSS px at device scale 2), tracing its primary
// at 90° with the Explore panel below, the amplitude lesson at its second step point with the
// Lessons list open, on a phone on its side (844x390 at 2), in a 1366x768 laptop's window and in
// the page's full screen on a 1920x1080 projector.
// Usage: node page-picture.mjs [FOLDER]   (default docs/pictures: web-page.png, web-phone.png,
// web-explore.png, web-lesson.png, web-sideways.png, web-laptop.png, web-projector.png)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { launch, projectRoot, servedSite } from "../tests/browser.mjs";
import { runScript, untilWaiting } from "../tests/grapher_page.mjs";

const folder = process.argv[2] || join(projectRoot, "docs", "pictures");
const lesson = readFileSync(join(projectRoot, "docs", "keys", "linked-pair.keys"), "utf8");
const pictures = [
  ["web-page.png", { viewport: { width: 840, height: 700 }, deviceScaleFactor: 1 }],
  ["web-phone.png", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
  ["web-explore.png", { viewport: { width: 840, height: 1060 }, deviceScaleFactor: 1 }, "trace"],
  ["web-lesson.png", { viewport: { width: 840, height: 1500 }, deviceScaleFactor: 1 }, "lesson"],
  ["web-sideways.png", { viewport: { width: 844, height: 390 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true }],
  ["web-laptop.png", { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 }],
  ["web-projector.png", { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 }, "full screen"],
];

// The lesson stopped at its second step point, the list of lessons open.
async function atSecondStep(page, siteUrl) {
  await page.goto(`${siteUrl}?mute&replayDelay=0&lesson=lessons/amplitude.keys`);
  await untilWaiting(page, 0);
  for (const at of ["Step 1 of 4 done", "Step 2 of 4 done"]) {
    await page.locator("#lesson-status", { hasText: at }).waitFor();
    if (at.startsWith("Step 1")) await page.locator("#replay-next").click();
  }
  await page.locator("#library summary").click();
  await page.locator("#library-list img").last().waitFor();
  // The pictures load lazily: those in the window are the ones the picture shows.
  await page.waitForFunction(() =>
    Array.from(document.querySelectorAll("#library-list img"))
      .filter((i) => i.getBoundingClientRect().top < innerHeight)
      .every((i) => i.complete && i.naturalWidth > 0),
  );
  await page.mouse.move(0, 0);
}
const [browser, site] = await Promise.all([launch(), servedSite()]);
try {
  for (const [name, options, tracing] of pictures) {
    const page = await browser.newPage(options);
    if (tracing === "lesson") {
      await atSecondStep(page, site.url);
    } else {
      await runScript(page, site.url, lesson);
    }
    if (tracing === "full screen") {
      await page.locator("#full-screen").click();
      await page.waitForFunction(() => document.fullscreenElement !== null);
      await page.mouse.move(0, 0);
    }
    if (tracing === "trace") {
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
