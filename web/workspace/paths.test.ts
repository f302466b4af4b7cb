import { describe, expect, it } from 'vitest';
import {
  baseName,
  dirName,
  isSameOrInside,
  isValidFileName,
  joinPath,
  rebasePath,
  relativePath,
} from './paths';
import { samePath } from '../base';

describe('path functions', () => {
  it.each([
    ['joinPath keeps forward slashes', joinPath('/home/u/', 'a.md'), '/home/u/a.md'],
    [
      'joinPath uses a backslash for backslash folders',
      joinPath('C:\\docs\\', 'a.md'),
      'C:\\docs\\a.md',
    ],
    ['baseName of a POSIX path', baseName('/home/u/a.md'), 'a.md'],
    ['baseName ignores trailing separators', baseName('C:\\docs\\notes\\'), 'notes'],
    ['baseName of the root is the root', baseName('/'), '/'],
    ['dirName joins with forward slashes', dirName('C:\\docs\\a.md'), 'C:/docs'],
    ['dirName of a bare name is the name', dirName('a.md'), 'a.md'],
    ['dirName of a file at the root is empty', dirName('/a.md'), ''],
    ['relativePath inside the root', relativePath('/w/', '/w/sub/a.md'), 'sub/a.md'],
    ['relativePath converts backslashes', relativePath('C:\\w', 'C:\\w\\img\\a.png'), 'img/a.png'],
    ['relativePath outside the root', relativePath('/w', '/other/a.md'), '/other/a.md'],
    ['relativePath does not match a sibling prefix', relativePath('/w', '/wx/a.md'), '/wx/a.md'],
    ['rebasePath of the root itself', rebasePath('/w/a', '/w/a', '/w/b'), '/w/b'],
    ['rebasePath below the root', rebasePath('/w/a/x.md', '/w/a', '/w/b'), '/w/b/x.md'],
    ['rebasePath with backslashes', rebasePath('C:\\a\\x.md', 'C:\\a', 'C:\\b'), 'C:\\b\\x.md'],
    ['rebasePath leaves a sibling prefix', rebasePath('/w/ab/x.md', '/w/a', '/w/b'), '/w/ab/x.md'],
    ['rebasePath is case-sensitive', rebasePath('/W/a/x.md', '/w/a', '/w/b'), '/W/a/x.md'],
  ])('%s', (_name, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('tells whether a path is a root or lies inside it', () => {
    expect(isSameOrInside('/w', '/w')).toBe(true);
    expect(isSameOrInside('/w/a.md', '/w')).toBe(true);
    expect(isSameOrInside('/wx/a.md', '/w')).toBe(false);
    expect(isSameOrInside('C:\\w\\a.md', 'C:\\w')).toBe(true);
  });
});

describe('isValidFileName', () => {
  it.each([
    ['notes.md', true],
    ['a.b.c', true],
    ['中文.md', true],
    ['CONSOLE.md', true],
    ['COM0', true],
    ['', false],
    [' a.md', false],
    ['a.md ', false],
    ['.', false],
    ['..', false],
    ['a.', false],
    ['a<b', false],
    ['a>b', false],
    ['a:b', false],
    ['a"b', false],
    ['a/b', false],
    ['a\\b', false],
    ['a|b', false],
    ['a?b', false],
    ['a*b', false],
    ['a\tb', false],
    ['a\u001fb', false],
    ['CON', false],
    ['con.md', false],
    ['Nul.txt', false],
    ['com1.md', false],
    ['LPT9', false],
    ['aux.tar.gz', false],
  ])('%j is valid: %s', (name, valid) => {
    expect(isValidFileName(name)).toBe(valid);
  });
});

describe('samePath', () => {
  it.each([
    ['drive paths in another spelling', 'C:\\Docs\\A.md', 'c:/docs/a.md', true],
    ['network shares fold case', '\\\\Server\\Share\\a.md', '//server/share/A.md', true],
    ['POSIX paths are case-sensitive', '/home/a.md', '/home/A.md', false],
    ['identical POSIX paths', '/home/a.md', '/home/a.md', true],
    ['a backslash is a file-name character in POSIX paths', '/home/a\\b.md', '/home/a/b.md', false],
    ['a drive path never equals a POSIX path', 'C:/a.md', '/a.md', false],
  ])('%s', (_name, a, b, expected) => {
    expect(samePath(a, b)).toBe(expected);
  });
});
