// @vitest-environment jsdom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { UpdateButton } from './UpdateButton';
import type { UpdateState } from './updateProgress';

afterEach(cleanup);

function state(partial: Partial<UpdateState> & Pick<UpdateState, 'phase'>): UpdateState {
  return { percent: 0, downloaded: 0, total: 0, ...partial };
}

describe('UpdateButton', () => {
  it('is a hidden placeholder without an update state', () => {
    const { container } = render(<UpdateButton locale="en" state={null} onInstall={vi.fn()} />);
    const slot = container.querySelector('.update-slot');
    expect(slot).not.toBeNull();
    expect(slot?.hasAttribute('hidden')).toBe(true);
    expect(container.querySelector('button')).toBeNull();
  });

  it.each([
    {
      name: 'checking',
      state: state({ phase: 'checking' }),
      label: 'Checking for updates…',
      enabled: false,
      detail: null,
      track: null,
    },
    {
      name: 'available',
      state: state({ phase: 'available', version: '0.2.23' }),
      label: 'Update to v0.2.23',
      enabled: true,
      detail: null,
      track: null,
    },
    {
      name: 'downloading with a known size',
      state: state({
        phase: 'downloading',
        version: '0.2.23',
        percent: 42,
        downloaded: 1536,
        total: 1048576,
      }),
      label: 'Downloading update… 42%',
      enabled: false,
      detail: '1.5 KB / 1 MB',
      percent: '42%',
      track: 'determinate',
    },
    {
      name: 'downloading with an unknown size',
      state: state({ phase: 'downloading', version: '0.2.23', downloaded: 5000 }),
      label: 'Downloading update…',
      enabled: false,
      detail: null,
      track: 'indeterminate',
    },
    {
      name: 'installing',
      state: state({ phase: 'installing', version: '0.2.23', percent: 100, total: 10 }),
      label: 'Installing update…',
      enabled: false,
      detail: null,
      track: 'determinate',
    },
  ])('$name', ({ state: shown, label, enabled, detail, track, percent = null }) => {
    const onInstall = vi.fn();
    const { container } = render(<UpdateButton locale="en" state={shown} onInstall={onInstall} />);
    const button = container.querySelector('button.update-control') as HTMLButtonElement;
    expect(button.classList.contains(shown.phase)).toBe(true);
    expect(button.disabled).toBe(!enabled);
    expect(button.title).toBe(label);
    const labelElement = container.querySelector('.update-control-label');
    expect(labelElement?.textContent).toBe(label);
    expect(labelElement?.getAttribute('aria-live')).toBe('polite');
    expect(container.querySelector('.update-control-icon')?.getAttribute('width')).toBe('14');
    expect(container.querySelector('.update-control-detail')?.textContent ?? null).toBe(detail);
    // What a narrow window shows instead of the label, which it would cut.
    expect(container.querySelector('.update-control-percent')?.textContent ?? null).toBe(percent);

    const bar = container.querySelector('.update-control-track');
    if (track === null) {
      expect(bar).toBeNull();
    } else {
      expect(bar?.getAttribute('role')).toBe('progressbar');
      expect(bar?.getAttribute('aria-label')).toBe(label);
      expect(bar?.classList.contains('indeterminate')).toBe(track === 'indeterminate');
      if (track === 'determinate') {
        expect(bar?.getAttribute('aria-valuemin')).toBe('0');
        expect(bar?.getAttribute('aria-valuemax')).toBe('100');
        expect(bar?.getAttribute('aria-valuenow')).toBe(String(shown.percent));
        const fill = bar?.querySelector('.update-control-bar') as HTMLElement;
        expect(fill.style.width).toBe(`${shown.percent}%`);
      } else {
        expect(bar?.hasAttribute('aria-valuenow')).toBe(false);
      }
    }

    fireEvent.click(button);
    expect(onInstall).toHaveBeenCalledTimes(enabled ? 1 : 0);
  });
});
