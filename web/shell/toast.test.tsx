// @vitest-environment jsdom
import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Toast } from './Toast';
import { emitToast, errorMessage, toastEventName } from '../base';
import { useToast } from './useToast';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('errorMessage', () => {
  it.each([
    ['plain text', 'file_exists', 'file_exists'],
    ['an error with a message', new Error('boom'), 'boom'],
    ['an error without a message', new Error(''), 'Error'],
    ['an object with a message', { message: 'm' }, 'm'],
    ['a number', 42, '42'],
    ['null', null, 'null'],
    ['undefined', undefined, 'undefined'],
  ])('shows %s as %j', (_name, value, text) => {
    expect(errorMessage(value)).toBe(text);
  });
});

describe('useToast', () => {
  it('shows one toast for 4200 ms', () => {
    const { result } = renderHook(() => useToast());
    act(() => result.current.show('Saved'));
    expect(result.current.message).toBe('Saved');
    expect(result.current.toastKind).toBe('info');
    act(() => vi.advanceTimersByTime(4199));
    expect(result.current.message).toBe('Saved');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.message).toBeNull();
  });

  it('replaces the toast on screen and restarts the time from the newest', () => {
    const { result } = renderHook(() => useToast());
    act(() => result.current.showSuccess('first'));
    act(() => vi.advanceTimersByTime(1000));
    act(() => result.current.showError(new Error('second')));
    expect(result.current.message).toBe('second');
    expect(result.current.toastKind).toBe('error');
    act(() => vi.advanceTimersByTime(4199));
    expect(result.current.message).toBe('second');
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.message).toBeNull();
  });

  it('dismiss clears the toast and its timer', () => {
    const { result } = renderHook(() => useToast());
    act(() => result.current.show('x', 'success'));
    act(() => result.current.dismiss());
    expect(result.current.message).toBeNull();
    expect(result.current.toastKind).toBe('info');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('shows in-page toast events, as info when the kind is missing or unknown', () => {
    const { result } = renderHook(() => useToast());
    act(() => emitToast('copied', 'success'));
    expect([result.current.message, result.current.toastKind]).toEqual(['copied', 'success']);
    act(() => {
      window.dispatchEvent(new CustomEvent(toastEventName, { detail: { message: 'plain' } }));
    });
    expect([result.current.message, result.current.toastKind]).toEqual(['plain', 'info']);
    act(() => {
      window.dispatchEvent(
        new CustomEvent(toastEventName, { detail: { message: 'odd', kind: 'warning' } }),
      );
    });
    expect(result.current.toastKind).toBe('info');
  });

  it('stops listening and cancels the timer on unmount', () => {
    const { result, unmount } = renderHook(() => useToast());
    act(() => result.current.show('x'));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
    expect(() => emitToast('after')).not.toThrow();
  });
});

describe('Toast', () => {
  it('renders nothing without a message', () => {
    const { container } = render(<Toast message={null} />);
    expect(container.innerHTML).toBe('');
  });

  it('renders an alert with the kind class', () => {
    render(<Toast message="Saved" kind="success" />);
    const alert = screen.getByRole('alert');
    expect(alert.className).toBe('toast toast-success');
    expect(alert.textContent).toBe('Saved');
  });
});
