// The page on paper: every state of it (the start screen, a plot, a linked pair, the Explore panel
// in use, a lesson's caption) one page on A4 and US Letter, upright and across, with and without
// ink-saving, the screen as large as the page leaves it; ink-saving print dark on white paper,
// every colour at 3:1 or more against it, each keeping its hue and its place among the others.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { withBrowserAndSite } from "./browser.mjs";
import { openGrapher, typeKeys, withLoggedPage } from "./grapher_page.mjs";

let browser, site, work;
withBrowserAndSite((b, s) => ([browser, site] = [b, s]));
before(() => (work = mkdtempSync(join(tmpdir(), "pelmorvian-print-"))));
after(() => work && rmSync(work, { recursive: true, force: true }));

const withPage = (options, body) => withLoggedPage(browser, body, options);

// Pages of a PDF as Chromium writes them: one page object each.
const pagesOf = (file) =>
  (
    readFileSync(file)
      .toString("latin1")
      .match(/\/Type\s*\/Page[^s]/g) || []
  ).length;

// The program's 16 colours (its default palette, attribute 6 a dark yellow).
const palette = [
  [0, 0, 0],
  [0, 0, 170],
  [0, 170, 0],
  [0, 170, 170],
  [170, 0, 0],
  [170, 0, 170],
  [170, 170, 0],
  [170, 170, 170],
  [85, 85, 85],
  [85, 85, 255],
  [85, 255, 85],
  [85, 255, 255],
  [255, 85, 85],
  [255, 85, 255],
  [255, 255, 85],
  [255, 255, 255],
];

// WCAG's relative luminance of an sRGB colour, and its contrast against white.
const luminance = (rgb) => {
  const [r, g, b] = rgb.map((c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const contrastOnWhite = (rgb) => 1.05 / (luminance(rgb) + 0.05);

const sine = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}";
const linked = `${sine}{F1}y{Enter}cos{Enter}1{Enter}180{Enter}30,-1{Enter}{F3}{Right}{Enter}{F4}{Right}{Enter}`;

// Each state, reached in a page of the given size.
const states = [
  { name: "the start screen", open: (page) => openGrapher(page, site.url, "mute&plotRate=0") },
  {
    name: "a plot",
    open: async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await typeKeys(page, sine);
    },
  },
  {
    name: "a linked pair with connection bars and summation",
    open: async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await typeKeys(page, linked);
    },
  },
  {
    name: "the Explore panel in use, tracing",
    open: async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await typeKeys(page, linked);
      await page.locator("#explore fieldset[data-slot='2']:not([disabled])").waitFor();
      await page.keyboard.press("Alt+t");
      await page.keyboard.press("ArrowRight");
      await page.getByRole("slider", { name: "Secondary period", exact: true }).focus();
    },
  },
  {
    name: "a lesson's caption",
    open: async (page) => {
      await page.goto(`${site.url}?test&mute&lesson=lessons/linked-pair.keys`);
      await page.waitForFunction(
        () =>
          Module.grapherReplay?.paused && Module.grapherState?.waiting && !document.getElementById("caption").hidden,
        null,
        { timeout: 60000 },
      );
    },
  },
];

// The paper sizes, and the room inside the page's margins (15 mm) in CSS pixels (96 to the inch).
const papers = [
  { format: "A4", width: 210, height: 297 },
  { format: "Letter", width: 215.9, height: 279.4 },
].flatMap((p) =>
  [false, true].map((landscape) => {
    const [w, h] = landscape ? [p.height, p.width] : [p.width, p.height];
    const px = (mm) => Math.floor(((mm - 30) * 96) / 25.4);
    return { format: p.format, landscape, room: { width: px(w), height: px(h) } };
  }),
);
const paperName = ({ format, landscape }) => `${format} ${landscape ? "landscape" : "portrait"}`;

describe("a print of every state is one page", { concurrency: 2 }, () => {
  for (const state of states) {
    test(`${state.name}: one page on each paper either way round, with and without ink-saving, the screen filling its room`, async () => {
      await withPage({ viewport: { width: 1280, height: 800 } }, async (page) => {
        await state.open(page);
        for (const ink of [false, true]) {
          await page.locator("#ink-saving").setChecked(ink);
          await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
          for (const paper of papers) {
            const pdf = join(work, `${state.name.replace(/\W+/g, "-")}-${ink}-${paper.format}-${paper.landscape}.pdf`);
            await page.pdf({ path: pdf, format: paper.format, landscape: paper.landscape });
            assert.equal(pagesOf(pdf), 1, `${paperName(paper)}${ink ? ", ink-saving" : ""}`);
          }
        }
        // As the paper lays it out: the screen as wide as the page, or as tall as the title,
        // caption and description leave it, all of them inside the page.
        await page.emulateMedia({ media: "print" });
        for (const paper of papers) {
          await page.setViewportSize(paper.room);
          const laid = await page.evaluate(() => {
            const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
            const shown = ["#screen", "#print-screen"].find(
              (s) => getComputedStyle(document.querySelector(s)).display !== "none",
            );
            return { screen: box(shown), described: box("#described"), title: box("h1"), caption: box("#caption") };
          });
          const { screen, described, title } = laid;
          const where = `${paperName(paper)}: ${JSON.stringify(laid)}`;
          assert.ok(Math.abs(screen.width * 3 - screen.height * 4) <= 2, where);
          assert.ok(screen.top >= title.bottom && described.top >= screen.bottom, where);
          assert.ok(described.bottom <= paper.room.height + 1, where);
          const wide = Math.abs(screen.width - paper.room.width) <= 1;
          const tall = paper.room.height - described.bottom <= 2;
          assert.ok(wide || tall, `${where}: the screen could be larger`);
        }
        await page.emulateMedia({ media: "screen" });
      });
    });
  }
});

describe("ink-saving print", () => {
  test("puts the screen on white paper in dark colours: black and white swapped, every other colour darkened to 3:1 at least, its hue kept, its pair apart", async () => {
    const seen = new Map(); // each colour of the screens, and what ink-saving printed it as
    await withPage({ viewport: { width: 1280, height: 800 } }, async (page) => {
      // The start screen has every colour of the palette (its swatches, the menu); the linked
      // pair's curves are the dark of its colour set, its bars and summation the light.
      await openGrapher(page, site.url, "mute&plotRate=0");
      await page.locator("#ink-saving").check();
      // The check box keeps the keys typed at it: the screen takes them.
      await page.locator("#screen").focus();
      for (const keys of ["", linked]) {
        if (keys) await typeKeys(page, keys);
        await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
        const pairs = await page.evaluate(() => {
          const read = (id) => document.getElementById(id).getContext("2d").getImageData(0, 0, 640, 480).data;
          const [screen, printed] = [read("screen"), read("print-screen")];
          const pairs = {};
          for (let i = 0; i < screen.length; i += 4) {
            pairs[`${screen[i]},${screen[i + 1]},${screen[i + 2]}`] = [printed[i], printed[i + 1], printed[i + 2]];
          }
          return pairs;
        });
        for (const [from, to] of Object.entries(pairs)) {
          const known = seen.get(from);
          if (known) assert.deepEqual(to, known, `${from} printed two ways`);
          seen.set(from, to);
        }
      }
      await page.emulateMedia({ media: "print" });
      assert.equal(await page.locator("#screen").isVisible(), false);
      assert.equal(await page.locator("#print-screen").isVisible(), true);
    });

    const key = (rgb) => rgb.join(",");
    for (const colour of palette) assert.ok(seen.has(key(colour)), `${key(colour)} not on the screens`);
    assert.equal(seen.size, 16, [...seen.keys()].join(" "));
    assert.deepEqual(seen.get("0,0,0"), [255, 255, 255]);
    assert.deepEqual(seen.get("255,255,255"), [0, 0, 0]);
    for (const [from, to] of seen) {
      if (from === "0,0,0" || from === "255,255,255") continue;
      const before = from.split(",").map(Number);
      const contrast = contrastOnWhite(to);
      assert.ok(contrast >= 3, `${from} printed ${key(to)}: ${contrast.toFixed(2)}:1 on white`);
      assert.ok(luminance(to) <= luminance(before) + 1e-9, `${from} printed ${key(to)}, lighter`);
      // Its hue: the channels keep their order, each scaled alike.
      for (const [i, j] of [
        [0, 1],
        [1, 2],
        [0, 2],
      ]) {
        const was = Math.sign(before[i] - before[j]);
        const is = Math.abs(to[i] - to[j]) <= 2 ? 0 : Math.sign(to[i] - to[j]);
        assert.equal(is, was, `${from} printed ${key(to)}: channels ${i} and ${j}`);
      }
    }
    // A colour set's dark colour (its curves) and light one (its bars and summation) stay apart
    // on paper, the light one the lighter.
    for (let c = 1; c <= 6; c++) {
      const [dark, light] = [seen.get(key(palette[c])), seen.get(key(palette[c + 8]))];
      assert.ok(
        luminance(light) > luminance(dark),
        `${key(palette[c + 8])} printed no lighter than ${key(palette[c])}`,
      );
    }
  });

  test("the start screen's light colours, which fell below 1.4:1 on white, reach 3:1", async () => {
    await withPage({ viewport: { width: 1280, height: 800 } }, async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await page.locator("#ink-saving").check();
      await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
      const printed = await page.evaluate(() => {
        const data = document.getElementById("print-screen").getContext("2d").getImageData(0, 0, 640, 480).data;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4) colours.add(`${data[i]},${data[i + 1]},${data[i + 2]}`);
        return [...colours];
      });
      // Yellow, light cyan and light green on the screen: 1.07, 1.23 and 1.33 to 1 as they are.
      for (const [rgb, was] of [
        [[255, 255, 85], 1.07],
        [[85, 255, 255], 1.23],
        [[85, 255, 85], 1.33],
      ]) {
        assert.ok(Math.abs(contrastOnWhite(rgb) - was) < 0.005, `${rgb}: ${contrastOnWhite(rgb)}`);
        assert.ok(!printed.includes(rgb.join(",")), `${rgb} printed as it is`);
      }
      const paper = printed.filter((c) => c !== "255,255,255").map((c) => c.split(",").map(Number));
      assert.ok(paper.length >= 14, printed.join(" "));
      for (const rgb of paper) assert.ok(contrastOnWhite(rgb) >= 3, `${rgb}: ${contrastOnWhite(rgb).toFixed(2)}:1`);
    });
  });
});
