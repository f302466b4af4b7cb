import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterNextPaint, nextPaint } from './afterNextPaint';

/** Frames drawn only when the test says so. */
function holdFrames() {
  const pending: FrameRequestCallback[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    pending.push(callback);
    return pending.length;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => {
    pending[id - 1] = () => undefined;
  });
  return {
    draw() {
      for (const callback of pending.splice(0)) callback(0);
    },
  };
}

const aTask = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => vi.unstubAllGlobals());

describe('afterNextPaint', () => {
  it('runs in a task after the frame, not inside it', async () => {
    const frames = holdFrames();
    const ran: string[] = [];
    afterNextPaint(() => ran.push('after'));
    await aTask();
    expect(ran).toEqual([]);
    frames.draw();
    ran.push('frame drawn');
    await aTask();
    expect(ran).toEqual(['frame drawn', 'after']);
  });

  it.each([
    ['before the frame', false],
    ['after the frame, before its task', true],
  ])('is withdrawn when cancelled %s', async (_when, drawFirst) => {
    const frames = holdFrames();
    const callback = vi.fn();
    const cancel = afterNextPaint(callback);
    if (drawFirst) frames.draw();
    cancel();
    frames.draw();
    await aTask();
    expect(callback).not.toHaveBeenCalled();
  });

  it('settles the promise form after the frame', async () => {
    const frames = holdFrames();
    let settled = false;
    void nextPaint().then(() => (settled = true));
    await aTask();
    expect(settled).toBe(false);
    frames.draw();
    await vi.waitFor(() => expect(settled).toBe(true));
  });
});
