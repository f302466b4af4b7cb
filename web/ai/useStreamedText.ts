// The reply and reasoning texts of a streaming generation, appended once
// per frame: deltas arrive by the thousand, and a render with a rewrite of
// the result's text area for each of them would make a long reply
// quadratic. Deltas are collected between frames and added in one update.
import { useCallback, useEffect, useRef, useState } from 'react';

export interface StreamedText {
  result: string;
  reasoning: string;
  /** Replaces the result (the whole reply at the end, or the user's edit). */
  setResult(text: string): void;
  /** Collects a delta for the next frame; empty texts are skipped. */
  append(text: string, reasoning: string): void;
  /** Adds what is still collected at once (before showing a stop or an error). */
  flush(): void;
  /** Empties both texts and drops what is collected. */
  clear(): void;
}

export function useStreamedText(): StreamedText {
  const [result, setResultState] = useState('');
  const [reasoning, setReasoning] = useState('');
  const pending = useRef({ text: '', reasoning: '' });
  const frame = useRef<number | null>(null);

  const cancelFrame = () => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
  };

  const flush = useCallback(() => {
    cancelFrame();
    const { text, reasoning: thought } = pending.current;
    pending.current = { text: '', reasoning: '' };
    if (text !== '') setResultState((current) => current + text);
    if (thought !== '') setReasoning((current) => current + thought);
  }, []);

  const append = useCallback(
    (text: string, thought: string) => {
      if (text === '' && thought === '') return;
      pending.current.text += text;
      pending.current.reasoning += thought;
      if (frame.current === null) frame.current = requestAnimationFrame(flush);
    },
    [flush],
  );

  const setResult = useCallback(
    (text: string) => {
      pending.current.text = '';
      flush();
      setResultState(text);
    },
    [flush],
  );

  const clear = useCallback(() => {
    cancelFrame();
    pending.current = { text: '', reasoning: '' };
    setResultState('');
    setReasoning('');
  }, []);

  useEffect(() => cancelFrame, []);

  return { result, reasoning, setResult, append, flush, clear };
}
