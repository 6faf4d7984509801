// Lessons in the page: a key script opened from a file, a dropped file, a link or the page's site
// replays to exactly the headless run's screen and tones; a recording saves and links the keys;
// a bad lesson is refused in one line and the grapher goes on.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { createServer } from "node:http";
import { join } from "node:path";
import { deflateRawSync, inflateRawSync } from "node:zlib";
import { launch, siteFolder } from "./browser.mjs";
import { serve } from "../tools/serve.mjs";
import { cases } from "./cases.mjs";
import {
  canvasRgb,
  expectNativeScreen,
  openGrapher,
  pixelDifference,
  pressKey,
  untilReplayed,
  untilWaiting,
  withLoggedPage,
} from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

const fast = "test&mute&plotRate=0&replayDelay=0";
const base64url = (bytes) => Buffer.from(bytes).toString("base64url");
export const lessonCode = (script) => base64url(deflateRawSync(Buffer.from(script, "utf8")));

let browser, site, work;
before(async () => {
  // The site with lesson files of its own beside the page, in a folder of the test's.
  work = mkdtempSync(join(tmpdir(), "pelmorvian-lessons-"));
  cpSync(siteFolder, join(work, "site"), { recursive: true });
  cases.forEach((c, i) => writeFileSync(join(work, "site", `case-${i}.keys`), c.script));
  [browser, site] = await Promise.all([launch(), serve(join(work, "site"), 0)]);
});
after(async () => {
  await browser?.close();
  await site?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const withPage = (body, options) => withLoggedPage(browser, body, options);

// Each way a lesson reaches the page; `open` leaves the page replaying it.
const routes = [
  {
    name: "a #keys= link",
    open: (page, c) => page.goto(`${site.url}?${fast}#keys=${encodeURIComponent(c.script)}`),
  },
  { name: "a #lesson= link", open: (page, c) => page.goto(`${site.url}?${fast}#lesson=${lessonCode(c.script)}`) },
  {
    name: "?lesson= of a file on the page's site",
    open: (page, c) => page.goto(`${site.url}?${fast}&lesson=case-${cases.indexOf(c)}.keys`),
  },
  {
    name: "Open lesson",
    open: async (page, c) => {
      await openGrapher(page, site.url, fast.replace("test&", ""));
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator("#open-lesson").click()]);
      await chooser.setFiles({ name: "lesson.keys", mimeType: "text/plain", buffer: Buffer.from(c.script) });
    },
  },
];

describe("a lesson replays to the headless run's screen and tones", { concurrency: 4 }, () => {
  for (const route of routes) {
    for (const c of cases) {
      test(`${c.name}, through ${route.name}`, async () => {
        await withPage(async (page, context, console) => {
          await route.open(page, c);
          await untilReplayed(page, 2);
          await expectNativeScreen(page, c.script);
          assert.equal(await page.locator("#lesson-status").isVisible(), false);
          assert.deepEqual(console, []);
        });
      });
    }
  }

  test("a dropped .keys file replays", async () => {
    const script = cases[0].script;
    await withPage(async (page) => {
      await openGrapher(page, site.url, fast.replace("test&", ""));
      const drop = await page.evaluateHandle((text) => {
        const data = new DataTransfer();
        data.items.add(new File([text], "dropped.keys", { type: "text/plain" }));
        return data;
      }, script);
      await page.dispatchEvent("#screen", "drop", { dataTransfer: drop });
      await untilReplayed(page, 2);
      await expectNativeScreen(page, script);
    });
  });
});

describe("replay at the lesson's pace and taking over", () => {
  test("a replaying lesson says so, and a key of the user takes over and counts as the user's", async () => {
    const lesson = "{F2}{Right}{Enter}" + "{F5}".repeat(40);
    await withPage(async (page) => {
      await page.goto(`${site.url}?test&mute&plotRate=0&replayDelay=300#keys=${encodeURIComponent(lesson)}`);
      await page.waitForFunction(() => Module.grapherState && Module.grapherState.replaying);
      assert.match(await page.locator("#lesson-status").textContent(), /replaying.*take over/);
      // Once the lesson is among its F5s, the user presses F6: the rest of the lesson is dropped.
      await page.waitForFunction(() => /Density: 1\.5/.test(document.getElementById("described").textContent));
      await page.waitForTimeout(400);
      await page.keyboard.press("F6");
      await page.waitForFunction(() => !Module.grapherState.replaying && Module.grapherState.waiting);
      assert.equal(await page.locator("#lesson-status").isVisible(), false);
      // The keyboard is the user's now: what the user types is taken at once.
      await page.keyboard.press("F2");
      await untilWaiting(page, 2);
      await page.keyboard.press("ArrowRight");
      await untilWaiting(page, 3);
      await page.keyboard.press("Enter");
      await untilWaiting(page, 4);
      await expectNativeScreen(page, "{F2}{Right}{Enter}{F5}{F6}{F2}{Right}{Enter}");
    });
  });
});

describe("a lesson after the end", () => {
  test("a link put in the address of an ended page starts the grapher again with it", async () => {
    const lesson = "{F1}cos{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}";
    await withPage(async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0&replayDelay=0");
      await page.keyboard.press("F8");
      await untilWaiting(page, 1);
      await page.keyboard.press("y");
      await untilWaiting(page, 2);
      await page.keyboard.press("Enter");
      await page.locator("#ended").waitFor({ state: "visible" });
      await page.evaluate((hash) => (location.hash = hash), `#lesson=${lessonCode(lesson)}`);
      await untilReplayed(page, 2);
      assert.equal(await page.locator("#ended").isVisible(), false);
      assert.equal(await page.locator("#controls button[data-key]:not([disabled])").count(), 14);
      await expectNativeScreen(page, lesson);
    });
  });
});

describe("recording", () => {
  // As --record writes it: one answer a line.
  const recording = "{F1}sin{Enter}\n2{Enter}\n360{Enter}\n30,1{Enter}\n5{Enter}\n{F3}{Right}{Enter}\n{F8}n{Enter}\n";

  test("Record then Save lesson gives the keys as --record writes them; Copy link replays them in a new page", async () => {
    await withPage(
      async (page, context) => {
        await openGrapher(page, site.url, "mute&plotRate=0");
        await page.locator("#record").click();
        assert.equal(await page.locator("#record").getAttribute("aria-pressed"), "true");
        const steps = parseKeyScript(recording);
        for (let i = 0; i < steps.length; i++) {
          await untilWaiting(page, i);
          await pressKey(page, steps[i].key);
        }
        await untilWaiting(page, steps.length);
        const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
        assert.match(download.suggestedFilename(), /^pelmorvian-lesson-\d{8}-\d{6}\.keys$/);
        assert.equal(await readFile(await download.path(), "utf8"), recording);

        await page.locator("#copy-link").click();
        await page.locator("#lesson-status", { hasText: "clipboard" }).waitFor();
        const link = await page.evaluate(() => navigator.clipboard.readText());
        // The options the user put in the address, not the test's own.
        assert.match(link, /\?mute&plotRate=0#lesson=[A-Za-z0-9_-]+$/);
        const code = link.slice(link.indexOf("#lesson=") + 8);
        assert.equal(code, lessonCode(recording));

        const second = await context.newPage();
        await second.goto(link.replace("plotRate=0", "plotRate=0&replayDelay=0"));
        await untilReplayed(second, 2);
        const difference = pixelDifference(await canvasRgb(second), await canvasRgb(page));
        assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
      },
      { permissions: ["clipboard-read", "clipboard-write"] },
    );
  });

  test("a lesson played to its end is saved and linked as it was written, then the keys typed after it", async () => {
    const lesson = "{# Two steps}\n{caption Denser}{F2}{Right}{Enter}{pause}\n{caption And bars}{F3}{Right}{Enter}\n";
    await withPage(
      async (page) => {
        await page.goto(`${site.url}?test&mute&plotRate=0&replayDelay=0#lesson=${lessonCode(lesson)}`);
        await page.locator("#replay-next").click();
        await untilReplayed(page, 2);
        assert.equal(await page.locator("#save-lesson").isDisabled(), false);
        const [played] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
        assert.equal(await readFile(await played.path(), "utf8"), lesson);
        await page.locator("#screen").focus();
        await page.keyboard.press("F5");
        await untilWaiting(page, 1);
        const [more] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
        assert.equal(await readFile(await more.path(), "utf8"), `${lesson}{F5}`);
        await page.locator("#copy-link").click();
        await page.locator("#lesson-status", { hasText: "clipboard" }).waitFor();
        const link = await page.evaluate(() => navigator.clipboard.readText());
        const code = link.slice(link.indexOf("#lesson=") + 8);
        assert.equal(inflateRawSync(Buffer.from(code, "base64url")).toString("utf8"), `${lesson}{F5}`);
      },
      { permissions: ["clipboard-read", "clipboard-write"] },
    );
  });

  test("a key taken during a plot is saved with the {after N} that replays it at the same sample", async () => {
    const setUp = "{F2}" + "{Right}".repeat(18) + "{Enter}{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}";
    await withPage(async (page) => {
      await openGrapher(page, site.url, "mute");
      await page.locator("#record").click();
      const steps = parseKeyScript(setUp);
      for (let i = 0; i < steps.length; i++) {
        await untilWaiting(page, i);
        await pressKey(page, steps[i].key);
      }
      await page.waitForTimeout(300); // the paced plot is under way
      await page.keyboard.press("Escape");
      await untilWaiting(page, steps.length + 1);
      const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
      const saved = await readFile(await download.path(), "utf8");
      assert.match(saved, /\{after [1-9][0-9]*\}\{Esc\}$/);
      await expectNativeScreen(page, saved);
    });
  });

  test("where the clipboard is refused, the link is shown in a text field", async () => {
    await withPage(async (page) => {
      await openGrapher(page, site.url, "mute&plotRate=0");
      await page.locator("#record").click();
      await page.keyboard.press("F5");
      await untilWaiting(page, 1);
      await page.evaluate(() => {
        navigator.clipboard.writeText = () => Promise.reject(new DOMException("refused", "NotAllowedError"));
      });
      await page.locator("#copy-link").click();
      const field = page.locator("#lesson-link");
      await field.waitFor({ state: "visible" });
      assert.match(await field.inputValue(), new RegExp(`#lesson=${lessonCode("{F5}")}$`));
    });
  });
});

describe("a bad lesson is refused in one line, and the grapher goes on", () => {
  const big = "x".repeat(1048577); // one key past the most
  const refusals = [
    {
      name: "an unknown key name",
      hash: `#keys=${encodeURIComponent("{F1}{Foo}")}`,
      says: "#keys: unknown key {Foo} at line 1, column 5; the nearest known name is {F1}",
    },
    {
      name: "an unclosed brace",
      hash: `#keys=${encodeURIComponent("ab{F1")}`,
      says: "#keys: unclosed { at line 1, column 3",
    },
    {
      name: "a bad percent escape",
      hash: "#keys=%7BF1%7Dx%zz",
      says: "#keys: '%' at character 10 is not followed by two hexadecimal digits",
    },
    {
      name: "a script over the limit",
      hash: `#lesson=${lessonCode(big)}`,
      says: "the key scripts may hold 1,048,576 keys (32 MiB of text) in all; #lesson goes past it",
    },
    {
      name: "a fragment that is not base64url",
      hash: "#lesson=abc$def",
      says: "#lesson: not base64url at character 4",
    },
    {
      name: "a fragment that is not DEFLATE",
      hash: `#lesson=${base64url(Buffer.from([0xff, 0xff, 0xff, 0xff]))}`,
      says: "#lesson: not raw DEFLATE data",
    },
    {
      name: "a fetch that fails",
      query: "&lesson=missing.keys",
      says: "cannot read the key file missing.keys: 404 Not Found",
    },
    {
      name: "a lesson of another site",
      query: "&lesson=http://example.invalid/a.keys",
      says: "cannot read the key file http://example.invalid/a.keys: it is not on this page's site",
    },
    {
      name: "a lesson of this site that redirects to another",
      query: "&lesson=moved.keys",
      // Another origin (another port) that lets any page read its lesson.
      routes: async (page) => {
        const other = createServer((request, response) => {
          response.writeHead(200, { "access-control-allow-origin": "*", "content-type": "text/plain" });
          response.end("{F2}");
        });
        await new Promise((resolve) => other.listen(0, "127.0.0.1", resolve));
        const elsewhere = `http://127.0.0.1:${other.address().port}/evil.keys`;
        await page.route("**/moved.keys", (route) => route.fulfill({ status: 302, headers: { location: elsewhere } }));
        return () => new Promise((resolve) => other.close(resolve));
      },
      says: "cannot read the key file moved.keys: it is not on this page's site",
    },
    {
      name: "a file that is not UTF-8 text",
      file: Buffer.from([0x7b, 0x46, 0x31, 0x7d, 0xc3, 0x28]),
      says: "bad.keys: malformed UTF-8 at line 1, column 5",
    },
    {
      name: "a file over the limit",
      file: Buffer.from(big),
      says: "the key scripts may hold 1,048,576 keys (32 MiB of text) in all; bad.keys goes past it",
    },
  ];
  for (const r of refusals) {
    test(r.name, async (t) => {
      await withPage(async (page, context, console) => {
        const closeRoutes = r.routes ? await r.routes(page) : null;
        if (closeRoutes) t.after(closeRoutes);
        if (r.file) {
          await openGrapher(page, site.url, "mute&plotRate=0");
          await page
            .locator("#lesson-file")
            .setInputFiles({ name: "bad.keys", mimeType: "text/plain", buffer: r.file });
        } else {
          await page.goto(`${site.url}?test&mute&plotRate=0${r.query || ""}${r.hash || ""}`);
        }
        const alert = page.locator("#lesson-error");
        await alert.waitFor({ state: "visible" });
        assert.equal(await alert.getAttribute("role"), "alert");
        assert.equal(await alert.textContent(), `Lesson not opened: ${r.says}`);
        // Still the start screen, and the grapher takes keys.
        const state = await untilWaiting(page, 0);
        assert.equal(state.runs, 1);
        await expectNativeScreen(page, "");
        await page.keyboard.press("F2");
        await untilWaiting(page, 1);
        await expectNativeScreen(page, "{F2}");
        const others = console.filter((line) => !line.includes(r.says) && !/Failed to load resource/.test(line));
        assert.deepEqual(others, []);
      });
    });
  }

  test("a lesson's text is only ever typed as keys, never run or shown as markup", async () => {
    // Ended with a letter: a link's trailing '>' would be taken for the chat client's.
    const script = '<img src=x onerror="window.pwned=1"><script>window.pwned=2</script>x';
    await withPage(async (page) => {
      await page.goto(`${site.url}?${fast}#keys=${encodeURIComponent("{F1}" + script)}`);
      await untilReplayed(page, 2);
      assert.equal(await page.evaluate(() => window.pwned), undefined);
      assert.equal(await page.locator("#grapher img, #said img").count(), 0);
      await expectNativeScreen(page, "{F1}" + script);
    });
  });
});
