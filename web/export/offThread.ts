// Runs the body pipeline where it holds up the window least: in a module
// worker for large texts, on the page for small ones (a worker's first start
// costs more than converting a paragraph) and wherever no worker can start.
// Both give the same text, whole or handed on piece by piece.
import { renderBodyHtml, renderBodyInPieces } from './bodyPipeline';
import type { BodyRequest, BodyResponse } from './bodyWorker';

/** Texts of at least this many characters are converted in the worker. */
export const offThreadMinLength = 64 * 1024;

/** Where `renderBodyInPiecesOffThread` hands the body; each call is awaited before the next. */
export interface BodyPieceReceiver {
  /** The next text of the body. */
  piece(html: string): Promise<void> | void;
  /** The texts handed so far are void: the body starts again with the next piece. */
  restart(): Promise<void> | void;
}

interface Waiting {
  markdown: string;
  /** Converts the text on the page instead, settling the request. */
  convertOnPage(): void;
  /** Takes the worker's answer (a piece request gets several). */
  take(answer: BodyResponse): void;
}

/** The worker; null once it could not start or broke (the page converts from then on). */
let worker: Worker | null | undefined;
let nextRequestId = 0;
const waiting = new Map<number, Waiting>();

function convertOnPage(markdown: string): Promise<string> {
  try {
    return Promise.resolve(renderBodyHtml(markdown));
  } catch (error) {
    return Promise.reject(error);
  }
}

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

/** The worker broke: it is not used again, and what it still owed is converted on the page. */
function abandonWorker(broken: Worker, reason: string): void {
  if (worker === broken) worker = null;
  console.warn(`The export's worker stopped (${reason}); converting on the page from now on`);
  broken.terminate();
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
    abandonWorker(started, event.message || 'it could not start');
  };
  started.onmessageerror = () => abandonWorker(started, 'a reply could not be read');
  return started;
}

/** The worker for a text of this length, started on first use; null: convert on the page. */
function workerFor(markdown: string): Worker | null {
  if (markdown.length < offThreadMinLength) return null;
  if (worker === undefined) worker = startWorker();
  return worker;
}

/**
 * The body HTML of `markdown` before diagrams (bodyPipeline.ts), converted
 * in the worker when the text is large and a worker runs, else on the page.
 * Rejects with the pipeline's failure.
 */
export function renderBodyHtmlOffThread(markdown: string): Promise<string> {
  const target = workerFor(markdown);
  if (target === null) return convertOnPage(markdown);
  const id = (nextRequestId += 1);
  return new Promise((resolve, reject) => {
    waiting.set(id, {
      markdown,
      convertOnPage: () => convertOnPage(markdown).then(resolve, reject),
      take: (answer) => {
        waiting.delete(id);
        if ('html' in answer) resolve(answer.html);
        else if ('error' in answer) reject(new Error(answer.error));
      },
    });
    const request: BodyRequest = { id, markdown };
    target.postMessage(request);
  });
}

/**
 * The body of `renderBodyHtmlOffThread`, handed to `receiver` piece by
 * piece as the worker makes it (joined, the pieces after the last restart
 * are that text), so that neither the worker nor the page holds it whole.
 * Each receiver call is awaited before the next; resolves once the last
 * was. Rejects with the pipeline's failure or the first receiver's; the
 * pieces that arrive after a failure are dropped.
 */
export function renderBodyInPiecesOffThread(
  markdown: string,
  receiver: BodyPieceReceiver,
): Promise<void> {
  const target = workerFor(markdown);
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
    waiting.set(id, {
      markdown,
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
          waiting.delete(id);
          // After the pieces before it were handed on (a write in flight ends first).
          if ('error' in answer) then(() => Promise.reject(new Error(answer.error)));
          else then(resolve);
        }
      },
    });
    const request: BodyRequest = { id, markdown, inPieces: true };
    target.postMessage(request);
  });
}
