// Running work once the next frame is on screen: a task queued right after
// the frame's paint, so what it costs lands in a frame of its own instead of
// lengthening the one being drawn.

/**
 * Runs `callback` in a new task after the next frame has been drawn. The
 * returned function withdraws it while it is still pending. Where the page
 * has no message channels it runs on a zero-delay timer after the frame.
 */
export function afterNextPaint(callback: () => void): () => void {
  let cancelled = false;
  let channel: MessageChannel | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    if (cancelled) return;
    if (typeof MessageChannel === 'undefined') {
      timer = setTimeout(callback, 0);
      return;
    }
    channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel?.port1.close();
      channel = null;
      if (!cancelled) callback();
    };
    channel.port2.postMessage(null);
  });
  return () => {
    if (cancelled) return;
    cancelled = true;
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
    channel?.port1.close();
  };
}

/** A promise of `afterNextPaint`: settles in a new task after the next frame. */
export function nextPaint(): Promise<void> {
  return new Promise((resolve) => {
    afterNextPaint(resolve);
  });
}
