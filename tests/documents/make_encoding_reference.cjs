// Writes data/encoding_reference.json from text-encoding 0.7.0, the
// Encoding Standard's reference implementation in plain JavaScript, for the
// encoder and decoder tests in text_encoding_test.cc:
//   node tests/documents/make_encoding_reference.cjs
//
// - labels: every label of the reference's table and the name it stands for;
// - singleByte: the code point of each byte 0x80..0xFF (null: undefined);
// - samples: for the multi-byte encodings, a paragraph of ordinary text and
//   one text of every character the reference encodes (gb18030: its GBK
//   part and a spread of four-byte characters), each with its bytes.
"use strict";
const fs = require("fs");
const path = require("path");
const te = require("text-encoding");

const source = fs.readFileSync(require.resolve("text-encoding/lib/encoding.js"), "utf8");
const start = source.indexOf("var encodings = [");
const end = source.indexOf("];", start);
const groups = eval(source.slice(start + "var encodings = ".length, end + 1));

const labels = {};
for (const group of groups) {
  for (const encoding of group.encodings) {
    for (const label of encoding.labels) labels[label] = encoding.name;
  }
}

const decoder = (name) => new te.TextDecoder(name, { fatal: true });
const encoder = (name) => new te.TextEncoder(name, { NONSTANDARD_allowLegacyEncoding: true });
const hex = (bytes) => Buffer.from(bytes).toString("hex");

const singleByte = {};
for (const group of groups) {
  if (group.heading !== "Legacy single-byte encodings") continue;
  for (const { name } of group.encodings) {
    // 0.7.0 cannot decode ISO-8859-8-I, which shares ISO-8859-8's index.
    const d = decoder(name === "ISO-8859-8-I" ? "ISO-8859-8" : name);
    const table = [];
    for (let byte = 0x80; byte <= 0xff; ++byte) {
      try {
        table.push(d.decode(new Uint8Array([byte])).codePointAt(0));
      } catch (e) {
        table.push(null);
      }
    }
    singleByte[name] = table;
  }
}

const paragraphs = {
  GBK: "中文段落：编码检测与保存。€ 价格 100 元，“引号”和——破折号。",
  gb18030: "中文段落：编码检测与保存。𠀀 和 ፨ 需要四字节序列。",
  Big5: "繁體中文段落：檔案編碼偵測與儲存，「引號」與標點。",
  "EUC-JP": "日本語の段落です。文字コードの検出と保存、「かぎ括弧」。",
  "ISO-2022-JP": "日本語の段落です。ABC と 漢字 の混在。",
  Shift_JIS: "日本語の段落です。ファイルの文字コードを検出して保存します。",
  "EUC-KR": "한국어 문단입니다. 파일 인코딩 감지와 저장을 시험합니다.",
};

function encodableText(name, limit, step) {
  const e = encoder(name);
  let text = "";
  for (let cp = 0x80; cp <= limit; cp += step) {
    if (cp >= 0xd800 && cp <= 0xdfff) continue;
    const ch = String.fromCodePoint(cp);
    let bytes;
    try {
      bytes = e.encode(ch);
    } catch (err) {
      continue;
    }
    // 0.7.0's Shift_JIS encoder answers 80 3F instead of failing.
    if (name === "Shift_JIS" && bytes.length === 2 && bytes[0] === 0x80 && bytes[1] === 0x3f) {
      continue;
    }
    text += ch;
  }
  return text;
}

const samples = [];
function addSample(name, kind, text) {
  const bytes = encoder(name).encode(text);
  const back = decoder(name).decode(bytes);
  if (back !== text && kind === "paragraph") throw new Error(`${name} does not round-trip`);
  samples.push({ encoding: name, kind, text, bytes: hex(bytes), decoded: back });
}
for (const [name, text] of Object.entries(paragraphs)) addSample(name, "paragraph", text);
for (const name of ["GBK", "Big5", "EUC-JP", "Shift_JIS", "EUC-KR"]) {
  addSample(name, "every encodable character", encodableText(name, 0xffff, 1));
}
addSample("gb18030", "four-byte spread", encodableText("gb18030", 0x10ffff, 97));

const out = path.join(__dirname, "data", "encoding_reference.json");
fs.writeFileSync(out, JSON.stringify({ generator: "text-encoding 0.7.0", labels, singleByte, samples }));
console.log(`wrote ${out}`);
