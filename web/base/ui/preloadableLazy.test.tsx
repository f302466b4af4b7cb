// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { preloadableLazy } from './preloadableLazy';

afterEach(cleanup);

function Loaded({ label }: { label: string }) {
  return <p>{label}</p>;
}

const shown = (element: JSX.Element) =>
  render(<Suspense fallback={<p>loading</p>}>{element}</Suspense>);

describe('preloadableLazy', () => {
  it('renders a preloaded component in the first pass, without the fallback', async () => {
    const load = vi.fn(() => Promise.resolve(Loaded));
    const { Component, preload } = preloadableLazy(load);
    await expect(preload()).resolves.toBe(Loaded);
    await preload();
    shown(<Component label="document" />);
    expect(screen.getByText('document')).toBeTruthy();
    expect(screen.queryByText('loading')).toBeNull();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('loads on first render when not preloaded, the fallback showing meanwhile', async () => {
    const load = vi.fn(() => Promise.resolve(Loaded));
    const { Component, preload } = preloadableLazy(load);
    shown(<Component label="document" />);
    expect(screen.getByText('loading')).toBeTruthy();
    await act(() => preload());
    expect(await screen.findByText('document')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('tries the load again after a failure', async () => {
    const load = vi
      .fn<() => Promise<typeof Loaded>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce(Loaded);
    const { Component, preload } = preloadableLazy(load);
    await expect(preload()).rejects.toThrow('offline');
    await preload();
    shown(<Component label="again" />);
    expect(screen.getByText('again')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
