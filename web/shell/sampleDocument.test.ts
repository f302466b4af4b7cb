// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetSettingsForTests } from '../base/settings';
import { useDocumentStore, createDefaultTab } from '../workspace';
import { raiseNavigationSeq } from '../workspace/documentIo';
import { openSampleDocument } from './sampleDocument';
import { toastEventName } from '../base';

const errors: string[] = [];
const onToast = (event: Event) => errors.push((event as CustomEvent).detail.message);

beforeEach(() => {
  resetSettingsForTests({ locale: 'en' });
  const blank = createDefaultTab('source');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
  errors.length = 0;
  window.addEventListener(toastEventName, onToast);
});
afterEach(() => window.removeEventListener(toastEventName, onToast));

const answer =
  (body: string, status = 200) =>
  async () =>
    new Response(body, { status });

describe('openSampleDocument', () => {
  it('opens a saved, read-only sample in preview in place of the blank tab', async () => {
    await openSampleDocument(answer('# Guide\n'));
    const { tabs } = useDocumentStore.getState();
    expect(tabs).toHaveLength(1);
    expect(tabs[0]).toMatchObject({
      path: null,
      content: '# Guide\n',
      dirty: false,
      documentEditable: false,
      sampleDocument: true,
      mode: 'preview',
    });
  });

  it('reports a failed fetch with its status', async () => {
    await openSampleDocument(answer('', 404));
    expect(errors).toEqual(['Could not load sample document (404)']);
    expect(useDocumentStore.getState().tabs[0].sampleDocument).toBe(false);
  });

  it('stands down silently when another navigation overtook it', async () => {
    let release!: () => void;
    const slow = () =>
      new Promise<Response>((resolve) => {
        release = () => resolve(new Response('late'));
      });
    const pending = openSampleDocument(slow);
    raiseNavigationSeq();
    release();
    await pending;
    expect(useDocumentStore.getState().tabs.some((tab) => tab.sampleDocument)).toBe(false);
    const failing = openSampleDocument(async () => {
      raiseNavigationSeq();
      throw new Error('offline');
    });
    await failing;
    expect(errors).toEqual([]);
  });
});
