import { describe, expect, it } from 'vitest';
import { markdownDestination } from './destination';
import { applied, markedState } from './formattingTestSupport';
import { imageExtensionForFile, imageExtensionForType } from './imageType';
import {
  headingLevelChange,
  linePrefixChange,
  linePrefixPatterns,
  stripLinePrefix,
} from './linePrefix';
import { wrapChange } from './toggleWrap';

describe('toggleWrap', () => {
  it.each([
    ['adds markers and keeps the word selected', 'a «word» b', '**', '**', 'a **«word»** b'],
    ['removes selected markers', 'a «**word**» b', '**', '**', 'a «word» b'],
    ['removes markers right outside', 'a **«word»** b', '**', '**', 'a «word» b'],
    ['empty selection: cursor between markers', 'a |b', '**', '**', 'a **|**b'],
    ['empty selection between markers: removed', 'a **|**b', '**', '**', 'a |b'],
    ['italic on a bold selection takes one star each side', 'x «**w**» y', '*', '*', 'x «*w*» y'],
    ['selection shorter than both markers is wrapped', '«*»', '**', '**', '**«*»**'],
    ['html markers', 'a «b» c', '<u>', '</u>', 'a <u>«b»</u> c'],
    ['html markers removed from outside', 'a <sup>«b»</sup> c', '<sup>', '</sup>', 'a «b» c'],
    ['markers only on one side: added', 'a **«b» c', '**', '**', 'a ****«b»** c'],
    ['at the document edges', '«b»', '`', '`', '`«b»`'],
  ])('%s', (_name, before, open, close, after) => {
    const state = markedState(before);
    expect(applied(state, wrapChange(state, open, close))).toBe(after);
  });
});

describe('stripLinePrefix', () => {
  it.each([
    ['  > ## Title', '  ', 'Title'],
    ['- [ ] open task', '', 'open task'],
    ['1. - starts with a bullet', '', '- starts with a bullet'],
    ['\t* item', '\t', 'item'],
    ['>quote', '', 'quote'],
    ['plain #text', '', 'plain #text'],
    ['####### seven', '', '####### seven'],
  ])('%j', (line, indent, content) => {
    expect(stripLinePrefix(line)).toEqual({ indent, content });
  });
});

describe('toggleLinePrefix', () => {
  const { bullet, ordered, task, quote } = linePrefixPatterns;
  it.each([
    ['bullets on', '«a\nb»', '- ', bullet, false, '- «a\n- b»'],
    ['numbers skip blank lines', '«a\n\nb»', '1. ', ordered, true, '1. «a\n\n2. b»'],
    ['numbers off again', '«1. a\n\n2. b»', '1. ', ordered, true, '«a\n\nb»'],
    ['mixed lines all get the marker', '«- a\nb»', '- ', bullet, false, '«- a\n- b»'],
    [
      'tasks match the bullet pattern: all prefixes go',
      '«- [ ] a\n- [x] b»',
      '- ',
      bullet,
      false,
      '«a\nb»',
    ],
    ['indent kept', '«  a\n    b»', '> ', quote, false, '«  > a\n    > b»'],
    ['replaces another list marker', '«1. a»', '- [ ] ', task, false, '«- [ ] a»'],
    ['quote on a heading keeps only the text', '«## a»', '> ', quote, false, '«> a»'],
    ['a blank line becomes the marker', 'x\n  |\ny', '- ', bullet, false, 'x\n- |\ny'],
    ['only the selected lines', 'a\n«b»\nc', '- ', bullet, false, 'a\n- «b»\nc'],
  ])('%s', (_name, before, marker, pattern, numbered, after) => {
    const state = markedState(before);
    expect(applied(state, linePrefixChange(state, marker, pattern, numbered))).toBe(after);
  });

  it('rewrites only lines that change', () => {
    const state = markedState('«- a\nb\n- c»');
    const change = linePrefixChange(state, '- ', bullet)!;
    let touched = 0;
    state.update(change).changes.iterChangedRanges(() => (touched += 1));
    expect(touched).toBe(1);
  });
});

describe('setHeadingLevel', () => {
  it.each([
    ['sets a level', 'a|b', 2, '## a|b'],
    ['same level toggles off', '## a|b', 2, 'a|b'],
    ['another level replaces it', '# a|b', 2, '## a|b'],
    ['deeper level is not the same level', '### a|b', 2, '## a|b'],
    ['paragraph removes quote and list markers', '> - a|b', 0, 'a|b'],
    ['indent kept', '  - a|b', 3, '  ### a|b'],
    ['every non-blank line', '«a\n\n## b»', 1, '# «a\n\n# b»'],
    ['lines not all at the level are all set', '«## a\n# b»', 2, '«## a\n## b»'],
  ])('%s', (_name, before, level, after) => {
    const state = markedState(before);
    expect(applied(state, headingLevelChange(state, level))).toBe(after);
  });

  it('does nothing on blank lines', () => {
    expect(headingLevelChange(markedState('  |\n'), 1)).toBeNull();
  });
});

describe('link and image destinations', () => {
  it.each([
    ['https://example.com/a_(b)', 'https://example.com/a_(b)'],
    ['my file.png', '<my file.png>'],
    ['a<b>.png', '<a\\<b\\>.png>'],
    ['a(b.png', '<a(b.png>'],
    ['a)b(.png', '<a)b(.png>'],
    ['', '<>'],
    ['.vorlane-assets/image-1.png', '.vorlane-assets/image-1.png'],
  ])('%j is written %j', (url, written) => {
    expect(markdownDestination(url)).toBe(written);
  });
});

describe('image file extensions', () => {
  it.each([
    ['image/png', 'png'],
    ['image/jpeg', 'jpeg'],
    ['image/svg+xml', 'svg'],
    ['image/x-icon', 'ico'],
    ['image/vnd.microsoft.icon', 'ico'],
    ['image/x-ms-bmp', 'bmp'],
    ['image/WEBP', 'webp'],
    ['image/', 'png'],
    ['image', 'png'],
    ['', 'png'],
    ['image/x.y', 'png'],
    ['image/../../x', 'png'],
  ])('type %j gives %j', (type, extension) => {
    expect(imageExtensionForType(type)).toBe(extension);
  });

  it.each([
    ['photo.JPG', 'image/jpeg', 'JPG'],
    ['shot.png', '', 'png'],
    ['noextension', 'image/gif', 'gif'],
    ['noextension', '', 'png'],
    ['odd.p g', 'image/png', 'png'],
  ])('file %j (%j) gives %j', (name, type, extension) => {
    expect(imageExtensionForFile(name, type)).toBe(extension);
  });
});
