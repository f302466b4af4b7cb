// The body handed on piece by piece from the worker, with a stand-in worker
// that answers as the real one does (bodyWorker.ts), a message at a time,
// each in a later task, and can be told to fail or break halfway.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { generateMarkdown } from '../../bench/editor/generate';
import { renderBodyHtml } from './bodyPipeline';
import { answerBodyRequestInPieces, type BodyRequest, type BodyResponse } from './bodyWorker';
import {
  offThreadMinLength,
  renderBodyInPiecesOffThread,
  type BodyPieceReceiver,
} from './offThread';

/** What the stand-in does after handing on this many messages: nothing, an error, or break. */
let trouble: { after: number; kind: 'error' | 'break' } | null = null;
let started = 0;
/** Settles once the stand-in has sent every message of the last request. */
let allSent: Promise<void> = Promise.resolve();

class StandInWorker {
  onmessage: ((event: { data: BodyResponse }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  onmessageerror: (() => void) | null = null;
  private stopped = false;

  constructor() {
    started += 1;
  }

  postMessage(request: BodyRequest): void {
    const answers: BodyResponse[] = [];
    answerBodyRequestInPieces(request, (answer) => answers.push(answer));
    const at = trouble?.after ?? Infinity;
    const kind = trouble?.kind;
    let sent = 0;
    let finish = () => undefined as void;
    allSent = new Promise((resolve) => (finish = resolve));
    const next = () => {
      if (this.stopped) return finish();
      if (sent === at && kind === 'break') {
        this.onerror?.({ message: 'worker crashed', preventDefault: () => undefined });
        return finish();
      }
      const answer: BodyResponse =
        sent === at && kind === 'error'
          ? { id: request.id, error: 'out of memory' }
          : answers[sent];
      sent += 1;
      this.onmessage?.({ data: answer });
      if (sent < answers.length && !('error' in answer)) setTimeout(next, 0);
      else finish();
    };
    setTimeout(next, 0);
  }

  terminate(): void {
    this.stopped = true;
  }
}

const saved = globalThis.Worker;
beforeAll(() => {
  (globalThis as { Worker: unknown }).Worker = StandInWorker;
});
afterAll(() => {
  (globalThis as { Worker: unknown }).Worker = saved;
});
beforeEach(() => {
  trouble = null;
});

const markdown = generateMarkdown(offThreadMinLength + 16 * 1024);
const expected = renderBodyHtml(markdown);

/** A receiver that takes its time over each piece and notes what it was handed, in order. */
function slowReceiver(failAt = -1) {
  const calls: string[] = [];
  let pieces: string[] = [];
  const receiver: BodyPieceReceiver = {
    piece: async (html) => {
      calls.push('piece');
      if (calls.length - 1 === failAt) throw new Error('disk full');
      await new Promise((resolve) => setTimeout(resolve, 1));
      pieces.push(html);
      calls.push('done');
    },
    restart: async () => {
      calls.push('restart');
      pieces = [];
    },
  };
  return { receiver, calls, text: () => pieces.join('') };
}

// Each test converts the text once or twice: seconds on a loaded machine.
describe('the body handed on from the worker', { timeout: 60_000 }, () => {
  it('comes in order, each piece taken after the last, and is the whole body', async () => {
    const { receiver, calls, text } = slowReceiver();
    await renderBodyInPiecesOffThread(markdown, receiver);
    expect(text()).toBe(expected);
    expect(calls.length).toBeGreaterThan(4);
    // No piece starts before the one before it is done.
    expect(calls.join(' ')).toMatch(/^(piece done ?)+$/);
    expect(started).toBe(1);
  });

  it('rejects with a failure of the worker once the pieces before it were taken', async () => {
    trouble = { after: 2, kind: 'error' };
    const { receiver, calls } = slowReceiver();
    await expect(renderBodyInPiecesOffThread(markdown, receiver)).rejects.toThrow('out of memory');
    expect(calls).toEqual(['piece', 'done', 'piece', 'done']);
  });

  it("rejects with the receiver's failure and hands on nothing after it", async () => {
    const { receiver, calls } = slowReceiver(2);
    await expect(renderBodyInPiecesOffThread(markdown, receiver)).rejects.toThrow('disk full');
    // The worker's later messages arrive, and are dropped.
    await allSent;
    expect(calls).toEqual(['piece', 'done', 'piece']);
  });

  it('starts again on the page when the worker breaks halfway', async () => {
    trouble = { after: 2, kind: 'break' };
    const { receiver, calls, text } = slowReceiver();
    await renderBodyInPiecesOffThread(markdown, receiver);
    expect(calls.slice(0, 5)).toEqual(['piece', 'done', 'piece', 'done', 'restart']);
    expect(text()).toBe(expected);
  });
});
