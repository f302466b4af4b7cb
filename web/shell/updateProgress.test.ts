import { describe, expect, it } from 'vitest';
import { formatBytes, sameUpdateState, updatePercent, type UpdateState } from './updateProgress';

describe('updatePercent', () => {
  it.each([
    // done, total, previous, expected
    [0, 100, 0, 0],
    [50, 100, 0, 50],
    [1, 200, 0, 1], // 0.5 rounds up
    [1, 300, 0, 0], // 0.33 rounds down
    [2, 3, 0, 67],
    [100, 100, 40, 100],
    [150, 100, 40, 100], // more than announced: clamped
    [10, 100, 40, 40], // never lowers the percentage
    [10, 0, 33, 33], // unknown total
    [10, -5, 33, 33],
    [Number.NaN, 100, 12, 12],
    [10, Number.POSITIVE_INFINITY, 12, 12],
    [-10, 100, 0, 0],
  ])('%s of %s after %s → %s', (done, total, previous, expected) => {
    expect(updatePercent(done, total, previous)).toBe(expected);
  });
});

describe('formatBytes', () => {
  it.each([
    [0, 'en', '0 B'],
    [-5, 'en', '0 B'],
    [1023, 'en', '1,023 B'],
    [1024, 'en', '1 KB'],
    [1536, 'en', '1.5 KB'],
    [1048576, 'en', '1 MB'],
    [52428800, 'en', '50 MB'],
    [1024 ** 3 * 1.25, 'en', '1.3 GB'],
    [1024 ** 5, 'en', '1,048,576 GB'], // no unit above GB
    [1536, 'zh', '1.5 KB'],
    [1023, 'zh', '1,023 B'],
  ] as const)('%s bytes in %s → %s', (bytes, locale, expected) => {
    expect(formatBytes(bytes, locale)).toBe(expected);
  });
});

describe('sameUpdateState', () => {
  const downloading: UpdateState = {
    phase: 'downloading',
    version: '0.2.23',
    percent: 40,
    downloaded: 400,
    total: 1000,
  };
  it.each<[string, UpdateState | null, UpdateState | null, boolean]>([
    ['none and none', null, null, true],
    ['none and a state', null, downloading, false],
    ['a state and none', downloading, null, false],
    ['equal copies', downloading, { ...downloading }, true],
    ['another phase', downloading, { ...downloading, phase: 'installing' }, false],
    ['another version', downloading, { ...downloading, version: '0.2.24' }, false],
    ['no version', downloading, { ...downloading, version: undefined }, false],
    ['more bytes at the same percentage', downloading, { ...downloading, downloaded: 401 }, false],
    ['another percentage', downloading, { ...downloading, percent: 41 }, false],
    ['a total learnt', { ...downloading, total: 0 }, downloading, false],
  ])('%s', (_name, a, b, same) => {
    expect(sameUpdateState(a, b)).toBe(same);
    expect(sameUpdateState(b, a)).toBe(same);
  });
});
