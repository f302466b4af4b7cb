import { describe, expect, it } from 'vitest';
import { planDrop, type DroppedPath } from './fileDrop';

describe('what a drop does', () => {
  const failure = { path: '/gone', error: 'No such file or directory (os error 2)' };
  it.each<[string, DroppedPath[], { folders: string[]; file: string | null; failures: number }]>([
    ['nothing', [], { folders: [], file: null, failures: 0 }],
    [
      'folders become roots; the first document is taken, other files ignored',
      [
        { path: '/p.png', isDir: false },
        { path: '/a.MD', isDir: false },
        { path: '/d', isDir: true },
        { path: '/b.txt', isDir: false },
      ],
      { folders: ['/d'], file: '/a.MD', failures: 0 },
    ],
    [
      'a path that cannot be examined is reported and skipped',
      [failure, { path: '/n.markdown', isDir: false }],
      { folders: [], file: '/n.markdown', failures: 1 },
    ],
    [
      'a folder named like a document is still a folder',
      [{ path: '/x.md', isDir: true }],
      { folders: ['/x.md'], file: null, failures: 0 },
    ],
  ])('%s', (_name, dropped, expected) => {
    const plan = planDrop(dropped);
    expect({ folders: plan.folders, file: plan.file, failures: plan.failures.length }).toEqual(
      expected,
    );
  });
});
