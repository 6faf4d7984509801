// The page in the packages: make install puts the built site under share/pelmorvian-grapher/web,
// where it replays a lesson as served; the .deb holds it and says so; make site zips it for any
// static web server.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { launch, projectRoot } from "./browser.mjs";
import { serve } from "../tools/serve.mjs";
import { canvasRgb, nativeBinary, pixelDifference, playThrough, runNative, withLoggedPage } from "./grapher_page.mjs";

const build = dirname(nativeBinary);
let browser, work;
before(async () => {
  work = mkdtempSync(join(tmpdir(), "pelmorvian-packages-"));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const run = (command, args, options = {}) => {
  const r = spawnSync(command, args, { encoding: "utf8", ...options });
  assert.equal(r.status, 0, `${command} ${args.join(" ")}: ${r.stderr}`);
  return r.stdout;
};

test("make install puts the site under share/pelmorvian-grapher/web, and it replays a lesson there", async () => {
  const prefix = join(work, "prefix");
  run("cmake", ["--install", build, "--prefix", prefix]);
  const web = join(prefix, "share", "pelmorvian-grapher", "web");
  for (const file of [
    "index.html",
    "pelmorvian-grapher.wasm",
    "service-worker.js",
    "lessons/index.json",
    "lessons/period.keys",
  ]) {
    assert.ok(existsSync(join(web, file)), file);
  }
  const served = await serve(web, 0);
  try {
    await withLoggedPage(browser, async (page, context, console) => {
      await page.goto(`${served.url}?test&mute&plotRate=0&replayDelay=0&lesson=lessons/period.keys`);
      await playThrough(page, 2);
      const lesson = readFileSync(join(web, "lessons", "period.keys"), "utf8");
      assert.equal(pixelDifference(await canvasRgb(page), runNative(lesson).rgb).count, 0);
      assert.deepEqual(console, []);
    });
  } finally {
    await served.close();
  }
});

test("the .deb holds the site and says where", () => {
  const out = join(work, "deb");
  run("cpack", ["-B", out], { cwd: build });
  const deb = join(
    out,
    readdirSync(out).find((f) => f.endsWith(".deb")),
  );
  const files = run("dpkg-deb", ["-c", deb]);
  assert.match(files, /\.\/usr\/share\/pelmorvian-grapher\/web\/index\.html\n/);
  assert.match(files, /-rw-r--r-- \S+ +\d+ \S+ \S+ \.\/usr\/share\/pelmorvian-grapher\/web\/pelmorvian-grapher\.wasm/);
  assert.match(
    run("dpkg-deb", ["-f", deb, "Description"]),
    /runs in a web page: its files are in\n \/usr\/share\/pelmorvian-grapher\/web/,
  );
});

test("make site zips the site", () => {
  // The zip of the page already built, into the test's own folder.
  // A make of its own, not one of the make this test may run under.
  const env = { ...process.env };
  for (const inherited of ["MAKEFLAGS", "MFLAGS", "MAKELEVEL"]) delete env[inherited];
  const made = run("make", ["-s", "-C", projectRoot, "site-zip", `BUILD=${join(work, "zip")}`], { env });
  const zipped = made.split("\n").find((line) => line.endsWith(".zip"));
  const listing = run("python3", [
    "-c",
    "import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))",
    zipped,
  ]);
  for (const file of ["index.html", "pelmorvian-grapher.wasm", "lessons/amplitude.keys"])
    assert.match(listing, new RegExp(`^${file}$`, "m"));
  assert.match(zipped, /pelmorvian-grapher-web-\d+\.\d+\.\d+\.zip$/);
});
