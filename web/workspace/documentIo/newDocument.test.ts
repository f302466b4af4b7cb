// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { getLocale, translate } from '../../base/messages';
import { getSetting, setSetting } from '../../base/settings';
import { useDocumentStore } from '..';
import { setDocumentAppHost } from './appHost';
import { currentNavigationSeq } from './navigationSeq';
import { createFrontMatter, handleNewFile, localDateText, newDocumentText } from './newDocument';
import { collectToasts, resetDocumentPage } from './testPage';

let toasts: ReturnType<typeof collectToasts>;
const store = () => useDocumentStore.getState();

beforeEach(async () => {
  await resetDocumentPage();
  toasts = collectToasts();
});
afterEach(() => toasts.stop());

describe('new documents', () => {
  it('writes front matter as marker lines around "key: value" lines', () => {
    expect(
      createFrontMatter([
        ['title', 'A'],
        ['tags', ''],
      ]),
    ).toBe('---\ntitle: A\ntags: \n---\n');
  });

  it.each([
    [new Date(2024, 0, 5), '2024-01-05'],
    [new Date(987, 11, 31), '0987-12-31'],
  ])('dates %s as %s in local time', (date, expected) => {
    expect(localDateText(date)).toBe(expected);
  });

  it('starts empty while metadata is off, with title, author and date when on', async () => {
    expect(newDocumentText()).toBe('');
    await resetDocumentPage({
      preferences: { newDocumentMetadata: 'on', metadataAuthor: 'Ada' },
    });
    expect(newDocumentText(new Date(2025, 2, 9))).toBe(
      '---\ntitle: title\nauthor: Ada\ndate: 2025-03-09\n---\n',
    );
  });

  it.each([
    ['off', '', false],
    ['on', 'front matter', true],
  ])('handleNewFile with metadata %s opens a tab with %s, dirty %s', async (pref, _what, dirty) => {
    await resetDocumentPage({ preferences: { newDocumentMetadata: pref } });
    setSetting('parvex.lastFile', '/d/a.md');
    const titles: (string | null)[] = [];
    setDocumentAppHost({ setWindowTitle: (p) => titles.push(p) });
    const before = currentNavigationSeq();
    handleNewFile();
    const tab = store().getActive();
    expect(tab.path).toBeNull();
    expect(tab.dirty).toBe(dirty);
    expect(tab.content.split('\n').filter(Boolean)).toHaveLength(dirty ? 5 : 0);
    expect(store().tabs).toHaveLength(1);
    expect(currentNavigationSeq()).toBe(before + 1);
    expect(getSetting('parvex.lastFile')).toBeNull();
    expect(titles).toEqual([null]);
    expect(toasts.toasts).toEqual([
      { message: translate(getLocale(), 'toast.newDocument'), kind: 'info' },
    ]);
  });
});
