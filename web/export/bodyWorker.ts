// The body pipeline in a module worker, so that a large document is
// converted without holding up the window. Answers each request
// {id, markdown} with {id, html} or {id, error}; a request that asks for
// pieces gets the body as it is made instead: {id, piece} for each text in
// order, {id, restart} where the texts so far are void, then {id, done}
// (or {id, error}), so the worker never holds the whole body.
import { renderBodyHtml, renderBodyInPieces } from './bodyPipeline';

export interface BodyRequest {
  id: number;
  markdown: string;
  inPieces?: boolean;
}

export type BodyResponse =
  | { id: number; html: string }
  | { id: number; piece: string }
  | { id: number; restart: true }
  | { id: number; done: true }
  | { id: number; error: string };

function failure(id: number, error: unknown): BodyResponse {
  return { id, error: error instanceof Error ? error.message || String(error) : String(error) };
}

/** The answer to one whole-body request; a pipeline failure becomes its message. */
export function answerBodyRequest(request: BodyRequest): BodyResponse {
  try {
    return { id: request.id, html: renderBodyHtml(request.markdown) };
  } catch (error) {
    return failure(request.id, error);
  }
}

/** Answers one request, a piece request with a message per piece, through `post`. */
export function answerBodyRequestInPieces(
  request: BodyRequest,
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
    if (request.inPieces)
      answerBodyRequestInPieces(request, (response) => self.postMessage(response));
    else self.postMessage(answerBodyRequest(request));
  };
}
