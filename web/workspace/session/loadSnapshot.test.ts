// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { loadSessionSnapshot, validateSessionSnapshot } from './loadSnapshot';

let fs: FakeBackend;
beforeEach(() => {
  fs = installFakeBackend();
});
afterEach(() => fs.uninstall());

const entry = (overrides: Record<string, unknown> = {}) => ({
  path: '/d/a.md',
  content: 'text',
  diskContent: 'text',
  dirty: false,
  mode: 'preview',
  encoding: { name: 'UTF-8', bom: false },
  externalDocument: false,
  documentEditable: true,
  sampleDocument: false,
  welcomeDismissed: true,
  pendingImages: [],
  ...overrides,
});
const snapshot = (tabs: unknown[], extra: Record<string, unknown> = {}) => ({
  version: 1,
  legacyUntitledCleaned: true,
  activeIndex: 0,
  tabs,
  ...extra,
});
const image = (overrides: Record<string, unknown> = {}) => ({
  relPath: '.vorlane-assets/image-1.png',
  bytes: [0, 255],
  mime: 'image/png',
  ...overrides,
});

function check(value: unknown) {
  const reports: string[] = [];
  const result = validateSessionSnapshot(value, (message) => reports.push(message));
  return { result, reports };
}

describe('loading the session snapshot', () => {
  it('answers null when no backup is stored', async () => {
    fs.session = null;
    expect(await loadSessionSnapshot()).toBeNull();
  });

  it("passes the back end's failure on unchanged", async () => {
    fs.failNext('load_session_backup', '会话备份格式错误: expected value at line 1 column 1');
    await expect(loadSessionSnapshot()).rejects.toMatchObject({
      error: '会话备份格式错误: expected value at line 1 column 1',
    });
  });

  it('reads a stored snapshot back as it was written', async () => {
    fs.session = snapshot([entry({ lineEnding: 'crlf', fileIdentity: 'id' })]);
    expect(await loadSessionSnapshot()).toEqual(fs.session);
  });

  it.each([
    ['version 2', { ...snapshot([]), version: 2 }],
    ['tabs not a list', { ...snapshot([]), tabs: {} }],
    ['fractional activeIndex', { ...snapshot([]), activeIndex: 0.5 }],
    ['missing activeIndex', { version: 1, tabs: [] }],
    ['a list', []],
    ['a string', 'session'],
  ])('refuses the whole snapshot with %s', (_name, value) => {
    expect(() => validateSessionSnapshot(value)).toThrow('Invalid session backup');
  });
});

describe('entries and images', () => {
  it.each([
    ['not an object', 'text'],
    ['path a number', entry({ path: 3 })],
    ['content missing', entry({ content: undefined })],
    ['dirty a string', entry({ dirty: 'yes' })],
    ['mode unknown', entry({ mode: 'split' })],
    ['encoding without bom', entry({ encoding: { name: 'UTF-8' } })],
    ['welcomeDismissed missing', entry({ welcomeDismissed: undefined })],
    ['pendingImages not a list', entry({ pendingImages: null })],
  ])('leaves out an entry with %s and restores the others', (_name, bad) => {
    const { result, reports } = check(
      snapshot([entry({ path: '/d/1.md' }), bad, entry({ path: '/d/3.md' })]),
    );
    expect(result?.tabs.map((t) => t.path)).toEqual(['/d/1.md', '/d/3.md']);
    expect(reports).toEqual(['Invalid session document']);
  });

  it.each([
    ['bytes above 255', image({ bytes: [256] })],
    ['fractional byte', image({ bytes: [1.5] })],
    ['mime missing', image({ mime: undefined })],
    ['key outside the asset folder', image({ relPath: '../../.bashrc' })],
    ['key into a sub-folder', image({ relPath: '.vorlane-assets/../x.png' })],
    ['key with a parent step', image({ relPath: '.vorlane-assets/..' })],
    ['key with a backslash', image({ relPath: '.vorlane-assets/a\\..\\b.png' })],
    ['absolute key', image({ relPath: '/tmp/.vorlane-assets/x.png' })],
  ])('leaves out an image with %s and keeps its draft', (_name, bad) => {
    const { result, reports } = check(snapshot([entry({ pendingImages: [image(), bad] })]));
    expect(result?.tabs).toHaveLength(1);
    expect(result?.tabs[0].pendingImages).toEqual([image()]);
    expect(reports).toEqual(['Invalid session image']);
  });

  it('reports each kind of problem once', () => {
    const { reports } = check(snapshot([1, 2, entry({ pendingImages: [1, 2] })]));
    expect(reports).toEqual(['Invalid session document', 'Invalid session image']);
  });

  it('keeps the active entry active when entries before it are left out', () => {
    const value = snapshot([1, entry({ path: '/d/b.md' }), entry({ path: '/d/c.md' })], {
      activeIndex: 2,
    });
    expect(check(value).result?.activeIndex).toBe(1);
    expect(check({ ...value, activeIndex: 0 }).result?.activeIndex).toBe(-1);
  });

  it('removes an invalid view state, a non-string identity and an unknown line ending', () => {
    const { result, reports } = check(
      snapshot([
        entry({
          viewState: { anchor: 1, head: 1, scrollAnchor: 0, scrollOffset: -1, scrollLeft: 0 },
          fileIdentity: null,
          lineEnding: 'cr',
          extra: 'dropped',
        }),
      ]),
    );
    expect(reports).toEqual([]);
    expect(result?.tabs[0]).toEqual(entry());
  });

  it('marks a snapshot without the flag as not yet cleaned', () => {
    const value = snapshot([]);
    delete (value as Record<string, unknown>).legacyUntitledCleaned;
    expect(check(value).result).not.toHaveProperty('legacyUntitledCleaned');
  });
});
