// The replay's controls as the program has them.
import { module } from "../program.js";
import { page } from "../state.js";

// Brings the program's copy of the controls up to date; `once` is a request it takes once.
export function setReplay(changes) {
  Object.assign(page.replay, changes);
  if (module.grapherSetReplay) module.grapherSetReplay(page.replay);
  page.replay.once = false;
}
// The tests read the controls where the page keeps them.
module.grapherReplay = page.replay;
