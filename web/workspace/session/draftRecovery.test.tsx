// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale } from '../../base/messages';
import { resetSettingsForTests } from '../../base/settings';
import { toastEventName, type ToastDetail } from '../../base';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { setDocumentAppHost } from '../documentIo';
import { useDocumentStore, createDefaultTab } from '..';
import {
  answerUnavailableDraft,
  askUnavailableDraft,
  useUnavailableDraftQuestion,
} from './draftQuestion';
import { recoverDraftToPath } from './recoverDraft';
import { restoreSessionAtStartup } from './startupRestore';
import type { SessionEntry } from './types';
import { UnavailableDraftDialog } from './UnavailableDraftDialog';

let fs: FakeBackend;
let toasts: ToastDetail[];
const onToast = (event: Event) => toasts.push((event as CustomEvent<ToastDetail>).detail);

beforeEach(() => {
  resetSettingsForTests();
  const blank = createDefaultTab('preview');
  useDocumentStore.setState({ tabs: [blank], activeId: blank.id });
  fs = installFakeBackend();
  setLocale('en');
  toasts = [];
  window.addEventListener(toastEventName, onToast);
});

afterEach(() => {
  cleanup();
  answerUnavailableDraft('cancel');
  setDocumentAppHost(null);
  window.removeEventListener(toastEventName, onToast);
  fs.uninstall();
});

function draft(overrides: Partial<SessionEntry> = {}): SessionEntry {
  return {
    path: '/old/a.md',
    content: 'text ![](.vorlane-assets/image-1.png) ![](.vorlane-assets/kept.png)\n',
    diskContent: 'text\n',
    dirty: true,
    mode: 'source',
    encoding: { name: 'GBK', bom: false },
    lineEnding: 'crlf',
    externalDocument: true,
    documentEditable: false,
    sampleDocument: false,
    welcomeDismissed: true,
    fileIdentity: 'old-id',
    pendingImages: [
      { relPath: '.vorlane-assets/image-1.png', bytes: [1], mime: 'image/png' },
      { relPath: '.vorlane-assets/unlinked.gif', bytes: [2], mime: 'image/gif' },
    ],
    ...overrides,
  };
}

const recoveredName = /^\.vorlane-assets\/recovered-[0-9a-f-]{36}\.png$/;

describe('recoverDraftToPath', () => {
  it('writes the linked images under recovered names, copies the other assets and saves as UTF-8', async () => {
    fs.binary('/old/.vorlane-assets/kept.png', [9]);
    fs.dir('/new');
    const saved = await recoverDraftToPath(draft(), '/new/b.md');

    const link = /!\[\]\(([^)]+)\)/.exec(saved.content)![1];
    expect(link).toMatch(recoveredName);
    expect(fs.bytes(`/new/${link}`)).toEqual([1]);
    expect(fs.bytes('/new/.vorlane-assets/kept.png')).toEqual([9]);
    expect(fs.below('/new/.vorlane-assets')).toHaveLength(2);
    expect(fs.text('/new/b.md')).toBe(`text ![](${link}) ![](.vorlane-assets/kept.png)\r\n`);
    expect(saved).toMatchObject({
      path: '/new/b.md',
      content: saved.diskContent,
      dirty: false,
      encoding: { name: 'UTF-8', bom: false },
      fileIdentity: fs.files.get('/new/b.md')?.identity,
      pendingImages: [],
      externalDocument: false,
      documentEditable: true,
    });
  });

  it('removes what it wrote when the text cannot be written', async () => {
    fs.binary('/old/.vorlane-assets/kept.png', [9]);
    fs.dir('/new');
    fs.failNext('write_text_file', 'disk full');
    await expect(recoverDraftToPath(draft(), '/new/b.md')).rejects.toMatchObject({
      error: 'disk full',
    });
    expect(fs.below('/new')).toEqual([]);
  });
});

describe('askUnavailableDraft', () => {
  const open = (entry: SessionEntry) => {
    render(<UnavailableDraftDialog locale="en" />);
    return askUnavailableDraft(entry);
  };

  it("names the path and offers Save As, Don't save and Cancel", async () => {
    const answer = open(draft());
    await screen.findByText(/has changed: \/old\/a\.md\./);
    const labels = Array.from(
      document.querySelectorAll('.modal-actions button'),
      (b) => b.textContent,
    );
    expect(labels).toEqual(["Don't save", 'Cancel', 'Save As…']);
    fireEvent.click(screen.getByText("Don't save"));
    expect(await answer).toBe('discard');
    expect(document.querySelector('.modal')).toBeNull();
  });

  it('keeps the draft in the backup on Cancel', async () => {
    const answer = open(draft());
    fireEvent.click(await screen.findByText('Cancel'));
    expect(await answer).toBeNull();
  });

  it('saves the draft at the chosen path, proposing its file name', async () => {
    fs.dir('/new');
    fs.saveAnswers.push('/new/b.md');
    const answer = open(draft({ pendingImages: [] }));
    fireEvent.click(await screen.findByText('Save As…'));
    expect(await answer).toMatchObject({ path: '/new/b.md', dirty: false });
    const dialog = fs.bridge.invoke.mock.calls.find(([c]) => c === 'plugin:dialog|save');
    expect(dialog?.[1]).toMatchObject({ options: { defaultPath: 'a.md' } });
  });

  it('refuses a path that is open in a tab, with an error toast', async () => {
    useDocumentStore.getState().openTab('/new/b.md', 'other');
    fs.saveAnswers.push('/new/b.md');
    const answer = open(draft());
    fireEvent.click(await screen.findByText('Save As…'));
    expect(await answer).toBeNull();
    expect(toasts).toEqual([
      {
        kind: 'error',
        message: 'This file is open in another tab. Save from that tab or choose a different path.',
      },
    ]);
    expect(fs.exists('/new/b.md')).toBe(false);
  });

  it('asks nothing while the window is closing', async () => {
    setDocumentAppHost({ isAppClosing: () => true });
    expect(await askUnavailableDraft(draft())).toBeNull();
  });
});

describe('restoreSessionAtStartup', () => {
  it('restores and names the recovered and the unreadable files in toasts', async () => {
    fs.put('/d/changed.md', 'changed elsewhere');
    fs.put('/d/locked.md', 'x');
    fs.dir('/new');
    fs.session = {
      version: 1,
      legacyUntitledCleaned: true,
      activeIndex: 0,
      tabs: [
        draft({ path: '/d/changed.md', pendingImages: [] }),
        { ...draft({ path: '/d/locked.md', dirty: false }), extra: 1 },
        { broken: true },
      ],
    };
    fs.failNext('read_text_file', 'Permission denied (os error 13)', 'locked.md');
    fs.saveAnswers.push('/new/changed.md');
    render(<UnavailableDraftDialog locale="en" />);
    const restoring = restoreSessionAtStartup({
      startupPath: null,
      isCancelled: () => false,
      unchanged: () => true,
    });
    fireEvent.click(await screen.findByText('Save As…'));
    const result = await restoring;
    expect(result?.deferredTabs.map((t) => t.path)).toEqual(['/d/locked.md']);
    expect(toasts).toEqual([
      { kind: 'error', message: 'Invalid session document' },
      { kind: 'info', message: 'Unsaved content saved to: /new/changed.md' },
      {
        kind: 'info',
        message: 'The file is temporarily unreadable. Its session record was kept: /d/locked.md',
      },
    ]);
  });

  it('shows a failed load as an error toast and answers null', async () => {
    fs.session = { version: 2 };
    expect(
      await restoreSessionAtStartup({
        startupPath: null,
        isCancelled: () => false,
        unchanged: () => true,
      }),
    ).toBeNull();
    expect(toasts).toEqual([{ kind: 'error', message: 'Invalid session backup' }]);
  });

  it('answers a pending question with cancel on teardown, keeping the draft', async () => {
    fs.put('/d/changed.md', 'changed elsewhere');
    fs.session = {
      version: 1,
      legacyUntitledCleaned: true,
      activeIndex: 0,
      tabs: [draft({ path: '/d/changed.md', pendingImages: [] })],
    };
    let tornDown = false;
    const restoring = restoreSessionAtStartup({
      startupPath: null,
      isCancelled: () => tornDown,
      unchanged: () => true,
    });
    await vi.waitFor(() => expect(useUnavailableDraftQuestion.getState().question).not.toBeNull());
    tornDown = true;
    answerUnavailableDraft('cancel');
    expect(await restoring).toEqual({ recoveredPaths: [], deferredTabs: [], unavailablePaths: [] });
    expect(useDocumentStore.getState().tabs).toHaveLength(1);
  });
});
