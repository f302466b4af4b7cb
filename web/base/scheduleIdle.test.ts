// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { scheduleIdle } from './scheduleIdle';

type IdleHost = {
  requestIdleCallback?: (cb: () => void, options?: { timeout: number }) => number;
  cancelIdleCallback?: (handle: number) => void;
};
const host = window as unknown as IdleHost;

describe('scheduleIdle', () => {
  afterEach(() => {
    delete host.requestIdleCallback;
    delete host.cancelIdleCallback;
    vi.useRealTimers();
  });

  it('uses idle callbacks with the 2000 ms limit when the web view has them', () => {
    const request = vi.fn(() => 7);
    const cancel = vi.fn();
    host.requestIdleCallback = request;
    host.cancelIdleCallback = cancel;
    const callback = vi.fn();
    const withdraw = scheduleIdle(callback);
    expect(request).toHaveBeenCalledWith(expect.any(Function), { timeout: 2000 });
    (request.mock.calls[0] as unknown as [() => void])[0]();
    expect(callback).toHaveBeenCalledTimes(1);
    withdraw();
    expect(cancel).toHaveBeenCalledWith(7);
  });

  it('falls back to a zero-delay timer that can be withdrawn', () => {
    vi.useFakeTimers();
    const ran = vi.fn();
    const withdrawn = vi.fn();
    scheduleIdle(ran);
    scheduleIdle(withdrawn)();
    expect(ran).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(ran).toHaveBeenCalledTimes(1);
    expect(withdrawn).not.toHaveBeenCalled();
  });
});
