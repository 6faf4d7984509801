// The lesson links' encodings: percent escapes (#keys=), base64url (#lesson=), and what a chat
// client or an e-mail adds to a link.

const utf8 = new TextEncoder();

export class Incomplete extends Error {
  constructor() {
    super("This lesson link is incomplete: it may have been cut when it was copied.");
  }
}

// %XX escapes to bytes, other characters as their UTF-8; no more than one byte past `limit`,
// which is enough for the program to refuse the script, however long the text.
export function percentDecoded(text, limit) {
  const most = limit + 1;
  const bytes = new Uint8Array(Math.min(text.length * 3, most + 3));
  let size = 0;
  let plain = 0; // where the characters since the last escape begin
  const copyPlain = (end) => {
    size += utf8.encodeInto(text.slice(plain, Math.min(end, plain + most)), bytes.subarray(size)).written;
  };
  for (let i = text.indexOf("%"); i >= 0 && size < most; i = text.indexOf("%", i + 3)) {
    copyPlain(i);
    if (size >= most) break;
    if (!/^[0-9A-Fa-f]{2}$/.test(text.slice(i + 1, i + 3))) {
      if (i + 3 > text.length) throw new Incomplete();
      throw new Error(`'%' at character ${i + 1} is not followed by two hexadecimal digits`);
    }
    bytes[size++] = parseInt(text.slice(i + 1, i + 3), 16);
    plain = i + 3;
  }
  if (size < most) copyPlain(text.length);
  return bytes.slice(0, Math.min(size, most));
}

// base64url without padding (RFC 4648, section 5).
const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const digitOf = new Int8Array(128).fill(-1);
for (let d = 0; d < alphabet.length; d++) digitOf[alphabet.charCodeAt(d)] = d;
const digit = (text, i) => {
  const code = text.charCodeAt(i);
  return code < 128 ? digitOf[code] : -1;
};

export function base64urlDecoded(text) {
  for (let i = 0; i < text.length; i++) {
    if (digit(text, i) < 0) throw new Error(`not base64url at character ${i + 1}`);
  }
  if (text.length % 4 === 1) throw new Incomplete();
  const bytes = new Uint8Array(Math.floor((text.length * 3) / 4));
  let bits = 0,
    value = 0,
    at = 0;
  for (let i = 0; i < text.length; i++) {
    value = ((value << 6) | digit(text, i)) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[at++] = (value >> bits) & 0xff;
    }
  }
  return bytes;
}

export function base64urlEncoded(bytes) {
  let out = "";
  for (let i = 0; i < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
    const digits = Math.min(4, Math.ceil(((bytes.length - i) * 8) / 6));
    for (let d = 0; d < digits; d++) out += alphabet[(n >> (18 - 6 * d)) & 63];
  }
  return out;
}

// A link's code without the blanks and line breaks (raw or escaped) and the punctuation or quotes
// after it that a chat client or an e-mail adds. A key script keeps its escaped blanks, which it
// types.
export function pasted(code, keepsBlanks) {
  let text = code.replace(keepsBlanks ? /\s+|%0[AaDd9]/g : /\s+|%(?:0[AaDd9]|20)/g, "");
  const trailing =
    /(?:[.,;:!?)\]>'"\u2018\u2019\u201C\u201D\u00BB]|%(?:2[27]|29|3[EeBbAaFf]|5[Dd]|E2%80%9[89CcDd]|C2%BB))$/;
  while (trailing.test(text)) text = text.replace(trailing, "");
  return text;
}

// The query of a lesson's link: the options the user put in the address, without ?lesson= (which
// would replay first), ?embed (the frame's) and the tests' own; options without a value stay bare.
export function linkQuery(search) {
  const query = new URLSearchParams(search);
  for (const own of ["lesson", "test", "hold", "embed"]) query.delete(own);
  return query.toString() ? "?" + query.toString().replace(/=(?=&|$)/g, "") : "";
}
