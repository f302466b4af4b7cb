import { describe, expect, it } from 'vitest';
import { escapeNonAscii } from './asciiScripts';

// Each script is run before and after escaping on the same inputs: the
// escaped one must be ASCII and answer the same.
const cases = [
  ['a Chinese string', 'return "中文 " + x;', ['a', '']],
  ['a Latin-1 class in a pattern', 'return /[îïíì]/.test(x);', ['í', 'i', '']],
  ['a range of symbols', 'return /^[₀-₉ₐ]+$/.test(x);', ['₀₉', '₀a', 'ₐ']],
  ['an astral character without /u', 'return /😀/.test(x);', ['a😀', '\ud83d', '']],
  ['an astral class with /u', 'return /^[😀😁]$/u.test(x);', ['😀', '😁', '\ud83d', 'a']],
  ['a replacement pattern', 'return x.replace(/ﬂ°/g, "&");', ['aﬂ°b', 'ﬂ']],
  ['a name past ASCII', 'const café = x + "!"; return café;', ['ok']],
];

describe('escapeNonAscii', () => {
  it.each(cases)('%s keeps its meaning', (_name, body, inputs) => {
    const escaped = escapeNonAscii(body);
    expect(escaped).not.toMatch(/[\u0080-\uffff]/);
    const before = new Function('x', body);
    const after = new Function('x', escaped);
    for (const input of inputs) expect(after(input)).toEqual(before(input));
  });

  it('leaves ASCII code as it is', () => {
    const code = 'const a = "\\u4e2d"; /[a-z]/g.test(a);';
    expect(escapeNonAscii(code)).toBe(code);
  });
});
