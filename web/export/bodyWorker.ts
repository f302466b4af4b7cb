// The body pipeline in a module worker, so that a large document is
// converted without holding up the window. Answers each request
// {id, markdown} with {id, html} or {id, error}; a request that asks for
// pieces gets the body as it is made instead: {id, piece} for each text in
// order, {id, restart} where the texts so far are void, then {id, done}
// (or {id, error}), so the worker never holds the whole body. Several
// workers share a long body: one answers {id, plan: markdown} with the
// cuts' lengths and link definitions ({id, plan}, null: convert it whole),
// then each converts runs of cuts, {id, run: {window, from, to}} answered
// with {id, converted}.
import {
  convertBodyRun,
  planBody,
  renderBodyHtml,
  renderBodyInPieces,
  type PieceHtml,
} from './bodyPipeline';
import type { ConvertedRun, PiecePlan, PlanWindow } from './markdownChunks';

/** A plan as sent back to the page, which holds the text: the cuts as their lengths. */
export type SentPlan = Omit<PiecePlan, 'cuts'> & { cutLengths: number[] };

export type BodyRequest =
  | { id: number; markdown: string; inPieces?: boolean }
  | { id: number; plan: string }
  | { id: number; run: { window: PlanWindow; from: number; to: number } };

export type BodyResponse =
  | { id: number; html: string }
  | { id: number; plan: SentPlan | null }
  | { id: number; converted: ConvertedRun<PieceHtml> }
  | { id: number; piece: string }
  | { id: number; restart: true }
  | { id: number; done: true }
  | { id: number; error: string };

function failure(id: number, error: unknown): BodyResponse {
  return { id, error: error instanceof Error ? error.message || String(error) : String(error) };
}

/** The plan of a body (`planBody`) as the page takes it. */
export function sentPlan(markdown: string): SentPlan | null {
  const plan = planBody(markdown);
  if (!plan) return null;
  const { cuts, ...rest } = plan;
  return { ...rest, cutLengths: cuts.map((cut) => cut.length) };
}

/** The answer to one request but a piece request; a pipeline failure becomes its message. */
export function answerBodyRequest(request: BodyRequest): BodyResponse {
  try {
    if ('plan' in request) return { id: request.id, plan: sentPlan(request.plan) };
    if ('run' in request) {
      const { window, from, to } = request.run;
      return { id: request.id, converted: convertBodyRun(window, from, to) };
    }
    return { id: request.id, html: renderBodyHtml(request.markdown) };
  } catch (error) {
    return failure(request.id, error);
  }
}

/** Answers one request, a piece request with a message per piece, through `post`. */
export function answerBodyRequestInPieces(
  request: BodyRequest & { markdown: string },
  post: (response: BodyResponse) => void,
): void {
  const { id } = request;
  try {
    renderBodyInPieces(request.markdown, {
      piece: (piece) => post({ id, piece }),
      restart: () => post({ id, restart: true }),
    });
    post({ id, done: true });
  } catch (error) {
    post(failure(id, error));
  }
}

// Only inside a worker: there `self` has no document.
if (typeof document === 'undefined' && typeof self !== 'undefined') {
  self.onmessage = (event: MessageEvent<BodyRequest>) => {
    const request = event.data;
    if ('inPieces' in request && request.inPieces)
      answerBodyRequestInPieces(request, (response) => self.postMessage(response));
    else self.postMessage(answerBodyRequest(request));
  };
}
