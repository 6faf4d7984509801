// The page's lessons: opened from files (several in a row), a drop, a link or the site's library;
// replayed with captions, step points and the page's controls; recorded from the keys the program
// has taken since its start screen, which the page also keeps across a reload.
import "./view.js";
import "./play.js";
import "./files.js";
import "./recording.js";
import "./replay.js";
import "./goal.js";
import "./write.js";
import "./answers.js";
import { openFromAddress } from "./links.js";

openFromAddress();
