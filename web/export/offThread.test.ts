// The body handed on piece by piece from the worker, with a stand-in worker
// that answers as the real one does (bodyWorker.ts), a message at a time,
// each in a later task, and can be told to fail or break halfway.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { generateMarkdown } from '../../bench/editor/generate';
import { renderBodyHtml } from './bodyPipeline';
import {
  answerBodyRequest,
  answerBodyRequestInPieces,
  type BodyRequest,
  type BodyResponse,
} from './bodyWorker';
import {
  offThreadMinLength,
  parallelMinLength,
  renderBodyInPiecesOffThread,
  type BodyPieceReceiver,
} from './offThread';

/** What the stand-in does after handing on this many messages (all workers together): nothing, an error, or break. */
let trouble: { after: number; kind: 'error' | 'break' } | null = null;
let started = 0;
let terminated = 0;
/** Messages the stand-ins sent since the test began. */
let sentInTest = 0;
/** The requests each stand-in was sent, by the order it started in, named by kind. */
let requests: string[][] = [];
/** Settles once the stand-in has sent every message of the last request. */
let allSent: Promise<void> = Promise.resolve();

const kindOf = (request: BodyRequest) =>
  'plan' in request ? 'plan' : 'run' in request ? 'run' : request.inPieces ? 'pieces' : 'whole';

class StandInWorker {
  onmessage: ((event: { data: BodyResponse }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  onmessageerror: (() => void) | null = null;
  private stopped = false;
  private readonly received: string[] = [];

  constructor() {
    started += 1;
    requests.push(this.received);
  }

  postMessage(request: BodyRequest): void {
    this.received.push(kindOf(request));
    const answers: BodyResponse[] = [];
    if ('markdown' in request && request.inPieces)
      answerBodyRequestInPieces(request, (answer) => answers.push(answer));
    else answers.push(answerBodyRequest(request));
    const kind = trouble?.kind;
    let sent = 0;
    let finish = () => undefined as void;
    allSent = new Promise((resolve) => (finish = resolve));
    const next = () => {
      if (this.stopped) return finish();
      const due = sentInTest === (trouble?.after ?? Infinity);
      if (due && kind === 'break') {
        this.onerror?.({ message: 'worker crashed', preventDefault: () => undefined });
        return finish();
      }
      const answer: BodyResponse =
        due && kind === 'error' ? { id: request.id, error: 'out of memory' } : answers[sent];
      sent += 1;
      sentInTest += 1;
      this.onmessage?.({ data: answer });
      if (sent < answers.length && !('error' in answer)) setTimeout(next, 0);
      else finish();
    };
    setTimeout(next, 0);
  }

  terminate(): void {
    this.stopped = true;
    terminated += 1;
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
  sentInTest = 0;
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

describe('a long body shared by several workers', { timeout: 120_000 }, () => {
  const long = generateMarkdown(parallelMinLength + 64 * 1024);
  const withNote = `${long}\n\nA note[^n].\n\n[^n]: The note.\n`;
  const expectedLong = renderBodyHtml(long);

  /** The module afresh (no worker started yet, none given up) on a machine with four cores. */
  async function freshModule() {
    vi.resetModules();
    vi.stubGlobal('navigator', { hardwareConcurrency: 4 });
    started = 0;
    terminated = 0;
    requests = [];
    return import('./offThread');
  }
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('comes in order and is the whole body, the runs spread over two workers', async () => {
    const module = await freshModule();
    const { receiver, calls, text } = slowReceiver();
    await module.renderBodyInPiecesOffThread(long, receiver);
    expect(text()).toBe(expectedLong);
    expect(calls.join(' ')).toMatch(/^(piece done ?)+$/);
    expect(started).toBe(2);
    expect(requests[0][0]).toBe('plan');
    for (const received of requests) expect(received).toContain('run');
    // The same text whole, from the workers already started.
    expect(await module.renderBodyHtmlOffThread(long)).toBe(expectedLong);
    expect(started).toBe(2);
  });

  it('is converted by one worker when the caller keeps the other cores for itself', async () => {
    const module = await freshModule();
    const { receiver, text } = slowReceiver();
    await module.renderBodyInPiecesOffThread(long, receiver, 1);
    expect(text()).toBe(expectedLong);
    expect(started).toBe(1);
  });

  it('stops the workers beside the first once idle, and starts them again for the next', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const module = await freshModule();
      await module.renderBodyInPiecesOffThread(long, slowReceiver().receiver);
      await vi.advanceTimersByTimeAsync(module.helperIdleMs / 2);
      // Kept for a while: the next export starts at once.
      await module.renderBodyInPiecesOffThread(long, slowReceiver().receiver);
      expect({ started, terminated }).toEqual({ started: 2, terminated: 0 });
      await vi.advanceTimersByTimeAsync(module.helperIdleMs);
      expect({ started, terminated }).toEqual({ started: 2, terminated: 1 });
      const { receiver, text } = slowReceiver();
      await module.renderBodyInPiecesOffThread(long, receiver);
      expect(text()).toBe(expectedLong);
      expect({ started, terminated }).toEqual({ started: 3, terminated: 1 });
    } finally {
      vi.useRealTimers();
    }
  });

  it('is converted by the first worker alone where it needs one conversion', async () => {
    const module = await freshModule();
    const { receiver, text } = slowReceiver();
    await module.renderBodyInPiecesOffThread(withNote, receiver);
    expect(text()).toBe(renderBodyHtml(withNote));
    expect(requests).toEqual([['plan', 'pieces'], []]);
  });

  it('is finished on the page when a worker breaks halfway', async () => {
    const module = await freshModule();
    trouble = { after: 3, kind: 'break' };
    const { receiver, text } = slowReceiver();
    await module.renderBodyInPiecesOffThread(long, receiver);
    expect(text()).toBe(expectedLong);
  });

  it("rejects with a worker's failure", async () => {
    const module = await freshModule();
    trouble = { after: 2, kind: 'error' };
    const { receiver } = slowReceiver();
    await expect(module.renderBodyInPiecesOffThread(long, receiver)).rejects.toThrow(
      'out of memory',
    );
  });
});
