// A challenge's answer as a student saves it and a teacher checks it: Save lesson after the goals
// are met writes the lesson with the student's keys, which the native --check finds met; Open
// answers takes several at once and shows the table --check-answers prints.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browserAndSite, nativeBinary, typeKeys, untilReplayed, withLoggedPage } from "./grapher_page.mjs";

const held = browserAndSite();

const sine = "{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}";
const lesson =
  `${sine}{caption Make it twice as tall}{goal primary sin 2 360 0,0}\n` +
  "{F2}{Right}{Enter}{caption Lift it}{goal primary sin 2 360 0,1}\n{caption Done}";

const atGoal = (page, number) =>
  page.waitForFunction(
    (n) =>
      window.Module.grapherState.waiting && document.getElementById("replay-step").textContent === `Goal ${n} of 2`,
    number,
    { polling: 10 },
  );
const matched = (page) =>
  page.waitForFunction(() => /Matched$/.test(document.getElementById("caption-text").textContent), null, {
    polling: 10,
  });

const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
async function violations(page) {
  await page.addScriptTag({ path: axeScript });
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

function native(folder, args) {
  const run = spawnSync(nativeBinary, ["--headless", ...args], { cwd: folder, encoding: "utf8" });
  if (run.error) throw run.error;
  return run;
}

test("an answer saved after a challenge is met by the native --check; Open answers shows a class's table", async () => {
  const folder = mkdtempSync(join(tmpdir(), "pelmorvian-answers-"));
  try {
    await withLoggedPage(held.browser, async (page, context, logged) => {
      await page.goto(`${held.site.url}?test&mute&replayDelay=0`);
      await page.waitForFunction(() => window.Module.grapherState && window.Module.grapherState.waiting);
      await page
        .locator("#lesson-file")
        .setInputFiles({ name: "two-goals.keys", mimeType: "text/plain", buffer: Buffer.from(lesson) });
      await atGoal(page, 1);
      await typeKeys(page, "{F7}2{Enter}2{Enter}");
      await matched(page);
      await page.locator("#screen").focus();
      await page.keyboard.press("PageDown");
      await atGoal(page, 2);
      await typeKeys(page, "{F7}4{Enter}0,1{Enter}");
      await matched(page);
      await page.locator("#screen").focus();
      await page.keyboard.press("PageDown");
      await untilReplayed(page, 1);
      const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#save-lesson").click()]);
      const saved = readFileSync(await download.path(), "utf8");
      // The lesson as written, the student's keys on each goal's own line.
      assert.equal(
        saved,
        `${sine}{caption Make it twice as tall}{goal primary sin 2 360 0,0}{F7}2{Enter}2{Enter}\n` +
          "{F2}{Right}{Enter}{caption Lift it}{goal primary sin 2 360 0,1}{F7}4{Enter}0,1{Enter}\n{caption Done}",
      );
      writeFileSync(join(folder, "ana.keys"), saved);
      writeFileSync(join(folder, "ben.keys"), lesson);
      const checked = native(folder, ["--check", "--keys-file", "ana.keys"]);
      assert.equal(checked.status, 0, checked.stdout);
      assert.equal(
        checked.stdout.slice(0, checked.stdout.indexOf("state: ")),
        "goal 1 (line 1): met after key 22\ngoal 2 (line 2): met after key 32\n" +
          "3 captions, 0 step points, 2 of 2 goals met; 0 findings\n",
      );
      // The teacher's table, in the page and from the command line; Open answers is in the Lessons list.
      await page.locator("#library summary").click();
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator("#open-answers").click()]);
      assert.equal(chooser.isMultiple(), true);
      await chooser.setFiles([
        { name: "ana.keys", mimeType: "text/plain", buffer: Buffer.from(saved) },
        { name: "ben.keys", mimeType: "text/plain", buffer: Buffer.from(lesson) },
      ]);
      await page.locator("#answers-rows tr:nth-child(2)").waitFor();
      const rows = await page.locator("#answers-rows tr").evaluateAll((trs) =>
        trs.map((tr) => {
          const [name, ...cells] = [...tr.children].map((c) => c.textContent);
          return `${name}: ${cells.join(", ")}`;
        }),
      );
      assert.deepEqual(rows, ["ana.keys: 2 of 2 goals met, 12 keys", "ben.keys: 0 of 2 goals met, 0 keys"]);
      const table = native(folder, ["--check-answers", "--keys-file", "ana.keys", "--keys-file", "ben.keys"]);
      assert.equal(table.stdout, rows.map((r) => `${r}\n`).join(""));
      assert.equal(table.status, 1);
      assert.deepEqual(await violations(page), []);
      assert.deepEqual(logged, []);
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
