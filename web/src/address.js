// What the page's address asks for: the program's options, the embedded layout, a test's log.

export const params = new URLSearchParams(globalThis.location?.search ?? "");

// ?NAME=0 (or false, no, off) is no ?NAME.
export const isOff = (value) => /^(0|false|no|off)$/i.test(value);
export const asks = (query, name) => query.has(name) && !isOff(query.get(name));

// ?embed: the screen, its keys and the lessons' controls alone, fitted to the frame they are in.
export const embedded = asks(params, "embed");
export const muted = asks(params, "mute");
// ?test keeps a log of tones and of the Explore panel's edits.
export const testing = params.has("test");

// The address's options that are the window's: ?mute, ?plotRate=N and ?replayDelay=MS are --mute,
// --plot-rate N and --replay-delay MS, each one word, so that the program can leave out one it
// refuses.
export const programOptions = [
  { name: "mute", option: "--mute", takesValue: false },
  { name: "plotRate", option: "--plot-rate", takesValue: true },
  { name: "replayDelay", option: "--replay-delay", takesValue: true },
];

// The program's command line for an address's query.
export function programArguments(query) {
  const args = [];
  for (const { name, option, takesValue } of programOptions) {
    if (!query.has(name)) continue;
    // A value reaches the program as a C string, which would end at a NUL: shown, it is refused as
    // any other character the number cannot hold.
    const value = query.get(name).replaceAll("\0", "\u2400");
    if (takesValue) args.push(`${option}=${value}`);
    else if (!isOff(value)) args.push(option);
  }
  return args;
}

// A message of the program's about one of its options, in the address's own words.
export const inAddressWords = (message) =>
  programOptions.reduce((m, { name, option }) => m.replaceAll(option, `?${name}`), message);

// ?test&hold=ORDINAL:POLLS,...: keys held as {after N} holds them.
export const holds = () =>
  (params.get("hold") || "")
    .split(",")
    .filter(Boolean)
    .map((h) => h.split(":").map(Number));
