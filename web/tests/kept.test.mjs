// The session the page keeps, as a user meets it: reloaded or closed in the middle of a long
// Resume it is offered whole and resumes to the same screen, a recording of more than 1 MiB comes
// back, two tabs keep two sessions and a new tab lists those of tabs closed, and storage that
// fills up leaves nothing stale to resume.
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import {
  browserAndSite,
  canvasRgb,
  openGrapher,
  pixelDifference,
  runNative,
  typeKeys,
  untilReplayed,
  untilWaiting,
  withLoggedPage,
} from "./grapher_page.mjs";
import { parseKeyScript } from "./key_script.mjs";

const held = browserAndSite();
const query = "mute&plotRate=0&replayDelay=0";

async function expectScreen(page, expectedRgb) {
  const difference = pixelDifference(await canvasRgb(page), expectedRgb);
  assert.equal(difference.count, 0, `${difference.count} pixels differ, the first at ${difference.first}`);
}

const graph = (amplitude) => `{F1}sin{Enter}${amplitude}{Enter}360{Enter}0,0{Enter}2{Enter}`;
const keysIn = (script) => parseKeyScript(script).length;
const offer = (page) => page.locator("#resume");

// The offer of one session, as it reads: how many keys it holds.
async function offeredKeys(page) {
  await offer(page).waitFor({ state: "visible" });
  const text = await offer(page).textContent();
  const count = /not finished \(([\d,]+) keys?/.exec(text);
  assert.ok(count, text);
  return Number(count[1].replace(/,/g, ""));
}

describe("a long Resume", () => {
  // A lesson of 1 MiB, mostly Enter at the command bar (which the grapher ignores), and then the
  // user's own keys: the recording puts a line end after each Enter, and holds more than 1 MiB.
  const lesson = graph(3) + "{Enter}".repeat(Math.floor((1048576 - graph(3).length - 10) / 7));
  const own = "{F2}{Right}{Enter}";
  const keys = keysIn(lesson) + keysIn(own);

  test("reloaded or closed at any moment, offers the whole session; a recording over 1 MiB comes back", async () => {
    await withLoggedPage(held.browser, async (page, context, console) => {
      await openGrapher(page, held.site.url, query);
      await page
        .locator("#lesson-file")
        .setInputFiles({ name: "long.keys", mimeType: "text/plain", buffer: Buffer.from(lesson) });
      await untilReplayed(page, 2, 240000);
      await typeKeys(page, own);
      const expected = runNative(lesson + own).rgb;
      await expectScreen(page, expected);
      await page.reload();
      assert.equal(await offeredKeys(page), keys);

      // Where the Resume stands, as a share of its keys, when the page goes.
      for (const [share, how] of [
        [0, "reload"],
        [0.3, "close"],
        [0.6, "reload"],
        [0.97, "close"],
      ]) {
        await page.locator("#resume-yes").click();
        // The replay's progress, kept up to date while a Resume hides it.
        await page.waitForFunction(
          (n) => Number(document.getElementById("replay-progress").getAttribute("aria-valuenow")) >= n,
          Math.floor(share * keys),
          { polling: 5, timeout: 240000 },
        );
        if (how === "reload") {
          await page.reload();
        } else {
          // The tab closed: a new one finds the session of the tab gone.
          await page.close();
          page = await context.newPage();
          await openGrapher(page, held.site.url, query);
        }
        assert.equal(await offeredKeys(page), keys, `${how} at ${share}`);
      }
      await page.locator("#resume-yes").click();
      await untilReplayed(page, 2, 240000);
      await expectScreen(page, expected);
      const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
      const saved = await readFile(await download.path(), "utf8");
      assert.ok(Buffer.byteLength(saved) > 1048576, `${Buffer.byteLength(saved)} bytes`);
      // Resumed, the session is kept whole again, as this page's.
      await page.reload();
      assert.equal(await offeredKeys(page), keys);
      assert.deepEqual(
        console.filter((l) => !/Autofocus/.test(l)),
        [],
      );
    });
  });
});

describe("two tabs", () => {
  test("keep a session each, and a new tab lists those of the tabs closed", async () => {
    await withLoggedPage(held.browser, async (first, context) => {
      const second = await context.newPage();
      await openGrapher(first, held.site.url, query);
      await openGrapher(second, held.site.url, query);
      const firstKeys = graph(2) + "{F2}{Right}{Enter}";
      const secondKeys = graph(3);
      await typeKeys(first, graph(2));
      await typeKeys(second, secondKeys);
      // The first tab's key comes last: it takes nothing of the second's.
      await typeKeys(first, "{F2}{Right}{Enter}");
      for (const [page, script] of [
        [second, secondKeys],
        [first, firstKeys],
      ]) {
        await page.reload();
        // The other tab is open: its session is its own, and not offered here.
        assert.equal(await offeredKeys(page), keysIn(script));
        await page.locator("#resume-yes").click();
        await untilReplayed(page, 2);
        await expectScreen(page, runNative(script).rgb);
      }
      await first.close();
      await second.close();
      const third = await context.newPage();
      await openGrapher(third, held.site.url, query);
      await offer(third).waitFor({ state: "visible" });
      assert.match(await offer(third).textContent(), /^2 sessions were not finished\. Resume one where you left off:/);
      // As a screen reader reads the list: each session by when it was kept and its keys.
      const items = offer(third).getByRole("listitem");
      const named = (script) => new RegExp(`^Kept at .+: ${keysIn(script)} keys$`);
      const read = await items.allTextContents();
      assert.equal(read.length, 2, read.join("\n"));
      for (const script of [firstKeys, secondKeys]) assert.equal(read.filter((t) => named(script).test(t)).length, 1);
      await offer(third)
        .getByRole("button", { name: named(firstKeys) })
        .click();
      await untilReplayed(third, 2);
      await expectScreen(third, runNative(firstKeys).rgb);
    });
  });
});

describe("storage that fills up", () => {
  test("says so once with Save lesson beside it, and a reload offers nothing stale", async () => {
    await withLoggedPage(held.browser, async (page) => {
      await openGrapher(page, held.site.url, query);
      await typeKeys(page, graph(1));
      // Kept: a reload now would offer it.
      await page.waitForFunction(() =>
        Object.keys(localStorage).some((k) => k.startsWith("pelmorvian-grapher-session")),
      );
      // Another page of the site fills the storage to its last character.
      await page.evaluate(() => {
        let n = 0;
        for (let size = 1 << 23; size >= 1; size = Math.floor(size / 2)) {
          for (;;) {
            try {
              localStorage.setItem(`filler-${n++}`, "x".repeat(size));
            } catch {
              break;
            }
          }
        }
      });
      await typeKeys(page, "{F2}{Right}{Enter}");
      const note = page.locator("#storage-note");
      await note.waitFor({ state: "visible" });
      const says =
        "The browser's storage refused the session (QuotaExceededError): it is no longer kept, and a reload starts afresh. Save lesson";
      assert.equal(await note.textContent(), says);
      await typeKeys(page, "{F2}{Right}{Enter}");
      assert.equal(await note.textContent(), says);
      const [download] = await Promise.all([page.waitForEvent("download"), note.getByRole("button").click()]);
      const saved = await readFile(await download.path(), "utf8");
      await expectScreen(page, runNative(saved).rgb);
      await page.reload();
      await untilWaiting(page, 0);
      assert.deepEqual(
        await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("pelmorvian-grapher-session"))),
        [],
      );
      assert.equal(await offer(page).isVisible(), false);
    });
  });
});

describe("old sessions", () => {
  test("do not pile up: the newest 8 are offered, none untouched for 30 days", async () => {
    await withLoggedPage(held.browser, async (page) => {
      // Left by pages gone: ten a minute apart, and one of 31 days ago.
      await page.addInitScript(() => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        const minute = 60000;
        for (let i = 0; i < 10; i++) {
          localStorage.setItem(
            `pelmorvian-grapher-session:old${i}`,
            `${Date.now() - (i + 1) * minute} ${i + 1}\n${"{F5}".repeat(i + 1)}`,
          );
        }
        localStorage.setItem(
          "pelmorvian-grapher-session:month",
          `${Date.now() - 31 * 24 * 60 * minute} 20\n${"{F5}".repeat(20)}`,
        );
      });
      await openGrapher(page, held.site.url, query);
      await offer(page).waitFor({ state: "visible" });
      assert.match(await offer(page).textContent(), /^8 sessions were not finished/);
      const read = await offer(page).getByRole("listitem").allTextContents();
      assert.deepEqual(
        read.map((t) => /: (\d+) keys?$/.exec(t)[1]),
        ["1", "2", "3", "4", "5", "6", "7", "8"],
      );
    });
  });
});
