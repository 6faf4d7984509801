// The page's layout: the screen as large as the window allows at 4:3, crisp or smooth as its
// pixels need, even at a fractional scale, keys a finger can tap on any window without sideways
// scrolling, focus rings, print, the graph in view with the Explore panel's controls and the
// trace, a lesson's caption and controls in full screen.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { withBrowserAndSite } from "./browser.mjs";
import { canvasRgb, openGrapher, typeKeys, untilWaiting, withLoggedPage } from "./grapher_page.mjs";
import { decodePng } from "./png.mjs";

let browser, site, work;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));
before(() => (work = mkdtempSync(join(tmpdir(), "pelmorvian-layout-"))));
after(() => work && rmSync(work, { recursive: true, force: true }));

const withPage = (options, body) => withLoggedPage(browser, body, options);

const keys = "#controls button, #lessons button, #typing";

// What the page shows: the screen's box, the page's widths, the keys' boxes (each also after
// scrolling it into view) and how the screen is scaled.
async function layoutOf(page) {
  return page.evaluate((keys) => {
    const root = document.documentElement;
    const screen = document.getElementById("screen");
    const box = (r) => ({ x: r.x, y: r.y, width: r.width, height: r.height, bottom: r.bottom, right: r.right });
    const shown = {
      screen: box(screen.getBoundingClientRect()),
      // The column the screen and its keys share beside the Explore panel, on a wide page.
      column: box(document.getElementById("grapher").getBoundingClientRect()),
      explore: box(document.getElementById("explore").getBoundingClientRect()),
      rendering: getComputedStyle(screen).imageRendering,
      clientWidth: root.clientWidth,
      scrollWidth: root.scrollWidth,
      scrollHeight: root.scrollHeight,
      keys: Array.from(document.querySelectorAll(keys), (key) => ({
        name: key.id || key.textContent,
        ...box(key.getBoundingClientRect()),
      })),
      reached: [],
    };
    for (const key of document.querySelectorAll(keys)) {
      key.scrollIntoView({ block: "nearest", inline: "nearest" });
      const r = key.getBoundingClientRect();
      shown.reached.push({ name: key.id || key.textContent, scrollX: window.scrollX, top: r.top, bottom: r.bottom });
    }
    window.scrollTo(0, 0);
    return shown;
  }, keys);
}

describe("layout", () => {
  // Whole: device pixels per pixel of the screen, where the page has room for all of it at two
  // device pixels per pixel or more. Room: a window of 1024x600 or more (a laptop, a projector) that
  // has no room for that shows the screen as large as the keys below it let it be, all in view.
  // Otherwise the screen alone fits the window: across its width, or (a phone on its side) its
  // height, with the keys below; smooth once a pixel has less than a device pixel. Beside: a wide
  // window has the Explore panel in a column to the right, the screen and its keys centred in the
  // column left to them.
  const sizes = [
    { viewport: { width: 2000, height: 1600 }, ratio: 1, whole: 3 },
    { viewport: { width: 1400, height: 1100 }, ratio: 1, whole: 2 },
    { viewport: { width: 1280, height: 800 }, ratio: 1, fills: "room", beside: true },
    { viewport: { width: 1280, height: 700 }, ratio: 1, fills: "room", beside: true },
    { viewport: { width: 1366, height: 768 }, ratio: 1, fills: "room", beside: true },
    { viewport: { width: 1366, height: 768 }, ratio: 2, fills: "room", beside: true },
    { viewport: { width: 1920, height: 1080 }, ratio: 1, whole: 2, beside: true },
    { viewport: { width: 1920, height: 1080 }, ratio: 1.25, fills: "room", beside: true },
    { viewport: { width: 1400, height: 1100 }, ratio: 2, whole: 4 },
    { viewport: { width: 1000, height: 800 }, ratio: 1.5, whole: 2 },
    { viewport: { width: 390, height: 844 }, ratio: 3, fills: "width" },
    { viewport: { width: 360, height: 640 }, ratio: 2, fills: "width" },
    { viewport: { width: 844, height: 390 }, ratio: 3, fills: "height" },
    { viewport: { width: 640, height: 360 }, ratio: 2, fills: "height" },
    { viewport: { width: 500, height: 400 }, ratio: 1, fills: "width", smooth: true },
  ];
  for (const { viewport, ratio, whole, fills, smooth, beside } of sizes) {
    const how = whole ? `${whole} device pixels per pixel` : `the ${fills} of the window${smooth ? ", smoothed" : ""}`;
    test(`a ${viewport.width}x${viewport.height} page at ${ratio} device pixels per CSS pixel shows the screen at ${how}`, async () => {
      await withPage({ viewport, deviceScaleFactor: ratio, hasTouch: ratio > 1 }, async (page) => {
        await openGrapher(page, site.url, "mute");
        const shown = await layoutOf(page);
        const { screen } = shown;
        await page.screenshot({ path: join(work, `${viewport.width}x${viewport.height}@${ratio}.png`) });

        assert.ok(shown.scrollWidth <= shown.clientWidth, `${shown.scrollWidth} wide in ${shown.clientWidth}`);
        // 4:3 and where it is laid, to a CSS pixel, or where a CSS pixel is a fraction of device
        // pixels to the fewest CSS pixels that make whole device pixels (4 at 1.25), which the
        // screen's size and place are made of.
        const step = [1, 2, 3, 4, 5, 6, 7, 8].find((n) => Number.isInteger(n * ratio));
        assert.ok(Math.abs(screen.width * 3 - screen.height * 4) <= step, `${screen.width}x${screen.height}`);
        assert.ok(screen.x >= 0 && screen.right <= shown.clientWidth, `screen from ${screen.x} to ${screen.right}`);
        assert.ok(screen.y >= 0 && screen.bottom <= viewport.height, `screen from ${screen.y} to ${screen.bottom}`);
        if (fills === "height") {
          // A phone on its side: the keys beside the screen.
          assert.ok(Math.abs(screen.x - 8) <= step, `left edge at ${screen.x}`);
          for (const key of shown.keys) assert.ok(key.x >= screen.right, `${key.name} at ${key.x}, over the screen`);
          assert.ok(shown.explore.x >= screen.right, `Explore at ${shown.explore.x}, over the screen`);
        } else if (beside) {
          const { column, explore } = shown;
          assert.ok(
            Math.abs(screen.x - column.x - (column.width - screen.width) / 2) <= step,
            `left edge at ${screen.x}`,
          );
          assert.ok(explore.x >= screen.right + 8 && explore.right <= shown.clientWidth, `Explore from ${explore.x}`);
          assert.ok(explore.y < screen.bottom, `Explore from ${explore.y}, under the screen`);
        } else {
          assert.ok(Math.abs(screen.x - (shown.clientWidth - screen.width) / 2) <= step, `left edge at ${screen.x}`);
          assert.ok(shown.explore.y >= screen.bottom, `Explore from ${shown.explore.y}, beside the screen`);
        }
        // The room across: the page's, or the column's beside the Explore panel.
        const across = beside ? shown.column.width : shown.clientWidth - 16;
        const devicePixels = (screen.width * ratio) / 640;
        if (whole) assert.equal(Math.round(screen.width * ratio), 640 * whole);
        else if (fills === "room") {
          // As large as the keys let it be: the lowest of them at the window's foot, or the screen
          // as wide as the window.
          const lowest = Math.max(...shown.keys.map((k) => k.bottom));
          assert.ok(
            viewport.height - lowest <= 12 || Math.abs(screen.width - across) <= 1,
            `keys end at ${lowest} of ${viewport.height}, the screen ${screen.width} wide`,
          );
        } else if (fills === "width") assert.ok(Math.abs(screen.width - across) <= 1, `${screen.width} wide`);
        else assert.ok(Math.abs(screen.height - (viewport.height - 16)) <= 1, `${screen.height} high`);
        assert.ok(smooth ? devicePixels < 1 : devicePixels >= 1, `${devicePixels} device pixels per pixel`);
        assert.equal(shown.rendering, smooth ? "auto" : "pixelated");

        assert.equal(shown.keys.length, 21);
        for (const key of shown.keys) {
          assert.ok(key.x >= 0 && key.right <= shown.clientWidth, `${key.name} from ${key.x} to ${key.right}`);
          assert.ok(key.height >= 40, `${key.name} ${key.height} high`);
          if (whole || fills === "room") assert.ok(key.bottom <= viewport.height, `${key.name} below the window`);
        }
        for (const key of shown.reached) {
          assert.equal(key.scrollX, 0, `${key.name} scrolled sideways`);
          assert.ok(
            key.top >= -0.5 && key.bottom <= viewport.height + 0.5,
            `${key.name} out of reach: ${key.top} to ${key.bottom}`,
          );
        }

        assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
        assert.equal(await page.title(), "Pelmorvian Function Grapher");
        assert.equal(await page.evaluate(() => document.compatMode), "CSS1Compat");
      });
    });
  }

  test("Full screen shows the screen alone at the largest whole scale, the keys back with a tap", async () => {
    await withPage({ viewport: { width: 1920, height: 1080 } }, async (page) => {
      await openGrapher(page, site.url, "mute");
      await page.locator("#full-screen").click();
      await page.waitForFunction(() => document.fullscreenElement === document.getElementById("grapher"));
      await page.waitForFunction(() => document.getElementById("screen").getBoundingClientRect().width === 1280);
      const alone = await page.evaluate(() => ({
        keys: getComputedStyle(document.getElementById("controls")).display,
        focus: document.activeElement.id,
        box: document.getElementById("screen").getBoundingClientRect().toJSON(),
      }));
      assert.equal(alone.keys, "none");
      assert.equal(alone.focus, "screen");
      assert.ok(
        Math.abs(alone.box.x - (1920 - 1280) / 2) <= 1 && Math.abs(alone.box.y - (1080 - 960) / 2) <= 1,
        JSON.stringify(alone.box),
      );
      // A key of the grapher's leaves them hidden; a tap brings them back, all in view.
      await page.keyboard.press("F2");
      await untilWaiting(page, 1);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("controls")).display), "none");
      await page.mouse.click(5, 5);
      await page.waitForFunction(() => getComputedStyle(document.getElementById("controls")).display !== "none");
      const back = await page.evaluate(() => ({
        keys: Math.max(
          ...Array.from(
            document.querySelectorAll("#controls button, #lessons button"),
            (b) => b.getBoundingClientRect().bottom,
          ),
        ),
        width: document.getElementById("screen").getBoundingClientRect().width,
      }));
      assert.ok(back.keys <= 1080, `keys end at ${back.keys}`);
      assert.ok(back.width > 1100, `the screen ${back.width} wide beside its keys`);
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(
        () => !document.fullscreenElement && !document.getElementById("grapher").classList.contains("keys-hidden"),
      );
    });
  });

  test("the screen follows the window as it is resized or turned", async () => {
    const steps = [
      { viewport: { width: 1400, height: 1100 }, width: 1280 },
      { viewport: { width: 390, height: 844 }, width: 374 },
      { viewport: { width: 844, height: 390 }, width: (374 * 4) / 3 },
      { viewport: { width: 2000, height: 1600 }, width: 1920 },
    ];
    await withPage({ viewport: steps[0].viewport }, async (page) => {
      await openGrapher(page, site.url, "mute");
      for (const { viewport, width } of steps) {
        await page.setViewportSize(viewport);
        await page.waitForFunction(
          (w) => Math.abs(document.getElementById("screen").getBoundingClientRect().width - w) < 0.5,
          width,
        );
        assert.ok(
          await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth),
        );
      }
    });
  });

  test("every key and the typing field show a focus ring when reached from the keyboard", async () => {
    await withPage({}, async (page) => {
      await openGrapher(page, site.url, "mute");
      const enabled = await page.locator(`:is(${keys}):not([disabled])`).count();
      const seen = new Map();
      for (let i = 0; i < 40 && seen.size < enabled; i++) {
        await page.keyboard.press("Tab");
        const focused = await page.evaluate((keys) => {
          const e = document.activeElement;
          if (!e.matches(keys)) return null;
          const style = getComputedStyle(e);
          return {
            name: e.id || e.textContent,
            visible: e.matches(":focus-visible"),
            outline: style.outlineStyle,
            width: parseFloat(style.outlineWidth),
          };
        }, keys);
        if (focused) seen.set(focused.name, focused);
      }
      assert.equal(seen.size, enabled, `reached ${[...seen.keys()].join(", ")}`);
      for (const { name, visible, outline, width } of seen.values()) {
        assert.ok(visible && outline !== "none" && width >= 2, `${name}: ${outline} ${width}px`);
      }
    });
  });

  test("a print shows the title, the screen across the paper in exact pixels and its description", async () => {
    await withPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 }, async (page) => {
      await openGrapher(page, site.url, "mute");
      await page.emulateMedia({ media: "print" });
      const printed = await page.evaluate(() => {
        const shown = (selector) => getComputedStyle(document.querySelector(selector)).display !== "none";
        const body = document.body;
        const screen = document.getElementById("screen");
        const box = screen.getBoundingClientRect();
        const style = getComputedStyle(body);
        return {
          hidden: [
            "#keys",
            "#controls",
            "#lessons",
            "#lesson-status",
            "#lesson-error",
            "#lesson-link-box",
            "#ended",
          ].filter(shown),
          shown: ["h1", "#screen", "#described"].filter(shown),
          screen: {
            width: box.width,
            height: box.height,
            bottom: box.bottom,
            rendering: getComputedStyle(screen).imageRendering,
          },
          bodyWidth: body.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
          background: style.backgroundColor,
          title: getComputedStyle(document.querySelector("h1")).color,
          describedTop: document.getElementById("described").getBoundingClientRect().top,
          titleBottom: document.querySelector("h1").getBoundingClientRect().bottom,
        };
      });
      assert.deepEqual(printed.hidden, []);
      assert.deepEqual(printed.shown, ["h1", "#screen", "#described"]);
      assert.ok(
        Math.abs(printed.screen.width - printed.bodyWidth) < 0.5,
        `${printed.screen.width} in ${printed.bodyWidth}`,
      );
      assert.ok(Math.abs(printed.screen.width * 3 - printed.screen.height * 4) <= 1);
      assert.equal(printed.screen.rendering, "pixelated");
      assert.equal(printed.background, "rgb(255, 255, 255)");
      assert.equal(printed.title, "rgb(0, 0, 0)");
      assert.ok(printed.titleBottom <= printed.describedTop && printed.screen.bottom <= printed.describedTop);

      const pdf = join(work, "print.pdf");
      await page.pdf({ path: pdf, format: "A4" });
      assert.equal(readFileSync(pdf).subarray(0, 5).toString("latin1"), "%PDF-");
    });
  });

  // Pages of a PDF as Chromium writes them: one page object each.
  const pagesOf = (file) =>
    (
      readFileSync(file)
        .toString("latin1")
        .match(/\/Type\s*\/Page[^s]/g) || []
    ).length;

  for (const format of ["A4", "Letter"]) {
    for (const landscape of [false, true]) {
      test(`a print on ${format} ${landscape ? "landscape" : "portrait"} is one page`, async () => {
        await withPage({ viewport: { width: 1280, height: 900 } }, async (page) => {
          await openGrapher(page, site.url, "mute&plotRate=0");
          await typeKeys(page, "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}");
          const pdf = join(work, `print-${format}-${landscape}.pdf`);
          await page.pdf({
            path: pdf,
            format,
            landscape,
            margin: { top: "15mm", bottom: "15mm", left: "15mm", right: "15mm" },
          });
          assert.equal(pagesOf(pdf), 1);
        });
      });
    }
  }

  // WCAG's contrast of an sRGB colour against white paper.
  const contrastOnWhite = (rgb) => {
    const [r, g, b] = rgb.map((c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4));
    return 1.05 / (0.2126 * r + 0.7152 * g + 0.0722 * b + 0.05);
  };

  // The colours themselves, state by state, are print.test.mjs's.
  test("the ink-saving print swaps black and white and darkens the other colours; the choice is remembered", async () => {
    await withPage({ viewport: { width: 1280, height: 900 } }, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await typeKeys(page, "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}");
      await page.locator("#ink-saving").check();
      await page.reload();
      await untilWaiting(page, 0);
      assert.equal(await page.locator("#ink-saving").isChecked(), true);
      await typeKeys(page, "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}");
      await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
      await page.emulateMedia({ media: "print" });
      const seen = await page.evaluate(() => {
        const read = (id) => document.getElementById(id).getContext("2d").getImageData(0, 0, 640, 480).data;
        const screen = read("screen");
        const printed = read("print-screen");
        const colour = (p, i) => `${p[i]},${p[i + 1]},${p[i + 2]}`;
        const pairs = {};
        for (let i = 0; i < screen.length; i += 4) pairs[`${colour(screen, i)}>${colour(printed, i)}`] = true;
        const shown = (id) => getComputedStyle(document.getElementById(id)).display !== "none";
        return { pairs: Object.keys(pairs).sort(), screen: shown("screen"), printed: shown("print-screen") };
      });
      assert.equal(seen.screen, false);
      assert.equal(seen.printed, true);
      for (const pair of seen.pairs) {
        const [from, to] = pair.split(">");
        if (from === "0,0,0" || from === "255,255,255") {
          assert.equal(to, from === "0,0,0" ? "255,255,255" : "0,0,0", pair);
        } else {
          const [before, after] = [from, to].map((c) => contrastOnWhite(c.split(",").map(Number)));
          assert.ok(after >= 3 && after >= before, `${pair}: ${before.toFixed(2)} to ${after.toFixed(2)} on white`);
        }
      }
      assert.ok(seen.pairs.includes("0,0,0>255,255,255") && seen.pairs.length >= 4, seen.pairs.join(" "));
      const pdf = join(work, "ink.pdf");
      await page.pdf({ path: pdf, format: "A4", landscape: true });
      assert.equal(pagesOf(pdf), 1);
    });
  });

  test("in full screen a lesson's caption and replay controls stay under the screen, the keys hidden", async () => {
    await withPage({ viewport: { width: 1366, height: 768 } }, async (page) => {
      await page.goto(`${site.url}?test&mute&lesson=lessons/amplitude.keys`);
      await page.evaluate(() => {
        const speed = document.getElementById("replay-speed");
        speed.value = "0";
        speed.dispatchEvent(new Event("change"));
      });
      // At the lesson's first step point.
      await page.waitForFunction(
        () => Module.grapherReplay?.paused && Module.grapherState?.waiting && !document.getElementById("replay").hidden,
        null,
        { timeout: 60000 },
      );
      await page.locator("#full-screen").click();
      await page.waitForFunction(() => document.fullscreenElement === document.getElementById("grapher"));
      await page.waitForTimeout(100);
      const shown = await page.evaluate(() => {
        const part = (id) => {
          const e = document.getElementById(id);
          return {
            display: getComputedStyle(e).display,
            text: e.textContent.trim(),
            ...e.getBoundingClientRect().toJSON(),
          };
        };
        return {
          screen: part("screen"),
          caption: part("caption"),
          replay: part("replay"),
          controls: part("controls"),
          lessons: part("lessons"),
          height: innerHeight,
          width: innerWidth,
        };
      });
      const { screen, caption, replay } = shown;
      assert.equal(shown.controls.display, "none");
      assert.equal(shown.lessons.display, "none");
      assert.equal(
        caption.text.split("\n")[0].replace(/\s+N or Page Down.*$/s, ""),
        "A sine with amplitude 1: it rises to 1 at 90° and falls to -1 at 270°.",
      );
      assert.match(caption.text, /N or Page Down: next\s+step · Page Up: back$/);
      assert.notEqual(replay.display, "none");
      assert.ok(screen.top >= 0 && screen.left >= 0 && screen.right <= shown.width, JSON.stringify(screen));
      assert.ok(caption.top >= screen.bottom && replay.top >= caption.bottom, JSON.stringify(shown));
      assert.ok(replay.bottom <= shown.height, `the replay controls end at ${replay.bottom} of ${shown.height}`);
      // The screen gives up no more room than they take.
      assert.ok(screen.height >= shown.height - (replay.bottom - screen.bottom) - 24, `${screen.height} high`);
    });
  });
});

// The graph is the screen's rows 0 to 359; in view means inside the window.
const graphBox = () => {
  const s = document.getElementById("screen").getBoundingClientRect();
  return { left: s.left, right: s.right, top: s.top, bottom: s.top + (s.height * 360) / 480 };
};
const linkedPair =
  "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}{F1}y{Enter}cos{Enter}1{Enter}180{Enter}30,-1{Enter}";
// The function's sliders, and Listen's volume beside Trace and Listen.
const sliders = [
  "listen-volume",
  ...["amplitude", "period", "horizontal shift", "vertical shift"].flatMap((v) => [`Primary ${v}`, `Secondary ${v}`]),
];

// Where the graph and `element` (the focused one by default) lie once the page has settled: both
// boxes, the window's size, and whether the element is the one seen at its centre (not under the
// screen).
function whereIs(page, selector = null) {
  return page.evaluate(
    ([selector, graph]) =>
      new Promise((resolve) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const e = selector ? document.querySelector(selector) : document.activeElement;
            const r = e.getBoundingClientRect();
            const at = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            resolve({
              name: e.getAttribute("aria-label") || e.id,
              slider: e.type === "range",
              inExplore: !!e.closest("#explore"),
              box: r.toJSON(),
              graph: new Function(`return (${graph})()`)(),
              seen: e === at || e.contains(at),
              width: document.documentElement.clientWidth,
              height: window.innerHeight,
            });
          }),
        ),
      ),
    [selector, graphBox.toString()],
  );
}

function assertInView(where, what) {
  const inside = (b) =>
    b.left >= -0.5 && b.top >= -0.5 && b.right <= where.width + 0.5 && b.bottom <= where.height + 0.5;
  assert.ok(
    inside(where.graph),
    `${what}: the graph at ${JSON.stringify(where.graph)} in ${where.width}x${where.height}`,
  );
  assert.ok(
    inside(where.box),
    `${what}: ${where.name} at ${JSON.stringify(where.box)} in ${where.width}x${where.height}`,
  );
  assert.ok(where.seen, `${what}: ${where.name} is under something`);
}

const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
async function violations(page) {
  await page.addScriptTag({ path: axeScript });
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

describe("the graph in view with the Explore panel", { concurrency: 3 }, () => {
  const views = [
    { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
    { viewport: { width: 1366, height: 768 }, deviceScaleFactor: 1 },
    { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1 },
    { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  ];
  for (const options of views) {
    const size = `${options.viewport.width}x${options.viewport.height}`;

    test(`at ${size}, each control of Explore reached with Tab is in view with the graph; no accessibility rule is broken`, async () => {
      await withPage(options, async (page) => {
        await openGrapher(page, site.url, "mute&plotRate=0");
        await typeKeys(page, linkedPair);
        await page.locator("#explore fieldset[data-slot='2']:not([disabled])").waitFor();
        await page.locator("#screen").focus();
        const reached = [];
        for (let i = 0; i < 80 && !reached.includes("Secondary vertical shift"); i++) {
          await page.keyboard.press("Tab");
          const where = await whereIs(page);
          if (!where.inExplore) continue;
          assertInView(where, `focused by Tab at ${size}`);
          if (where.slider) reached.push(where.name);
        }
        assert.deepEqual(reached.sort(), [...sliders].sort());
        assert.deepEqual(await violations(page), []);
      });
    });

    test(`at ${size}, a slider dragged and the trace's line are in view with the graph`, async () => {
      await withPage(options, async (page) => {
        await openGrapher(page, site.url, "mute&plotRate=0");
        await typeKeys(page, linkedPair);
        await page.locator("#explore fieldset[data-slot='2']:not([disabled])").waitFor();
        // The trace, from the screen at the top of the page and again from its very foot.
        await page.locator("#screen").focus();
        await page.keyboard.press("Alt+t");
        await page.keyboard.press("ArrowRight");
        await page.waitForFunction(() => document.getElementById("trace-readout").textContent !== "");
        assertInView(await whereIs(page, "#trace-readout"), `tracing at ${size}`);
        await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
        await page.keyboard.press("ArrowRight");
        assertInView(await whereIs(page, "#trace-readout"), `tracing at ${size}, scrolled to the foot`);
        await page.keyboard.press("Escape");
        // The last slider, held and moved from where it is scrolled into view.
        const slider = page.getByRole("slider", { name: "Secondary vertical shift", exact: true });
        await slider.scrollIntoViewIfNeeded();
        const box = await slider.boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.mouse.move(box.x + box.width * 0.7, box.y + box.height / 2, { steps: 4 });
        const held = await whereIs(page, "#explore fieldset[data-slot='2'] input[data-key='vShift'][type='range']");
        await page.mouse.up();
        assertInView(held, `dragging at ${size}`);
      });
    });
  }
});

// The screen as the display shows it, in device pixels: a screenshot of the window.
async function shownPixels(page) {
  const shot = decodePng(await page.screenshot({ scale: "device" }));
  const place = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { x: r.x * devicePixelRatio, y: r.y * devicePixelRatio, width: r.width * devicePixelRatio };
  });
  return { shot, ...place };
}

describe("the screen's pixels on the display", () => {
  // Whole: exactly one of the program's colours in each device pixel. Fractional: each line one
  // pixel wide (both ways) covers the device pixels it lies on in the share it covers, the same
  // for every line, blending only at its two edges.
  const scales = [
    { viewport: { width: 1920, height: 1080 }, ratio: 1, whole: 2 },
    { viewport: { width: 1400, height: 1100 }, ratio: 2, whole: 4 },
    // 853⅓ CSS pixels, which the browser lays out to 1/64 of one: one colour in each device pixel
    // still, but a row of them may be a device pixel short.
    { viewport: { width: 1000, height: 800 }, ratio: 1.5, whole: 2, inexact: true },
    { viewport: { width: 1366, height: 768 }, ratio: 1 },
    { viewport: { width: 1366, height: 768 }, ratio: 1.25 },
    { viewport: { width: 1920, height: 1080 }, ratio: 1.25 },
    { viewport: { width: 390, height: 844 }, ratio: 3 },
  ];
  for (const { viewport, ratio, whole, inexact } of scales) {
    test(`at ${viewport.width}x${viewport.height}, ${ratio} device pixels per CSS pixel, the screen is drawn ${whole ? `at ${whole} device pixels a pixel` : "evenly"}`, async () => {
      await withPage({ viewport, deviceScaleFactor: ratio }, async (page) => {
        await openGrapher(page, site.url, "mute&plotRate=0");
        await typeKeys(page, "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}");
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const rgb = await canvasRgb(page);
        const shown = await shownPixels(page);
        const { shot, width } = shown;
        const scale = Math.abs(width - Math.round(width)) < 0.05 ? Math.round(width) / 640 : width / 640;
        const pixel = (x, y) => rgb.subarray((y * 640 + x) * 3, (y * 640 + x) * 3 + 3).join(",");
        const device = (X, Y) => shot.rgb.subarray((Y * shot.width + X) * 3, (Y * shot.width + X) * 3 + 3);
        // The browser paints the screen from a whole device pixel near where the page lays it:
        // the one of those that the picture fits best.
        const origins = [];
        for (let dy = -2; dy <= 2; dy++) {
          for (let dx = -2; dx <= 2; dx++) origins.push([Math.round(shown.x) + dx, Math.round(shown.y) + dy]);
        }
        if (whole) {
          assert.ok(Math.abs(scale - whole) < 1e-6, `${scale} device pixels a pixel`);
          // Device pixels not their pixel's colour from an origin, up to `enough` of them.
          const misses = ([ox, oy], enough) => {
            let wrong = 0;
            let first = "";
            for (let Y = 0; Y < 480 * whole && wrong < enough; Y++) {
              for (let X = 0; X < 640 * whole; X++) {
                const p = ((Math.floor(Y / whole) * 640 + Math.floor(X / whole)) * 3) | 0;
                const d = ((oy + Y) * shot.width + ox + X) * 3;
                const same = rgb[p] === shot.rgb[d] && rgb[p + 1] === shot.rgb[d + 1] && rgb[p + 2] === shot.rgb[d + 2];
                if (!same && !wrong++) first = `${X},${Y}`;
              }
            }
            return { wrong, first };
          };
          if (inexact) {
            // Each device pixel inside the screen's edge one of the picture's colours, unblended.
            const colours = new Set();
            for (let i = 0; i < rgb.length; i += 3) colours.add(rgb.subarray(i, i + 3).join(","));
            const [ox, oy] = origins[12];
            let blended = 0;
            for (let Y = 2; Y < 480 * whole - 2; Y++) {
              for (let X = 2; X < 640 * whole - 2; X++) if (!colours.has(device(ox + X, oy + Y).join(","))) blended++;
            }
            assert.equal(blended, 0, `${blended} device pixels blended`);
            return;
          }
          const best = origins.find((o) => misses(o, 1).wrong === 0) ? { wrong: 0 } : misses(origins[12], Infinity);
          assert.equal(
            best.wrong,
            0,
            `${best.wrong} device pixels not their pixel's colour, the first at ${best.first}`,
          );
          return;
        }
        assert.ok(Math.abs(scale - Math.round(scale)) > 0.01, `${scale} device pixels a pixel`);
        // Lines one pixel wide on a plain ground, across and down.
        const lines = [];
        for (const down of [true, false]) {
          const at = (u, v) => (down ? pixel(u, v) : pixel(v, u));
          const [us, vs] = down ? [640, 480] : [480, 640];
          for (let v = 1; v < vs - 1; v += 5) {
            for (let u = 2; u < us - 2; u++) {
              const line = at(u, v);
              const ground = at(u - 1, v);
              if (line === ground) continue;
              let alone = true;
              for (const dv of [-1, 0, 1]) {
                for (const du of [-2, -1, 0, 1, 2]) alone &&= at(u + du, v + dv) === (du ? ground : line);
              }
              if (alone)
                lines.push({ down, u, v, line: line.split(",").map(Number), ground: ground.split(",").map(Number) });
            }
          }
        }
        assert.ok(
          lines.filter((l) => l.down).length >= 20 && lines.filter((l) => !l.down).length >= 20,
          `${lines.length} lines`,
        );
        // How much of its line's colour each device pixel across a line holds, from the device
        // pixel the pixel before it starts in to the one the pixel after it ends in.
        const measure = ([ox, oy]) =>
          lines.map(({ down, u, v, line, ground }) => {
            const along = Math.floor((down ? oy : ox) + (v + 0.5) * scale);
            const from = Math.floor((down ? ox : oy) + (u - 1) * scale);
            const to = Math.floor((down ? ox : oy) + (u + 2) * scale);
            const d = line.map((c, i) => c - ground[i]);
            const dd = d.reduce((sum, c) => sum + c * c, 0);
            const shares = [];
            for (let w = from; w < to; w++) {
              const p = down ? device(w, along) : device(along, w);
              shares.push(d.reduce((sum, c, i) => sum + c * (p[i] - ground[i]), 0) / dd);
            }
            const where = `the line ${down ? "down" : "across"} at ${u},${v}: ${shares.map((c) => c.toFixed(2)).join(" ")}`;
            return {
              where,
              covered: shares.reduce((a, b) => a + b, 0),
              touched: shares.filter((c) => c > 0.02).length,
            };
          });
        const worst = (m) => Math.max(...m.map((l) => Math.abs(l.covered - scale)));
        const best = origins.map(measure).sort((a, b) => worst(a) - worst(b))[0];
        for (const { where, covered, touched } of best) {
          assert.ok(Math.abs(covered - scale) <= 0.1, `${where} covers ${covered.toFixed(2)} of ${scale.toFixed(2)}`);
          assert.ok(touched <= Math.ceil(scale) + 1, `${where} spreads over ${touched} device pixels`);
        }
      });
    });
  }
});
