// The grapher's web page: its modules, in the order their listeners of the program's calls run,
// then the program itself. The Explore panel comes after the frame of the program's first
// picture, which neither may delay.
import { testing, holds } from "./address.js";
import { fitFirst, watchHeights, watchingHeights } from "./layout.js";
import "./keys.js";
import "./picture.js";
import "./speech.js";
import "./run_status.js";
import "./lessons/index.js";
import { keepOffline } from "./offline.js";
import { module, on, start } from "./program.js";

// At each command bar, the functions, for the Explore panel, which takes the latest once it is in.
let explore = null;
let exploreAsked = false;
on("functions", (functions) => {
  module.grapherFunctions = functions;
  if (!watchingHeights()) requestAnimationFrame(() => setTimeout(watchHeights));
  if (explore) {
    explore.told(functions);
  } else if (!exploreAsked) {
    exploreAsked = true;
    requestAnimationFrame(() =>
      setTimeout(async () => {
        explore = await import("./explore/panel.js");
        explore.start();
        explore.told(module.grapherFunctions);
      }),
    );
  }
});

// Test runs keep a log of tones, and hold keys as {after N} does.
if (testing) {
  module.toneLog = [];
  on("ready", () => {
    for (const [ordinal, polls] of holds()) module.grapherHold(ordinal, polls);
  });
}
fitFirst();
keepOffline();
start();
