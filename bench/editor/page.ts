// What every part of the editor benchmark page shares: the one React root
// the editor is mounted in, waiting for frames, the mounted editor's view,
// and the recording of keystroke-to-next-frame latencies.
import { EditorView } from '@codemirror/view';
import { createRoot } from 'react-dom/client';

/** The page's React root; each `open` of a benchmark renders into it. */
export const root = createRoot(document.getElementById('root')!);

/** Resolves at the next animation frame. */
export const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Resolves after the next frame has been produced (rAF, then a task after it). */
export const afterNextFrame = () =>
  new Promise<void>((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    }),
  );

/** The mounted editor's view; throws when no editor is mounted. */
export function editorView(): EditorView {
  const element = document.querySelector<HTMLElement>('.cm-editor');
  const view = element && EditorView.findFromDOM(element);
  if (!view) throw new Error('no editor');
  return view;
}

let samples: number[] = [];
let recording = false;

// Each key press, from the event's time stamp to the end of the frame after
// it; a time stamp from another clock counts from when the listener ran.
document.addEventListener(
  'keydown',
  (event) => {
    if (!recording) return;
    const now = performance.now();
    const start = event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
    void afterNextFrame().then(() => samples.push(performance.now() - start));
  },
  true,
);

/** Starts recording key latencies afresh. */
export function startRecording() {
  samples = [];
  recording = true;
}

/** Stops recording once the last key's frames are drawn; answers the latencies (ms). */
export async function stopRecording(): Promise<number[]> {
  await afterNextFrame();
  await afterNextFrame();
  recording = false;
  return samples;
}
