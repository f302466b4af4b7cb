// Runs the body pipeline where it holds up the window least: in a module
// worker for large texts, on the page for small ones (a worker's first start
// costs more than converting a paragraph) and wherever no worker can start.
// Both give the same text.
import { renderBodyHtml } from './bodyPipeline';
import type { BodyRequest, BodyResponse } from './bodyWorker';

/** Texts of at least this many characters are converted in the worker. */
export const offThreadMinLength = 64 * 1024;

interface Waiting {
  markdown: string;
  resolve(html: string): void;
  reject(error: Error): void;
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

/** The worker broke: it is not used again, and what it still owed is converted on the page. */
function abandonWorker(broken: Worker, reason: string): void {
  if (worker === broken) worker = null;
  console.warn(`The export's worker stopped (${reason}); converting on the page from now on`);
  broken.terminate();
  const owed = Array.from(waiting.values());
  waiting.clear();
  for (const request of owed) convertOnPage(request.markdown).then(request.resolve, request.reject);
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
    const answer = event.data;
    const request = waiting.get(answer.id);
    if (!request) return;
    waiting.delete(answer.id);
    if ('html' in answer) request.resolve(answer.html);
    else request.reject(new Error(answer.error));
  };
  started.onerror = (event) => {
    event.preventDefault();
    abandonWorker(started, event.message || 'it could not start');
  };
  started.onmessageerror = () => abandonWorker(started, 'a reply could not be read');
  return started;
}

/**
 * The body HTML of `markdown` before diagrams (bodyPipeline.ts), converted
 * in the worker when the text is large and a worker runs, else on the page.
 * Rejects with the pipeline's failure.
 */
export function renderBodyHtmlOffThread(markdown: string): Promise<string> {
  if (markdown.length < offThreadMinLength) return convertOnPage(markdown);
  if (worker === undefined) worker = startWorker();
  if (worker === null) return convertOnPage(markdown);
  const id = (nextRequestId += 1);
  const target = worker;
  return new Promise((resolve, reject) => {
    waiting.set(id, { markdown, resolve, reject });
    const request: BodyRequest = { id, markdown };
    target.postMessage(request);
  });
}
