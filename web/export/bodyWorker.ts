// The body pipeline in a module worker, so that a large document is
// converted without holding up the window. Answers each request
// {id, markdown} with {id, html} or {id, error}.
import { renderBodyHtml } from './bodyPipeline';

export interface BodyRequest {
  id: number;
  markdown: string;
}

export type BodyResponse = { id: number; html: string } | { id: number; error: string };

/** The answer to one request; a pipeline failure becomes its message. */
export function answerBodyRequest(request: BodyRequest): BodyResponse {
  try {
    return { id: request.id, html: renderBodyHtml(request.markdown) };
  } catch (error) {
    return {
      id: request.id,
      error: error instanceof Error ? error.message || String(error) : String(error),
    };
  }
}

// Only inside a worker: there `self` has no document.
if (typeof document === 'undefined' && typeof self !== 'undefined') {
  self.onmessage = (event: MessageEvent<BodyRequest>) => {
    self.postMessage(answerBodyRequest(event.data));
  };
}
