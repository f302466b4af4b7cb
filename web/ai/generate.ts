// One streamed generation: sends the request with a fresh id and a channel
// for the deltas, and ends it on completion, failure, abort or the page's
// own time-out. After the end, late deltas and the back end's late answer
// change nothing.
import {
  Channel,
  cancelAiRequest,
  generateAiText as generateAiTextCommand,
  type AiDelta,
} from '../platform';
import { generateRequest } from './commands';
import type { AiConfig } from './config';

/**
 * The page's last-resort time-out: just above the back end's own 600 s, so
 * a provider that stops answering is normally reported by the back end;
 * this one ends a command that never answers at all.
 */
export const aiGenerationTimeoutMs = 605_000;

export interface GenerateAiTextOptions {
  config: AiConfig;
  instruction: string;
  content: string;
  signal?: AbortSignal;
  /** Called with each delta (either text may be empty) while the call is active. */
  onDelta?: (delta: AiDelta) => void;
}

/** An error raised by the page itself; its message is the code ("ai_cancelled"). */
function codeError(code: string): Error {
  return new Error(code);
}

/**
 * Runs one generation; resolves with the whole reply text. Fails with
 * "ai_cancelled" when the signal aborts (at once, sending nothing, when it
 * is aborted already), with "ai_request_timeout" after 605 s, or with the
 * back end's error. On abort and time-out the back end is told to cancel
 * (without waiting; a failed cancel is ignored).
 */
export function generateAiText({
  config,
  instruction,
  content,
  signal,
  onDelta,
}: GenerateAiTextOptions): Promise<string> {
  if (signal?.aborted) return Promise.reject(codeError('ai_cancelled'));
  const requestId = crypto.randomUUID();
  let active = true;
  const channel = Channel<AiDelta>();
  channel.onmessage = (delta) => {
    if (active && !signal?.aborted) onDelta?.(delta);
  };

  return new Promise<string>((resolve, reject) => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const cleanUp = () => {
      active = false;
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      signal?.removeEventListener('abort', onAbort);
    };
    const cancel = (code: string) => {
      if (!active) return;
      cancelAiRequest(requestId).catch(() => undefined);
      cleanUp();
      reject(codeError(code));
    };
    function onAbort() {
      cancel('ai_cancelled');
    }

    generateAiTextCommand(generateRequest(config, instruction, content), requestId, channel).then(
      (text) => {
        if (!active) return;
        cleanUp();
        resolve(text);
      },
      (error: unknown) => {
        if (!active) return;
        cleanUp();
        reject(error);
      },
    );
    timer = setTimeout(() => cancel('ai_request_timeout'), aiGenerationTimeoutMs);
    signal?.addEventListener('abort', onAbort, { once: true });
  });
}
