// The headings of the active document as a React value, cheap to use on
// every keystroke: small texts are read at once, large ones a moment after
// typing pauses, and an unchanged list keeps its identity so nothing
// downstream re-renders. The tab's editor reads them from its syntax tree
// when it holds the text; otherwise the shared block scanner reads the text.
// Nothing is read while no outline shows them.
//
// The first reading of a large text (a document just opened, a tab switched
// to, an outline just shown) reads the whole of it: tens of milliseconds for
// a multi-megabyte document, whoever reads it. It goes in slices between
// frames instead (`HeadingReading`), and the outline shows when it is done;
// a change of the text or of the tab drops it, and the reading starts over
// on the new text after the usual pause. Later readings of the same tab's text take the editor's,
// which reads again only what an edit changed; the first reading is handed to the
// editor for the text its syntax tree does not reach yet.
import { useEffect, useMemo, useRef, useState } from 'react';
import { extractHeadings, HeadingReading, type Heading } from '../base/markdown';
import { afterNextPaint } from '../base';
import { useDocumentStore } from './documentStore';
import { tabEditor } from './tabEditors';
import { deferredTextDelayMs, deferredTextLength } from './useTextValue';

/** Texts longer than this (in UTF-16 units) are scanned after a pause instead of per keystroke. */
export const deferredHeadingScanLength = deferredTextLength;
/** The pause after the last change before a large text is scanned again. */
export const deferredHeadingScanDelayMs = deferredTextDelayMs;
/** How long one slice of a reading in slices runs, in ms: well within a frame. */
export const headingSliceBudgetMs = 8;

/**
 * What `useHeadings` hands out while the first reading of a large text is
 * under way: an empty list (so every user of the list sees no headings) that
 * the outline tells apart from a document without headings by identity.
 */
export const headingsBeingRead: readonly Heading[] = Object.freeze([]);

/** True when both lists hold the same headings in the same order. */
export function sameHeadings(a: readonly Heading[], b: readonly Heading[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) {
    const x = a[i];
    const y = b[i];
    if (x === y) continue;
    if (x.level !== y.level || x.line !== y.line || x.text !== y.text || x.anchor !== y.anchor) {
      return false;
    }
  }
  return true;
}

/**
 * The outline of a tab's text: its mounted editor's reading when the editor
 * holds that text, else the scanner's; null while that editor holds an edit
 * it has not reported yet (a large document's edit is reported once its
 * frame is drawn): its text is then a keystroke ahead of `text`, and reading
 * the whole of the older text would be wasted, so the text the report
 * brings is read instead.
 */
export function outlineHeadings(tabId: string, text: string): Heading[] | null {
  const editor = tabEditor(tabId);
  const fromEditor = editor?.headings(text);
  if (fromEditor) return fromEditor;
  return editor?.hasUnreportedEdit() ? null : extractHeadings(text);
}

/**
 * Reads the headings of `text` in slices, each in a task of its own right
 * after a frame is drawn (so one slice at most between two frames, never
 * lengthening a frame that has other work), and hands them to `done`; the
 * returned function drops the reading (nothing is handed over after it).
 */
export function readHeadingsInSlices(
  text: string,
  done: (headings: Heading[], reading: HeadingReading) => void,
): () => void {
  const reading = new HeadingReading(text);
  let cancel = afterNextPaint(function slice() {
    if (reading.step(headingSliceBudgetMs)) done(reading.headings!, reading);
    else cancel = afterNextPaint(slice);
  });
  return () => cancel();
}

const beingRead = headingsBeingRead as Heading[];

/** The headings last read for a tab (null: the outline was hidden). */
interface Reading {
  key: string | null;
  headings: Heading[];
}

/**
 * The headings of `text`, the active tab's text, while `shown` (an outline
 * lists them); an empty list while not, so opening a large document with
 * the outline hidden costs no pass over it. A large text's first headings
 * follow once read in slices (the last ones read for the tab stand, or, before
 * its first reading, `headingsBeingRead`); later ones after the usual pause.
 */
export function useHeadings(text: string, shown = true): Heading[] {
  const activeId = useDocumentStore((state) => state.activeId);
  const key = shown ? activeId : null;
  const source = shown ? text : '';
  const large = source.length > deferredHeadingScanLength;
  const previous = useRef<Heading[]>([]);
  const keep = (next: Heading[]) => {
    if (!sameHeadings(previous.current, next)) previous.current = next;
    return previous.current;
  };

  const immediate = useMemo(
    () => (large ? null : keep(outlineHeadings(activeId, source) ?? previous.current)),
    // `key` names whose text this is: another document with equal text is read anew.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [source, key, large],
  );

  const [read, setRead] = useState<Reading | null>(null);
  // The tab whose text the last published reading read, while it stays the
  // active one with the outline shown: its next reading may be the editor's.
  const readTab = useRef<string | null>(null);
  const lastKey = useRef(key);
  useEffect(() => {
    if (lastKey.current !== key) {
      lastKey.current = key;
      readTab.current = null;
    }
    if (!large) {
      // A reading of an earlier large text must not outlive the smaller text.
      if (read !== null) setRead(null);
      return;
    }
    const publish = (headings: Heading[]) => {
      readTab.current = key;
      const kept = keep(headings);
      // The same reading again (an edit that changed no heading) renders nothing anew.
      setRead((last) =>
        last?.key === key && last.headings === kept ? last : { key, headings: kept },
      );
    };
    let cancelSlices = () => {};
    // Even the first reading waits for the pause: a document just opened
    // builds its editor meanwhile, and its frames come first.
    const firstReading = readTab.current !== key;
    const timer = setTimeout(() => {
      const editor = firstReading || key === null ? null : tabEditor(key);
      const fromEditor = editor?.headings(source);
      if (fromEditor) publish(fromEditor);
      // The editor is a keystroke ahead: its report brings the text to read.
      else if (editor?.hasUnreportedEdit()) return;
      else
        cancelSlices = readHeadingsInSlices(source, (headings, reading) => {
          publish(headings);
          // The editor's next reading takes what this one read of the text an edit leaves alone.
          if (key !== null) tabEditor(key)?.keepHeadingReading(source, reading);
        });
    }, deferredHeadingScanDelayMs);
    return () => {
      clearTimeout(timer);
      cancelSlices();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source, key, large]);

  // While a large text waits for its reading, what the tab showed stands;
  // before its first reading there is nothing yet: `headingsBeingRead`.
  const handedOut = useRef<Reading>({ key, headings: beingRead });
  let value: Heading[];
  if (immediate) value = immediate;
  else if (read !== null && read.key === key) value = read.headings;
  else if (handedOut.current.key === key && handedOut.current.headings !== beingRead)
    value = handedOut.current.headings;
  else value = key === null ? [] : beingRead;
  handedOut.current = { key, headings: value };
  return value;
}
