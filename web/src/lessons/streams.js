// Bytes of a lesson from a stream, no more than the program can take, and its raw DEFLATE.

import { Incomplete } from "./codec.js";

const utf8 = new TextEncoder();

// At most limit + 1 bytes of a stream: enough for the program to tell that it is too long.
export async function readLimited(stream, limit) {
  const reader = stream.getReader();
  const chunks = [];
  let size = 0;
  while (size <= limit) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    size += value.length;
  }
  reader.cancel().catch(() => {});
  const bytes = new Uint8Array(Math.min(size, limit + 1));
  let at = 0;
  for (const c of chunks) {
    const part = c.subarray(0, bytes.length - at);
    bytes.set(part, at);
    at += part.length;
    if (at === bytes.length) break;
  }
  return bytes;
}

// Data that stops before its last block is a link cut short; data that is wrong in itself fails
// while it is written, before the end.
export async function inflated(bytes, limit) {
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const reading = readLimited(stream.readable, limit).then(
    (out) => ({ out }),
    (error) => ({ error }),
  );
  let written = true;
  try {
    await writer.write(bytes);
  } catch {
    written = false;
  }
  const closed =
    written &&
    (await writer.close().then(
      () => true,
      () => false,
    ));
  const { out } = await reading;
  if (out && out.length > limit) return out; // the program says it is too long
  if (!written) throw new Error("not raw DEFLATE data");
  if (!closed || !out) throw new Incomplete();
  return out;
}

export async function deflated(text) {
  const stream = new Blob([utf8.encode(text)]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}
