// Lessons as a teacher writes and plays them: the site's library replays to the headless screens,
// captions and step points with the replay's controls, links that survive a chat client, several
// lessons in a row, a recording begun on a graph, the session back after a reload, F6 over work
// not kept, and storage that is refused.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { createRequire } from "node:module";
import { siteFolder } from "./browser.mjs";
import {
  browserAndSite,
  canvasRgb,
  openGrapher,
  pixelDifference,
  playThrough,
  runNative,
  typeKeys,
  untilReplayed,
  untilWaiting,
  withLoggedPage,
} from "./grapher_page.mjs";
import { deflateRawSync } from "node:zlib";

const lessonCode = (script) => Buffer.from(deflateRawSync(Buffer.from(script, "utf8"))).toString("base64url");

const held = browserAndSite();

const withPage = (body, options) => withLoggedPage(held.browser, body, options);
const shipped = readdirSync(join(siteFolder, "lessons")).filter((f) => f.endsWith(".keys"));
const lessonText = (name) => readFileSync(join(siteFolder, "lessons", name), "utf8");

async function expectScreen(page, expectedRgb) {
  const difference = pixelDifference(await canvasRgb(page), expectedRgb);
  assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
}

// The replay at its instant speed, as the speed choice sets it.
const instant = (page) =>
  page.evaluate(() => {
    document.getElementById("replay-speed").value = "0";
    document.getElementById("replay-speed").dispatchEvent(new Event("change"));
  });

// The library as a class meets it: each topic in the order its first lesson comes, and under it
// its lessons, each with its level.
const library = [
  [
    "Amplitude and period",
    [
      ["Amplitude", "first steps"],
      ["Negative amplitude", "first steps"],
      ["Period", "first steps"],
      ["Period and frequency", "next"],
    ],
  ],
  ["Reading the screen", [["Reading the side panel", "first steps"]]],
  [
    "Shifts",
    [
      ["Phase shift", "first steps"],
      ["Vertical shift", "first steps"],
      ["Shifts together", "next"],
    ],
  ],
  [
    "Two functions",
    [
      ["A linked pair", "next"],
      ["The summation curve", "further"],
    ],
  ],
  [
    "Poles",
    [
      ["Tangent and its poles", "next"],
      ["Cosecant", "further"],
      ["Secant", "further"],
      ["Cotangent", "further"],
    ],
  ],
  [
    "Challenges: match the curve",
    [
      ["Match amplitude and period", "next"],
      ["Match the shifts", "next"],
      ["Match a linked pair", "further"],
    ],
  ],
];

const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

describe("the site's library", () => {
  test("ships seventeen lessons, each with a first line of title and summary", () => {
    for (const name of [
      "amplitude",
      "negative-amplitude",
      "period",
      "frequency",
      "side-panel",
      "phase-shift",
      "vertical-shift",
      "shifts-together",
      "linked-pair",
      "summation",
      "tan-poles",
      "cosecant",
      "secant",
      "cotangent",
      "match-amplitude-period",
      "match-shifts",
      "match-linked-pair",
    ]) {
      assert.ok(shipped.includes(`${name}.keys`), name);
    }
    assert.equal(shipped.length, 17);
    for (const name of shipped) assert.match(lessonText(name), /^\{# [^:}]+: [^}]+\}\n/, name);
  });

  // A lesson with goals waits at each until it is met (web/tests/goals.test.mjs).
  for (const name of shipped.filter((n) => !lessonText(n).includes("{goal "))) {
    test(`lessons/${name} replays instantly, step by step, to its headless screen`, async () => {
      await withPage(async (page, context, console) => {
        await page.goto(`${held.site.url}?test&mute&lesson=lessons/${name}`);
        await instant(page);
        await playThrough(page, 2);
        await expectScreen(page, runNative(lessonText(name)).rgb);
        assert.deepEqual(console, []);
      });
    });
  }

  test("the Lessons list shows each lesson with its picture and opens it", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&replayDelay=0");
      await page.locator("#library summary").click();
      const items = page.locator("#library-list button");
      await items.nth(16).waitFor();
      assert.equal(await items.count(), 17);
      assert.match(await items.first().textContent(), /^Amplitude.*how tall the wave is/);
      const pictures = await page.$$eval("#library-list img", (all) => all.map((i) => i.getAttribute("src")));
      assert.deepEqual(pictures.slice(0, 2), ["lessons/amplitude.png", "lessons/negative-amplitude.png"]);
      await instant(page);
      await items.nth(1).click();
      await playThrough(page, 2);
      await expectScreen(page, runNative(lessonText("negative-amplitude.keys")).rgb);
    });
  });

  test("the Lessons list groups the lessons by topic, each with its level and a picture of 320×240 loaded lazily; no accessibility rule is broken", async () => {
    await withPage(
      async (page) => {
        await openGrapher(page, held.site.url, "mute&plotRate=0");
        await page.locator("#library summary").click();
        await page.locator("#library-list button").nth(13).waitFor();
        const shown = await page.$$eval("#library-list section", (groups) =>
          groups.map((g) => [
            g.querySelector("h2").textContent,
            Array.from(g.querySelectorAll("button"), (b) => [
              b.querySelector("strong").textContent,
              b.querySelector(".lesson-level").textContent,
            ]),
          ]),
        );
        assert.deepEqual(
          shown,
          library.map(([topic, lessons]) => [topic, lessons.map(([title, level]) => [title, `Level: ${level}`])]),
        );
        const names = await page.$$eval("#library-list section", (groups) =>
          groups.map((g) => document.getElementById(g.getAttribute("aria-labelledby")).textContent),
        );
        assert.deepEqual(
          names,
          library.map(([topic]) => topic),
        );
        const pictures = await page.$$eval("#library-list img", (all) =>
          all.map((i) => {
            const box = i.getBoundingClientRect();
            return [
              i.getAttribute("loading"),
              i.getAttribute("width"),
              i.getAttribute("height"),
              box.width,
              box.height,
            ];
          }),
        );
        assert.equal(pictures.length, 17);
        for (const picture of pictures) assert.deepEqual(picture, ["lazy", "320", "240", 320, 240]);
        // Each picture is the lesson's own, at the program's whole size, once it is in view.
        const last = page.locator("#library-list img").last();
        await last.scrollIntoViewIfNeeded();
        await page.waitForFunction(() => {
          const i = [...document.querySelectorAll("#library-list img")].at(-1);
          return i.complete && i.naturalWidth > 0;
        });
        assert.deepEqual(await last.evaluate((i) => [i.getAttribute("src"), i.naturalWidth, i.naturalHeight]), [
          "lessons/match-linked-pair.png",
          640,
          480,
        ]);
        await page.addScriptTag({ path: axeScript });
        const result = await page.evaluate(() => window.axe.run(document));
        assert.deepEqual(
          result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
          [],
        );
      },
      { viewport: { width: 1280, height: 800 } },
    );
  });
});

describe("captions, step points and the replay's controls", () => {
  const lesson = "{# a test}{caption First words}{F2}{Right}{Enter}{pause}{caption Second words}{F2}{Right}{Enter}";

  test("a caption shows on the caption line and in the live region; a step point waits for Next", async () => {
    await withPage(async (page) => {
      await page.goto(`${held.site.url}?test&mute&replayDelay=0#keys=${encodeURIComponent(lesson)}`);
      await page.waitForFunction(() => Module.grapherReplay.paused && Module.grapherState.waiting);
      assert.equal(await page.locator("#caption-text").textContent(), "First words");
      assert.match(await page.locator("#said").textContent(), /First words/);
      assert.equal(await page.locator("#lesson-status").textContent(), "Step 1 of 2 done: Next goes on to step 2.");
      const bar = page.locator("#replay-progress");
      assert.equal(await bar.getAttribute("role"), "progressbar");
      assert.equal(await bar.getAttribute("aria-valuetext"), "Step 2 of 2, 3 of 6 keys");
      await expectScreen(page, runNative("{F2}{Right}{Enter}").rgb);
      // N outside the screen is Next.
      await page.locator("#replay-next").focus();
      await page.keyboard.press("n");
      await untilReplayed(page, 2);
      assert.equal(await page.locator("#caption-text").textContent(), "Second words");
      assert.equal(await page.locator("#replay").isVisible(), false);
      await expectScreen(page, runNative(lesson).rgb);
    });
  });

  test("Pause holds the replay, Next without step points gives one key, a key of the user takes over", async () => {
    const keys = "{F2}{Right}{Enter}".repeat(4);
    await withPage(async (page) => {
      await page.goto(`${held.site.url}?test&mute&plotRate=0&replayDelay=200#keys=${encodeURIComponent(keys)}`);
      await page.waitForFunction(() => Module.grapherState.replaying);
      await page.locator("#replay-pause").click();
      assert.equal(await page.locator("#replay-pause").textContent(), "Resume");
      const stopped = await page.evaluate(async () => {
        await new Promise((r) => setTimeout(r, 600));
        return document.getElementById("replay-progress").getAttribute("aria-valuenow");
      });
      await page.waitForTimeout(600);
      assert.equal(await page.locator("#replay-progress").getAttribute("aria-valuenow"), stopped);
      await page.locator("#replay-next").click();
      await page.waitForFunction(
        (n) => Number(document.getElementById("replay-progress").getAttribute("aria-valuenow")) === n + 1,
        Number(stopped),
      );
      await page.waitForFunction(() => Module.grapherReplay.paused);
      assert.equal(
        await page.locator("#lesson-status").textContent(),
        "Paused after one key: Next gives the next one, Resume plays on.",
      );
      await page.locator("#screen").focus();
      await page.keyboard.press("F5");
      await page.waitForFunction(() => !Module.grapherState.replaying);
      const done = Number(stopped) + 1;
      const parts = ["{F2}", "{Right}", "{Enter}"];
      const given = Array.from({ length: done }, (_, i) => parts[i % 3]).join("");
      await untilWaiting(page, 1);
      await expectScreen(page, runNative(given + "{F5}").rgb);
    });
  });

  test("a caption over 1,000 characters and a {pause} before a key held by {after N} are refused clearly", async () => {
    await withPage(async (page) => {
      await page.goto(`${held.site.url}?test&mute#keys=${encodeURIComponent(`{caption ${"a".repeat(1001)}}`)}`);
      await page.locator("#lesson-error").waitFor({ state: "visible" });
      assert.equal(
        await page.locator("#lesson-error").textContent(),
        "Lesson not opened: #keys: the caption at line 1, column 1 has 1001 characters; a caption may hold 1000",
      );
      await page.goto(`${held.site.url}?test&mute#keys=${encodeURIComponent("{F1}{pause}{after 9}")}`);
      await page.reload();
      await page.locator("#lesson-error").waitFor({ state: "visible" });
      assert.match(
        await page.locator("#lesson-error").textContent(),
        /\{pause\} at line 1, column 5 comes before \{after 9\}: a replay cannot stop in the middle of a plot/,
      );
      await page.keyboard.press("F5");
      await untilWaiting(page, 1);
    });
  });
});

describe("links that survive being pasted", () => {
  const script = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}";

  test("blanks, line breaks and punctuation around and inside a link are dropped", async () => {
    const code = lessonCode(script);
    const mangled = `${code.slice(0, 10)}%20${code.slice(10, 20)}%0A${code.slice(20)}).`;
    await withPage(async (page) => {
      await page.goto(`${held.site.url}?test&mute&plotRate=0&replayDelay=0#lesson=${mangled}`);
      await untilReplayed(page, 2);
      await expectScreen(page, runNative(script).rgb);
      await page.goto(
        `${held.site.url}?test&mute&plotRate=0&replayDelay=0#keys=${encodeURIComponent("{F2}{Right}\n{Enter}")}%E2%80%9D`,
      );
      await page.reload();
      await untilReplayed(page, 2);
      await expectScreen(page, runNative("{F2}{Right}{Enter}").rgb);
    });
  });

  for (const [name, hash] of [
    ["a #lesson= cut short", `#lesson=${lessonCode(script).slice(0, 20)}`],
    ["a #lesson= cut at a length no data has", `#lesson=${lessonCode(script).slice(0, 21)}`],
    ["a #keys= cut in an escape", "#keys=%7BF1%7"],
  ]) {
    test(`${name} says the link is incomplete`, async () => {
      await withPage(async (page) => {
        await page.goto(`${held.site.url}?test&mute${hash}`);
        await page.locator("#lesson-error").waitFor({ state: "visible" });
        assert.equal(
          await page.locator("#lesson-error").textContent(),
          "Lesson not opened: This lesson link is incomplete: it may have been cut when it was copied.",
        );
      });
    });
  }
});

describe("several lessons in a row", () => {
  test("Open lesson with two files plays them in order, each from the start screen, named on the caption line", async () => {
    const first = "{F2}{Right}{Enter}";
    const second = "{F1}cos{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}";
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0&replayDelay=0");
      await instant(page);
      await page.locator("#lesson-file").setInputFiles([
        { name: "one.keys", mimeType: "text/plain", buffer: Buffer.from(first) },
        { name: "two.keys", mimeType: "text/plain", buffer: Buffer.from(second) },
      ]);
      await untilReplayed(page, 3);
      assert.equal(await page.locator("#caption-text").textContent(), "Lesson 2 of 2: two.keys");
      await expectScreen(page, runNative(second).rgb);
    });
  });

  test("a lesson saved by Notepad (a byte-order mark, Windows line ends) replays as its keys", async () => {
    const keys = "{F1}sin{Enter}\r\n2{Enter}\r\n360{Enter}\r\n0,0{Enter}\r\n3{Enter}\r\n";
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0&replayDelay=0");
      await page
        .locator("#lesson-file")
        .setInputFiles([
          { name: "notepad.keys", mimeType: "text/plain", buffer: Buffer.from(`\uFEFF${keys}`, "utf8") },
        ]);
      await untilReplayed(page, 2);
      assert.equal(await page.locator("#lesson-error").isVisible(), false);
      await expectScreen(page, runNative(keys).rgb);
    });
  });

  test("a key of the user's between two lessons takes over from the rest of the row", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0&replayDelay=0");
      await page.locator("#lesson-file").setInputFiles([
        { name: "one.keys", mimeType: "text/plain", buffer: Buffer.from("{F2}{Right}{Enter}") },
        { name: "two.keys", mimeType: "text/plain", buffer: Buffer.from("{F6}") },
      ]);
      await untilReplayed(page, 2);
      await page.keyboard.press("F5");
      await untilWaiting(page, 1);
      await page.waitForTimeout(2500); // past the pause between two lessons
      assert.equal(await page.evaluate(() => Module.grapherState.runs), 2);
      await expectScreen(page, runNative("{F2}{Right}{Enter}{F5}").rgb);
    });
  });

  test("a hundred files at once are refused in one line, and the grapher goes on", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      const files = Array.from({ length: 100 }, (_, i) => ({
        name: `l${i}.keys`,
        mimeType: "text/plain",
        buffer: Buffer.from("{F5}"),
      }));
      await page.locator("#lesson-file").setInputFiles(files);
      await page.locator("#lesson-error").waitFor({ state: "visible" });
      assert.equal(
        await page.locator("#lesson-error").textContent(),
        "Lesson not opened: 100 files at once; the page plays at most 20 lessons in a row",
      );
      await page.keyboard.press("F5");
      await untilWaiting(page, 1);
    });
  });
});

describe("nothing lost", () => {
  const graph = "{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}";

  test("Record on a graph keeps the screen and begins with the keys that made it", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await typeKeys(page, graph);
      await page.locator("#record").click();
      await typeKeys(page, "{F2}{Right}{Enter}");
      await page.locator("#record").click();
      const state = await page.evaluate(() => Module.grapherState);
      assert.equal(state.runs, 1);
      const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
      const saved = await readFile(await download.path(), "utf8");
      assert.equal(saved, "{F1}sin{Enter}\n2{Enter}\n360{Enter}\n0,0{Enter}\n2{Enter}\n{F2}{Right}{Enter}\n");
      await expectScreen(page, runNative(saved).rgb);
    });
  });

  test("after a reload, Resume where you left off replays the session to the same screen", async () => {
    await withPage(async (page, context, console) => {
      await openGrapher(page, held.site.url, "mute");
      await typeKeys(page, graph + "{F3}{Right}{Enter}");
      const before = await canvasRgb(page);
      await page.reload();
      await page.locator("#resume").waitFor({ state: "visible" });
      await page.locator("#resume-yes").click();
      await untilReplayed(page, 2);
      await expectScreen(page, before);
      assert.equal(await page.evaluate(() => Module.grapherReplay.speed), 1);
      // Start afresh forgets it.
      await page.reload();
      await page.locator("#resume-no").click();
      await page.reload();
      await untilWaiting(page, 0);
      assert.equal(await page.locator("#resume").isVisible(), false);
      assert.deepEqual(
        console.filter((l) => !/Autofocus/.test(l)),
        [],
      );
    });
  });

  test("a kept session with step points in it resumes through them to its end", async () => {
    await withPage(async (page) => {
      // Kept before the page loads, as a session that an earlier page left.
      await page.addInitScript(() =>
        localStorage.setItem("pelmorvian-grapher-session", "{F2}{Right}{Enter}{pause}{F2}{Right}{Enter}{pause}{F5}"),
      );
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await page.locator("#resume-yes").click();
      await untilReplayed(page, 2);
      await expectScreen(page, runNative("{F2}{Right}{Enter}{F2}{Right}{Enter}{F5}").rgb);
      assert.equal(await page.locator("#lesson-status").isVisible(), false);
    });
  });

  test("F6 over keys not kept asks first; Cancel keeps the graph", async () => {
    await withPage(async (page) => {
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await typeKeys(page, graph);
      await page.keyboard.press("F6");
      const dialog = page.locator("#confirm");
      await dialog.waitFor({ state: "visible" });
      assert.match(await dialog.textContent(), /F6 clears both functions.*not saved/s);
      await page.locator("#confirm-no").click();
      await expectScreen(page, runNative(graph).rgb);
      await page.locator("#controls button[data-key=F6]").click();
      await page.locator("#confirm-yes").click();
      await untilWaiting(page, 18);
      await expectScreen(page, runNative(graph + "{F6}").rgb);
    });
  });

  test("storage that is refused says so once, and the grapher works on", async () => {
    await withPage(async (page) => {
      await page.addInitScript(() => {
        Storage.prototype.setItem = () => {
          throw new DOMException("full", "QuotaExceededError");
        };
      });
      await openGrapher(page, held.site.url, "mute&plotRate=0");
      await typeKeys(page, "{F2}{Right}{Enter}");
      const note = page.locator("#storage-note");
      await note.waitFor({ state: "visible" });
      assert.equal(
        await note.textContent(),
        "The browser's storage refused the session (QuotaExceededError): it is no longer kept, and a reload starts afresh. Save lesson",
      );
      await expectScreen(page, runNative("{F2}{Right}{Enter}").rgb);
    });
  });
});
