// The page on paper: every state of it (the start screen, a plot, a linked pair, the Explore panel
// in use, a lesson's caption) one page on A4 and US Letter, upright and across, with and without
// ink-saving, the screen as large as the page leaves it.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, servedSite } from "./browser.mjs";
import { openGrapher, typeKeys } from "./grapher_page.mjs";

let browser, site, work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), "pelmorvian-print-"));
  [browser, site] = await Promise.all([launch(), servedSite()]);
});
after(async () => {
  await browser?.close();
  await site?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

async function withPage(options, body) {
  const context = await browser.newContext(options);
  try {
    return await body(await context.newPage());
  } finally {
    await context.close();
  }
}

// Pages of a PDF as Chromium writes them: one page object each.
const pagesOf = (file) =>
  (
    readFileSync(file)
      .toString("latin1")
      .match(/\/Type\s*\/Page[^s]/g) || []
  ).length;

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
