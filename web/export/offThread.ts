// Runs the body pipeline where it holds up the window least: in module
// workers for large texts, on the page for small ones (a worker's first
// start costs more than converting a paragraph) and wherever no worker can
// start. A long text is shared by several workers where the machine has
// cores to spare, a run of pieces each (parallelPieces.ts). All ways give
// the same text, whole or handed on piece by piece.
import {
  bodyPieceText,
  convertBodyRun,
  renderBodyHtml,
  renderBodyInPieces,
  type PieceHtml,
} from './bodyPipeline';
import { sentPlan, type BodyRequest, type BodyResponse, type SentPlan } from './bodyWorker';
import { windowFor, type ConvertedRun, type PiecePlan, type PlanWindow } from './markdownChunks';
import { handPiecesInOrder } from './parallelPieces';

/** Texts of at least this many characters are converted in a worker. */
export const offThreadMinLength = 64 * 1024;

/** Texts of at least this many characters are shared by several workers, where there are cores for them. */
export const parallelMinLength = 256 * 1024;

/**
 * Workers at most. Each costs its own heap while it converts (some 40-85 MB
 * for a 1 MB text on WebKitGTK); a third took less off a 1 MB export on a
 * quiet machine than its runs varied by, and added its heap to the peak.
 */
const maxWorkers = 2;

/** Cuts of the text (markdownChunks.ts) a worker converts per request. */
const cutsPerRun = 2;

/**
 * How long the workers beside the first are kept once a long text is done,
 * for the next export; then they are stopped, and their memory (a heap as
 * large as their share of the conversion left behind) given back.
 */
export const helperIdleMs = 30_000;

/** Where `renderBodyInPiecesOffThread` hands the body; each call is awaited before the next. */
export interface BodyPieceReceiver {
  /** The next text of the body. */
  piece(html: string): Promise<void> | void;
  /** The texts handed so far are void: the body starts again with the next piece. */
  restart(): Promise<void> | void;
}

interface Waiting {
  worker: Worker;
  /** Does the request's work on the page instead, settling it. */
  convertOnPage(): void;
  /** Takes the worker's answer (a piece request gets several). */
  take(answer: BodyResponse): void;
}

/**
 * The workers started so far, the first one used alone for texts below
 * `parallelMinLength`; null once none could start or one broke (the page
 * converts from then on).
 */
let workers: Worker[] | null = [];
/** Requests each worker has not answered yet. */
const unanswered = new Map<Worker, number>();
let nextRequestId = 0;
const waiting = new Map<number, Waiting>();
/** Long texts being converted by several workers. */
let sharedConversions = 0;
let retireTimer: ReturnType<typeof setTimeout> | null = null;

/**
 * The body of `markdown` converted on the page and handed to `receiver` in
 * order, each call awaited before the next.
 */
async function convertInPiecesOnPage(markdown: string, receiver: BodyPieceReceiver): Promise<void> {
  const handed: (() => Promise<void> | void)[] = [];
  renderBodyInPieces(markdown, {
    piece: (html) => handed.push(() => receiver.piece(html)),
    restart: () => {
      // Nothing was handed on yet: what came before the restart is dropped here.
      handed.length = 0;
    },
  });
  for (const hand of handed) await hand();
}

/** A worker broke: none is used again, and what they still owed is converted on the page. */
function abandonWorkers(reason: string): void {
  console.warn(`The export's worker stopped (${reason}); converting on the page from now on`);
  for (const started of workers ?? []) started.terminate();
  workers = null;
  unanswered.clear();
  const owed = Array.from(waiting.values());
  waiting.clear();
  for (const request of owed) request.convertOnPage();
}

function startWorker(): Worker | null {
  if (typeof Worker !== 'function') return null;
  let started: Worker;
  try {
    started = new Worker(new URL('./bodyWorker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
  started.onmessage = (event: MessageEvent<BodyResponse>) => {
    waiting.get(event.data.id)?.take(event.data);
  };
  started.onerror = (event) => {
    event.preventDefault();
    abandonWorkers(event.message || 'it could not start');
  };
  started.onmessageerror = () => abandonWorkers('a reply could not be read');
  return started;
}

/** How many workers may share a text: one per core beside the page's, at most `maxWorkers`. */
function workerLimit(): number {
  const cores = globalThis.navigator?.hardwareConcurrency ?? 1;
  return Math.max(1, Math.min(maxWorkers, cores - 1));
}

/** Stops the workers beside the first, unless a long text is being converted again. */
function retireHelpers(): void {
  retireTimer = null;
  if (sharedConversions > 0 || workers === null) return;
  for (const helper of workers.splice(1)) {
    helper.terminate();
    unanswered.delete(helper);
    // Runs nobody waits for any more (the conversion that asked stopped early).
    for (const [id, entry] of waiting) if (entry.worker === helper) waiting.delete(id);
  }
}

/** The workers for a text of this length, started on first use; none: convert on the page. */
function workersFor(markdown: string, cap: number = maxWorkers): Worker[] {
  if (markdown.length < offThreadMinLength || workers === null) return [];
  const wanted =
    markdown.length < parallelMinLength ? 1 : Math.max(1, Math.min(cap, workerLimit()));
  while (workers !== null && workers.length < wanted) {
    const started = startWorker();
    if (started === null) break;
    workers.push(started);
  }
  if (workers !== null && workers.length === 0) workers = null;
  return workers?.slice(0, wanted) ?? [];
}

/** The worker of `among` with the fewest requests unanswered; null once the workers were given up. */
function idlest(among: readonly Worker[]): Worker | null {
  if (workers === null) return null;
  let best: Worker | null = null;
  for (const candidate of among) {
    if (best === null || (unanswered.get(candidate) ?? 0) < (unanswered.get(best) ?? 0))
      best = candidate;
  }
  return best;
}

/** Sends a request to `target`, counting it until its last answer; `waiting` holds it meanwhile. */
function send(target: Worker, id: number, request: BodyRequest, entry: Omit<Waiting, 'worker'>) {
  unanswered.set(target, (unanswered.get(target) ?? 0) + 1);
  waiting.set(id, { ...entry, worker: target });
  target.postMessage(request);
}

/** A request answered; no longer counted against its worker. */
function answered(id: number): void {
  const entry = waiting.get(id);
  if (!entry) return;
  waiting.delete(id);
  unanswered.set(entry.worker, Math.max(0, (unanswered.get(entry.worker) ?? 1) - 1));
}

/**
 * Asks `target` (null: the page) for one answer: `request` with an id,
 * `read` taking the answer, `onPage` doing the same work on the page when
 * there is no worker or it breaks. Rejects with the worker's failure.
 */
function ask<R>(
  target: Worker | null,
  request: (id: number) => BodyRequest,
  read: (answer: BodyResponse) => R,
  onPage: () => R,
): Promise<R> {
  if (target === null) {
    try {
      return Promise.resolve(onPage());
    } catch (error) {
      return Promise.reject(error);
    }
  }
  const id = (nextRequestId += 1);
  return new Promise((resolve, reject) => {
    const settle = (get: () => R) => {
      try {
        resolve(get());
      } catch (error) {
        reject(error);
      }
    };
    send(target, id, request(id), {
      convertOnPage: () => settle(onPage),
      take: (answer) => {
        answered(id);
        if ('error' in answer) reject(new Error(answer.error));
        else settle(() => read(answer));
      },
    });
  });
}

/**
 * The body HTML of `markdown` before diagrams (bodyPipeline.ts), converted
 * in a worker when the text is large and a worker runs (in several when it
 * is long), else on the page. Rejects with the pipeline's failure.
 */
export async function renderBodyHtmlOffThread(markdown: string): Promise<string> {
  const targets = workersFor(markdown);
  if (targets.length > 1) {
    let pieces: string[] = [];
    await convertOnWorkers(markdown, targets, {
      piece: (html) => void pieces.push(html),
      restart: () => void (pieces = []),
    });
    return pieces.join('');
  }
  return ask(
    targets[0] ?? null,
    (id) => ({ id, markdown }),
    (answer) => {
      if ('html' in answer) return answer.html;
      throw new Error('The export worker answered a body with something else');
    },
    () => renderBodyHtml(markdown),
  );
}

/**
 * The body of `renderBodyHtmlOffThread`, handed to `receiver` piece by
 * piece as the workers make it (joined, the pieces after the last restart
 * are that text), so that neither the workers nor the page hold it whole.
 * Each receiver call is awaited before the next; resolves once the last
 * was. Rejects with the pipeline's failure or the first receiver's; the
 * pieces that arrive after a failure are dropped. `workerCount` caps the
 * workers (at least one) for a caller that keeps the other cores busy.
 */
export function renderBodyInPiecesOffThread(
  markdown: string,
  receiver: BodyPieceReceiver,
  workerCount: number = maxWorkers,
): Promise<void> {
  const targets = workersFor(markdown, workerCount);
  if (targets.length > 1) return convertOnWorkers(markdown, targets, receiver);
  return convertInPiecesOn(targets[0] ?? null, markdown, receiver);
}

/** The body of `markdown` converted piece by piece by one worker (null: the page), handed to `receiver`. */
function convertInPiecesOn(
  target: Worker | null,
  markdown: string,
  receiver: BodyPieceReceiver,
): Promise<void> {
  if (target === null) return convertInPiecesOnPage(markdown, receiver);
  const id = (nextRequestId += 1);
  return new Promise((resolve, reject) => {
    let handedOn: Promise<void> = Promise.resolve();
    let anyHanded = false;
    const then = (step: () => Promise<void> | void) => {
      handedOn = handedOn.then(step);
      // A failed step rejects at once; the chain stays rejected, so what follows is dropped.
      handedOn.catch(reject);
    };
    send(
      target,
      id,
      { id, markdown, inPieces: true },
      {
        convertOnPage: () => {
          if (anyHanded) then(() => receiver.restart());
          then(() => convertInPiecesOnPage(markdown, receiver));
          then(resolve);
        },
        take: (answer) => {
          if ('piece' in answer) {
            anyHanded = true;
            then(() => receiver.piece(answer.piece));
          } else if ('restart' in answer) {
            then(() => receiver.restart());
          } else {
            answered(id);
            // After the pieces before it were handed on (a write in flight ends first).
            if ('error' in answer) then(() => Promise.reject(new Error(answer.error)));
            else then(resolve);
          }
        },
      },
    );
  });
}

/**
 * The body of `markdown` converted by `targets` together: the first plans
 * the pieces, then each converts runs of them, handed to `receiver` in
 * order. Where the text turns out to need one conversion (footnotes, say),
 * the first worker converts it as it converts a shorter text, after a
 * restart if pieces went out.
 */
async function convertOnWorkers(
  markdown: string,
  targets: readonly Worker[],
  receiver: BodyPieceReceiver,
): Promise<void> {
  sharedConversions += 1;
  if (retireTimer !== null) clearTimeout(retireTimer);
  retireTimer = null;
  try {
    await convertSharing(markdown, targets, receiver);
  } finally {
    sharedConversions -= 1;
    if (sharedConversions === 0) retireTimer = setTimeout(retireHelpers, helperIdleMs);
  }
}

async function convertSharing(
  markdown: string,
  targets: readonly Worker[],
  receiver: BodyPieceReceiver,
): Promise<void> {
  const sent = await ask<SentPlan | null>(
    idlest(targets.slice(0, 1)),
    (id) => ({ id, plan: markdown }),
    (answer) => ('plan' in answer ? answer.plan : null),
    () => sentPlan(markdown),
  );
  if (sent !== null) {
    const plan = withCuts(markdown, sent);
    let handed = false;
    const done = await handPiecesInOrder(
      plan.cuts.length,
      cutsPerRun,
      targets.length * 2,
      (from, to) => convertRun(targets, windowFor(plan, from, to), from, to),
      async (piece) => {
        const text = bodyPieceText(piece, handed);
        if (text === null) return;
        handed = true;
        await receiver.piece(text);
      },
    );
    if (done) return;
    if (handed) await receiver.restart();
  }
  await convertInPiecesOn(idlest(targets.slice(0, 1)), markdown, receiver);
}

/** A plan sent back by a worker, with its cuts taken from the text again. */
function withCuts(markdown: string, sent: SentPlan): PiecePlan {
  const { cutLengths, ...rest } = sent;
  let at = 0;
  const cuts = cutLengths.map((length) => markdown.slice(at, (at += length)));
  return { ...rest, cuts };
}

/** One run of pieces converted by the idlest of `targets` (on the page once they were given up). */
function convertRun(
  targets: readonly Worker[],
  window: PlanWindow,
  from: number,
  to: number,
): Promise<ConvertedRun<PieceHtml>> {
  return ask(
    idlest(targets),
    (id) => ({ id, run: { window, from, to } }),
    (answer) => {
      if ('converted' in answer) return answer.converted;
      throw new Error('The export worker answered a run with something else');
    },
    () => convertBodyRun(window, from, to),
  );
}
