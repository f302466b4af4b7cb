// @vitest-environment jsdom
// Opening a folder in two steps: the head of its listing shown at once, the
// whole listing right after, and the answers that must not win.
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { resetSettingsForTests } from '../../base/settings';
import { installFakeBackend, type FakeBackend } from '../../platform/testing';
import { folderHeadEntries } from './listFolder';
import { useTreeFolders, type TreeFolders } from './useTreeFolders';

const root = '/w';
const big = '/w/big';
const bigFiles = 500;

function names(folders: TreeFolders, folder: string): string[] | undefined {
  return folders.children.get(folder)?.map((entry) => entry.name);
}

function fileName(i: number): string {
  return `f${String(i).padStart(3, '0')}.md`;
}

describe('opening a folder in two steps', () => {
  let backend: FakeBackend;
  beforeEach(() => {
    // Each test starts with nothing expanded.
    resetSettingsForTests();
    backend = installFakeBackend();
    for (let i = 0; i < bigFiles; i++) backend.put(`${big}/${fileName(i)}`, '');
    backend.put(`${root}/small/a.md`, '');
    backend.put(`${root}/small/b.md`, '');
  });
  afterEach(() => {
    cleanup();
    backend.uninstall();
  });

  /** A tree of the root, loaded. */
  async function openTree() {
    const tree = renderHook(() => useTreeFolders(root, 0));
    await waitFor(() => expect(names(tree.result.current, root)).toEqual(['big', 'small']));
    return tree;
  }

  it('shows the head, then replaces it with the whole listing keeping the head entries', async () => {
    const tree = await openTree();
    const whole = backend.gate('list_dir');
    act(() => tree.result.current.expand(big));
    await whole.reached;
    const head = tree.result.current.children.get(big) ?? [];
    expect(head.map((entry) => entry.name)).toEqual(
      Array.from({ length: folderHeadEntries }, (_, i) => fileName(i)),
    );
    whole.release();
    await waitFor(() => expect(tree.result.current.children.get(big)).toHaveLength(bigFiles));
    const listing = tree.result.current.children.get(big) ?? [];
    expect(listing.map((entry) => entry.name)).toEqual(
      Array.from({ length: bigFiles }, (_, i) => fileName(i)),
    );
    // The rows already shown stay the same objects.
    expect(listing.slice(0, head.length).every((entry, i) => entry === head[i])).toBe(true);
    expect(backend.log().filter((call) => call.includes(big))).toEqual([
      `list_dir_head ${big}`,
      `list_dir ${big}`,
    ]);
  });

  it('asks once for a folder no larger than the head', async () => {
    const tree = await openTree();
    act(() => tree.result.current.expand('/w/small'));
    await waitFor(() => expect(names(tree.result.current, '/w/small')).toEqual(['a.md', 'b.md']));
    // Two frames later no whole listing has followed.
    for (let frame = 0; frame < 2; frame++)
      await act(
        () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))),
      );
    expect(backend.calls('list_dir')).toEqual([]);
    expect(backend.calls('list_dir_head')).toHaveLength(2);
  });

  it.each([
    ['the head', 'list_dir_head', 0],
    ['the whole listing', 'list_dir', 1],
  ])(
    'a failure of %s leaves the folder empty, as a failed listing does',
    async (_, command, wholeCalls) => {
      const tree = await openTree();
      backend.failNext(command, 'Permission denied (os error 13)', big);
      act(() => tree.result.current.expand(big));
      await waitFor(() => expect(backend.calls('list_dir')).toHaveLength(wholeCalls));
      await waitFor(() => expect(tree.result.current.children.get(big)).toEqual([]));
    },
  );

  // While the whole listing (read before a new file came) is on its way,
  // something happens; the older answer must not end up shown.
  it.each<[string, (folders: TreeFolders) => void, number | undefined]>([
    ['a refresh after a new file', (folders) => folders.refresh(), bigFiles + 1],
    [
      'a collapse and a second expansion',
      (folders) => {
        folders.toggle(big);
        folders.toggle(big);
      },
      bigFiles,
    ],
    ['the folder forgotten', (folders) => folders.forget(big), undefined],
  ])(
    '%s while the whole listing is on its way: the newer answer wins',
    async (_, happen, shown) => {
      const tree = await openTree();
      const whole = backend.gate('list_dir', 'after');
      act(() => tree.result.current.expand(big));
      await whole.reached;
      backend.put(`${big}/zz-new.md`, '');
      act(() => happen(tree.result.current));
      await answersLanded();
      await act(async () => {
        whole.release();
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
      expect(tree.result.current.children.get(big)?.length).toBe(shown);
    },
  );
});

/** A task later: every answer already given has landed (the fake answers at once). */
function answersLanded(): Promise<void> {
  return act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
}
