// The sidebar's outline: one row per heading of the active document, the
// active heading marked and kept in view, a click jumps the editor there.
import { memo, useCallback, useEffect, useRef, type CSSProperties } from 'react';
import { translate, type Locale } from '../app/messages';
import type { Heading } from './headings';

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

const OutlineRows = memo(function OutlineRows({
  locale,
  headings,
  activeIndex,
  onJump,
}: OutlinePanelProps) {
  const listRef = useRef<HTMLUListElement>(null);

  // While the panel is shown, the active row follows the reading position.
  useEffect(() => {
    if (activeIndex === null) return;
    const row = listRef.current?.children[activeIndex] as HTMLElement | undefined;
    row?.scrollIntoView?.({ block: 'nearest' });
  }, [activeIndex]);

  if (headings.length === 0) {
    return <div className="outline-empty">{translate(locale, 'sidebar.emptyOutline')}</div>;
  }
  return (
    <ul className="outline-list" ref={listRef}>
      {headings.map((heading, index) => (
        <li
          key={heading.anchor}
          className={index === activeIndex ? 'outline-item active' : 'outline-item'}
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
      ))}
    </ul>
  );
});
