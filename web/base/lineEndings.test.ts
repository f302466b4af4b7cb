import { describe, expect, it } from 'vitest';
import {
  diskTextForTab,
  fromDiskText,
  isUniformCrlf,
  keepLineBreaks,
  normalizeLineBreaks,
  toDiskText,
} from './lineEndings';

describe('line-ending styles', () => {
  it.each([
    ['LF text', 'a\nb\n', false],
    ['CRLF text', 'a\r\nb\r\n', true],
    ['CRLF text without a final break', 'a\r\nb', true],
    ['mixed CRLF and LF', 'a\r\nb\nc', false],
    ['CR-only text', 'a\rb\r', false],
    ['CRLF with a lone CR inside a line', 'a\rx\r\nb\r\n', false],
    ['a CR at the very end', 'a\r\nb\r', false],
    ['text without line breaks', 'abc', false],
    ['empty text', '', false],
  ])('%s is uniformly CRLF: %s', (_name, text, expected) => {
    expect(isUniformCrlf(text)).toBe(expected);
  });

  it('holds a CRLF file in LF form with its style and writes it back byte for byte', () => {
    const disk = '# T\r\n\r\n- a\r\n- b\r\n';
    const split = fromDiskText(disk);
    expect(split).toEqual({ text: '# T\n\n- a\n- b\n', lineEnding: 'crlf' });
    expect(toDiskText(split.text, split.lineEnding)).toBe(disk);
  });

  it('keeps mixed and CR-only files as they are, with the LF style', () => {
    expect(fromDiskText('a\r\nb\n')).toEqual({ text: 'a\r\nb\n', lineEnding: 'lf' });
    expect(fromDiskText('a\rb')).toEqual({ text: 'a\rb', lineEnding: 'lf' });
  });

  it('writes CRLF for every kind of line break the edited text holds', () => {
    expect(toDiskText('a\nb\r\nc\rd', 'crlf')).toBe('a\r\nb\r\nc\r\nd');
    expect(toDiskText('a\nb', 'lf')).toBe('a\nb');
  });

  it('compares disk text in the tab’s own form', () => {
    expect(diskTextForTab('a\r\nb', 'crlf')).toBe('a\nb');
    // A file that another program rewrote with LF no longer matches a CRLF tab's baseline form.
    expect(diskTextForTab('a\nb\r\nc', 'crlf')).toBe('a\nb\r\nc');
    expect(diskTextForTab('a\r\nb', 'lf')).toBe('a\r\nb');
  });

  it('normalises every line break to a line feed', () => {
    expect(normalizeLineBreaks('a\r\nb\rc\n')).toBe('a\nb\nc\n');
  });
});

describe('line breaks of a mixed file after an edit', () => {
  const mixed = 'a\r\nb\nc\r\nd\n';
  it.each([
    ['no edit', mixed, mixed],
    ['a word typed in a CRLF line', 'a!\nb\nc\nd\n', 'a!\r\nb\nc\r\nd\n'],
    ['a word typed in an LF line', 'a\nb!\nc\nd\n', 'a\r\nb!\nc\r\nd\n'],
    ['a line added after a CRLF line', 'a\nnew\nb\nc\nd\n', 'a\r\nnew\r\nb\nc\r\nd\n'],
    ['a line added after an LF line', 'a\nb\nnew\nc\nd\n', 'a\r\nb\nnew\nc\r\nd\n'],
    ['a line removed', 'a\nc\nd\n', 'a\r\nc\r\nd\n'],
    ['edits at both ends', 'A\nb\nc\nD\n', 'A\r\nb\nc\r\nD\n'],
    ['lines moved apart by two edits', 'a\nx\nb\nc\ny\nd\n', 'a\r\nx\r\nb\nc\r\ny\r\nd\n'],
    ['the final break removed', 'a\nb\nc\nd', 'a\r\nb\nc\r\nd'],
    ['a line added at the end', 'a\nb\nc\nd\ne', 'a\r\nb\nc\r\nd\ne'],
    ['every line rewritten', 'x\ny\n', 'x\r\ny\n'],
    ['the text emptied', '', ''],
  ])('%s', (_name, edited, expected) => {
    expect(keepLineBreaks(edited, mixed)).toBe(expected);
  });

  it('keeps lone carriage returns of lines left alone', () => {
    expect(keepLineBreaks('a\nb\nz', 'a\rb\r\nc')).toBe('a\rb\r\nz');
  });

  it('leaves text read without carriage returns as it is', () => {
    expect(keepLineBreaks('a\nb\r\n', 'a\nb\n')).toBe('a\nb\r\n');
  });
});
