import { afterEach, describe, expect, it, vi } from 'vitest';
import { installIdleCallbackShim, shimIdleBudgetMs } from './idleCallbackShim';

afterEach(() => vi.useRealTimers());

describe('installIdleCallbackShim', () => {
  it('leaves a host with its own idle callbacks alone', () => {
    const own = vi.fn();
    const host = { requestIdleCallback: own };
    expect(installIdleCallbackShim(host)).toBe(false);
    expect(host.requestIdleCallback).toBe(own);
  });

  it('runs callbacks on a timer with a budget that shrinks as they work, and cancels them', () => {
    vi.useFakeTimers();
    const host: Parameters<typeof installIdleCallbackShim>[0] = {};
    expect(installIdleCallbackShim(host)).toBe(true);
    const remaining: number[] = [];
    host.requestIdleCallback!((deadline) => {
      expect(deadline.didTimeout).toBe(false);
      remaining.push(deadline.timeRemaining());
      vi.advanceTimersByTime(shimIdleBudgetMs - 2);
      remaining.push(deadline.timeRemaining());
      vi.advanceTimersByTime(10);
      remaining.push(deadline.timeRemaining());
    });
    const cancelled = vi.fn();
    host.cancelIdleCallback!(host.requestIdleCallback!(cancelled));
    expect(remaining).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(remaining).toEqual([shimIdleBudgetMs, 2, 0]);
    vi.advanceTimersByTime(100);
    expect(cancelled).not.toHaveBeenCalled();
  });
});
