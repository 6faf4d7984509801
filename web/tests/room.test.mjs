// The page on a phone: the message area in large type under the screen on a narrow page, equal
// to the program's own rows 26 to 29; "Type here" showing what is typed until Enter; a field
// focused on a phone held either way never scrolling the screen out of view.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browserAndSite, nativeOutput, openGrapher, typeKeys, untilWaiting } from "./grapher_page.mjs";

const held = browserAndSite();

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const sideways = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function withPage(options, body) {
  const context = await held.browser.newContext(options);
  try {
    return await body(await context.newPage());
  } finally {
    await context.close();
  }
}

// Rows 26 to 29 of the headless run's --text, columns 1 to 56 (the message area, without the box
// beside it), as the page reads rows: blanks at the ends dropped, runs of blanks made one, empty
// rows left out.
function messageArea(script) {
  const rows = nativeOutput(script, "--text").toString("utf8").split("\n").slice(25, 29);
  return rows
    .map((r) => Array.from(r).slice(0, 56).join("").trim().replace(/ +/g, " "))
    .filter(Boolean)
    .join("\n");
}

test("on a phone the message area shows under the screen in large type, as the program has it", async () => {
  await withPage(phone, async (page) => {
    await openGrapher(page, held.site.url, "mute&plotRate=0");
    let script = "";
    for (const part of ["{F1}", "sin{Enter}", "0{Enter}"]) {
      await typeKeys(page, part);
      script += part;
      const shown = page.locator("#message-area");
      const expected = messageArea(script);
      assert.ok(expected.length > 0, script);
      await page.waitForFunction((text) => document.getElementById("message-area").textContent === text, expected);
      const style = await shown.evaluate((e) => ({
        size: parseFloat(getComputedStyle(e).fontSize),
        top: e.getBoundingClientRect().top,
      }));
      const screen = await page.locator("#screen").boundingBox();
      assert.ok(style.size >= 16, `${style.size} px`);
      assert.ok(style.top >= screen.y + screen.height, "not under the screen");
    }
  });
});

test("the message area is not repeated where the screen is large enough to read", async () => {
  await withPage({ viewport: { width: 1400, height: 1100 } }, async (page) => {
    await openGrapher(page, held.site.url, "mute");
    assert.equal(await page.locator("#message-area").isVisible(), false);
  });
});

test("Type here shows what is typed until Enter sends it", async () => {
  await withPage(phone, async (page) => {
    await openGrapher(page, held.site.url, "mute&plotRate=0");
    await page.locator("#controls button[data-key=F1]").tap();
    await untilWaiting(page, 1);
    const field = page.locator("#typing");
    await field.focus();
    for (const [i, ch] of ["s", "i", "n"].entries()) {
      await page.keyboard.insertText(ch);
      await untilWaiting(page, 2 + i);
    }
    assert.equal(await field.inputValue(), "sin");
    await page.locator("#controls button[data-key=Enter]").tap();
    await untilWaiting(page, 5);
    assert.equal(await field.inputValue(), "");
  });
});

for (const [name, options] of [
  ["upright", phone],
  ["on its side", sideways],
]) {
  test(`on a phone held ${name}, focusing Type here keeps the screen in view`, async () => {
    await withPage(options, async (page) => {
      await openGrapher(page, held.site.url, "mute");
      await page.locator("#typing").focus();
      await page.waitForTimeout(200);
      const screen = await page.locator("#screen").evaluate((e) => e.getBoundingClientRect().toJSON());
      const { height } = options.viewport;
      assert.ok(
        screen.top >= -1 && screen.bottom <= height + 1,
        `the screen from ${screen.top} to ${screen.bottom} of ${height}`,
      );
    });
  });
}
