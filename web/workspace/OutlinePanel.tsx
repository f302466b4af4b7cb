// The sidebar's outline: one row per heading of the active document, the
// active heading marked and kept in view, a click jumps the editor there.
// A long outline renders only the rows in view.
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
} from 'react';
import { translate, type Locale } from '../base/messages';
import type { Heading } from '../base/markdown';
import { headingsBeingRead } from './useHeadings';

export interface OutlinePanelProps {
  locale: Locale;
  headings: readonly Heading[];
  /** Index of the heading the App marks active, or null. */
  activeIndex: number | null;
  /** Jumps the editor to a 1-based line. */
  onJump: (line: number) => void;
}

/**
 * The panel re-renders its rows only when the headings, the active row or
 * the language change: a document with thousands of headings must not be
 * diffed again on every keystroke of its owner.
 */
export function OutlinePanel({ locale, headings, activeIndex, onJump }: OutlinePanelProps) {
  const latestJump = useRef(onJump);
  latestJump.current = onJump;
  const jump = useCallback((line: number) => latestJump.current(line), []);
  return (
    <OutlineRows locale={locale} headings={headings} activeIndex={activeIndex} onJump={jump} />
  );
}

/** Outlines with at least this many headings render only the rows in view. */
export const virtualOutlineMinRows = 300;
/** Rows rendered beyond each edge of the view, so a scroll shows no gap. */
const overscanRows = 20;
/** Row height until a rendered row has been measured. */
const estimatedRowHeight = 26;

const OutlineRows = memo(function OutlineRows({
  locale,
  headings,
  activeIndex,
  onJump,
}: OutlinePanelProps) {
  // A large document is still being read: saying it has no headings would be wrong yet.
  if (headings === headingsBeingRead) {
    return (
      <div className="outline-empty outline-reading" aria-busy="true">
        {translate(locale, 'sidebar.outlineReading')}
      </div>
    );
  }
  if (headings.length === 0) {
    return <div className="outline-empty">{translate(locale, 'sidebar.emptyOutline')}</div>;
  }
  if (headings.length >= virtualOutlineMinRows) {
    return <VirtualRows headings={headings} activeIndex={activeIndex} onJump={onJump} />;
  }
  return <AllRows headings={headings} activeIndex={activeIndex} onJump={onJump} />;
});

interface RowsProps {
  headings: readonly Heading[];
  activeIndex: number | null;
  onJump: (line: number) => void;
}

function OutlineRow({
  heading,
  active,
  onJump,
}: {
  heading: Heading;
  active: boolean;
  onJump: (line: number) => void;
}) {
  return (
    <li
      className={active ? 'outline-item active' : 'outline-item'}
      data-level={heading.level}
      style={{ '--outline-depth': Math.max(0, heading.level - 1) } as CSSProperties}
      title={heading.text}
      role="button"
      tabIndex={0}
      onClick={() => onJump(heading.line)}
      onKeyDown={(event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        onJump(heading.line);
      }}
    >
      <span className="outline-item-text">{heading.text}</span>
    </li>
  );
}

function AllRows({ headings, activeIndex, onJump }: RowsProps) {
  const listRef = useRef<HTMLUListElement>(null);

  // While the panel is shown, the active row follows the reading position.
  useEffect(() => {
    if (activeIndex === null) return;
    const row = listRef.current?.children[activeIndex] as HTMLElement | undefined;
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [activeIndex]);

  // The rows are buttons, not list items: the list itself has no role.
  return (
    <ul className="outline-list" role="none" ref={listRef}>
      {headings.map((heading, index) => (
        <OutlineRow
          key={heading.anchor}
          heading={heading}
          active={index === activeIndex}
          onJump={onJump}
        />
      ))}
    </ul>
  );
}

/** The nearest ancestor that scrolls vertically, or null. */
function scrollParent(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

/** Where the list starts inside its scroll container's content. */
function offsetWithin(list: HTMLElement, scroller: HTMLElement): number {
  return (
    list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop
  );
}

/**
 * Thousands of rows in the page cost every frame of the window, even when
 * nothing in them changes; a long outline therefore renders only the rows in
 * its scroll container's view (all rows share one height), with padding
 * standing in for the rest.
 */
function VirtualRows({ headings, activeIndex, onJump }: RowsProps) {
  const listRef = useRef<HTMLUListElement>(null);
  const [rowHeight, setRowHeight] = useState(estimatedRowHeight);
  const [range, setRange] = useState({ first: 0, last: 2 * overscanRows });

  useLayoutEffect(() => {
    const list = listRef.current;
    const scroller = list && scrollParent(list);
    if (!list || !scroller) return;
    const update = () => {
      const top = scroller.scrollTop - offsetWithin(list, scroller);
      const first = Math.max(0, Math.floor(top / rowHeight) - overscanRows);
      const last = Math.ceil((top + scroller.clientHeight) / rowHeight) + overscanRows;
      setRange((now) => (now.first === first && now.last === last ? now : { first, last }));
    };
    update();
    scroller.addEventListener('scroll', update, { passive: true });
    const resize = typeof ResizeObserver === 'function' ? new ResizeObserver(update) : null;
    resize?.observe(scroller);
    return () => {
      scroller.removeEventListener('scroll', update);
      resize?.disconnect();
    };
  }, [rowHeight]);

  // The real row height, once a row is on screen: measured after every
  // render, stored only when it differs, so it settles after one pass.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const height = listRef.current?.querySelector<HTMLElement>('.outline-item')?.offsetHeight;
    if (height && height !== rowHeight) setRowHeight(height);
  });

  // While the panel is shown, the active row follows the reading position.
  useEffect(() => {
    const list = listRef.current;
    const scroller = list && scrollParent(list);
    if (activeIndex === null || !list || !scroller) return;
    const top = offsetWithin(list, scroller) + activeIndex * rowHeight;
    if (top < scroller.scrollTop) scroller.scrollTop = top;
    else if (top + rowHeight > scroller.scrollTop + scroller.clientHeight)
      scroller.scrollTop = top + rowHeight - scroller.clientHeight;
    // Only a new reading position moves the list; a new row height alone must not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeIndex]);

  const first = Math.min(range.first, headings.length);
  const last = Math.min(range.last, headings.length);
  return (
    <ul
      className="outline-list"
      role="none"
      ref={listRef}
      style={{ paddingTop: first * rowHeight, paddingBottom: (headings.length - last) * rowHeight }}
    >
      {headings.slice(first, last).map((heading, offset) => (
        <OutlineRow
          key={heading.anchor}
          heading={heading}
          active={first + offset === activeIndex}
          onJump={onJump}
        />
      ))}
    </ul>
  );
}
