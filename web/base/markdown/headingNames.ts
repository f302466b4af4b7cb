// The names of a document's headings: each written heading text's cleaned
// text and its anchor, unique within the document. Anchors are handed out
// in document order ("slug", then "slug-1", "slug-2", ... past the ones
// taken), so one heading's anchor depends on every heading before it, and a
// large document has thousands. After an edit the list is mostly the same,
// so the namer keeps the last list it named: the same written texts give
// the same names, and a list that differs from it in one text is named again
// only there when no other heading's anchor can depend on that one (no
// other heading shares its slug or ever tried its anchor). Everything else
// is named from scratch, which gives the same names by construction.

/** A heading text as written, cleaned, and the slug its anchor starts from (see `headingSlug`). */
export interface CleanedText {
  text: string;
  slug: string;
}

/** What a heading is named: its cleaned text and its anchor; null for one whose cleaned text is empty. */
export type HeadingName = { text: string; anchor: string } | null;

/**
 * One named heading of the last list. A large document has thousands, kept
 * for as long as it is open, so what nearly every heading shares is not
 * stored: its own anchor is the only one it tried.
 */
interface Entry {
  written: string;
  name: HeadingName;
  /** The slug its anchor came from ("section" for an empty slug); null when dropped. */
  base: string | null;
  /** The anchors it tried and found taken before its own, in order; null for none. */
  passed: string[] | null;
}

/** Headings named between two looks at the clock when naming in steps. */
const namesPerClockCheck = 256;

function suffixed(base: string, suffix: number): string {
  return suffix === 0 ? base : `${base}-${suffix}`;
}

function addCount(counts: Map<string, number>, key: string, delta: number): void {
  const next = (counts.get(key) ?? 0) + delta;
  if (next === 0) counts.delete(key);
  else counts.set(key, next);
}

/** The entry of a heading named from `base` that took `anchor` after finding `passed` taken. */
function named(
  written: string,
  text: string,
  base: string,
  anchor: string,
  passed: string[] | null,
): Entry {
  return { written, name: { text, anchor }, base, passed };
}

export class HeadingNamer {
  private entries: Entry[] = [];
  /** Which heading holds each anchor. */
  private holders = new Map<string, number>();
  /** How many headings start from each base. */
  private bases = new Map<string, number>();
  /** How many headings tried each anchor and found it taken (its holder not counted). */
  private passedOver = new Map<string, number>();

  constructor(private readonly clean: (written: string) => CleanedText) {}

  /** The names of the headings written as `written`, in order (see the file's comment). */
  name(written: readonly string[]): HeadingName[] {
    const changed = this.changedIndex(written);
    if (changed === -1) return this.entries.map((entry) => entry.name);
    if (changed === null || !this.renameOne(changed, written[changed])) this.nameAll(written);
    return this.entries.map((entry) => entry.name);
  }

  /**
   * The name of heading `index` of the last list once written as `text`,
   * the others staying as written (the last list changed there), when it
   * can be named again alone; undefined, nothing changed, when another
   * heading's name may depend on it (then name the whole list).
   */
  rename(index: number, text: string): HeadingName | undefined {
    const entry = this.entries[index];
    if (text === entry.written) return entry.name;
    return this.renameOne(index, text) ? this.entries[index].name : undefined;
  }

  /** -1 when `written` is the last list, the one index where it differs, else null. */
  private changedIndex(written: readonly string[]): number | null {
    if (written.length !== this.entries.length) return null;
    let changed = -1;
    for (let i = 0; i < written.length; i += 1) {
      if (written[i] === this.entries[i].written) continue;
      if (changed !== -1) return null;
      changed = i;
    }
    return changed;
  }

  private nameAll(written: readonly string[]): void {
    const naming = this.nameInSteps(written);
    while (naming.step(Infinity) === null);
  }

  /**
   * Names `written` from scratch in steps (a long list takes milliseconds):
   * each `step(budgetMs)` names for about that long and answers null while
   * headings are left, then the names (see `name`), remembered as the last
   * list. The namer's memory stays as it was until then; a finished
   * naming asked again answers the same names and changes nothing.
   */
  nameInSteps(written: readonly string[]): { step(budgetMs: number): HeadingName[] | null } {
    const entries: Entry[] = [];
    const holders = new Map<string, number>();
    const bases = new Map<string, number>();
    const passedOver = new Map<string, number>();
    // The next suffix to try for each base. Only naming needs it, and the
    // caller may keep the naming long after it is done: it goes then, with
    // the list being named.
    let nextSuffix: Map<string, number> | null = new Map();
    let pending: readonly string[] | null = written;
    const nameOne = (text: string, suffixes: Map<string, number>) => {
      const cleaned = this.clean(text);
      if (cleaned.text === '') {
        entries.push({ written: text, name: null, base: null, passed: null });
        return;
      }
      const base = cleaned.slug === '' ? 'section' : cleaned.slug;
      let suffix = suffixes.get(base) ?? 0;
      let anchor = suffixed(base, suffix);
      let passed: string[] | null = null;
      while (holders.has(anchor)) {
        (passed ??= []).push(anchor);
        suffix += 1;
        anchor = suffixed(base, suffix);
      }
      suffixes.set(base, suffix + 1);
      const entry = named(text, cleaned.text, base, anchor, passed);
      addCount(bases, base, 1);
      for (const taken of passed ?? []) addCount(passedOver, taken, 1);
      holders.set(anchor, entries.length);
      entries.push(entry);
    };
    return {
      step: (budgetMs) => {
        if (pending && nextSuffix) {
          const stop = budgetMs === Infinity ? Infinity : performance.now() + budgetMs;
          while (entries.length < pending.length) {
            nameOne(pending[entries.length], nextSuffix);
            if (entries.length % namesPerClockCheck === 0 && performance.now() >= stop) return null;
          }
          pending = null;
          nextSuffix = null;
          this.entries = entries;
          this.holders = holders;
          this.bases = bases;
          this.passedOver = passedOver;
        }
        return entries.map((entry) => entry.name);
      },
    };
  }

  /**
   * Names heading `index` anew from `text` when no other heading depends on
   * it, as naming the whole list would; answers false (nothing changed)
   * when another one may.
   */
  private renameOne(index: number, text: string): boolean {
    const old = this.entries[index];
    const oldAnchor = old.name?.anchor;
    // Others depend on the old name when they share its base (their suffixes
    // count from it) or tried its anchor (they would take it now).
    if (old.base !== null && this.bases.get(old.base) !== 1) return false;
    if (oldAnchor !== undefined && this.passedOver.has(oldAnchor)) return false;
    const cleaned = this.clean(text);
    if (cleaned.text === '') {
      this.replace(index, { written: text, name: null, base: null, passed: null });
      return true;
    }
    const base = cleaned.slug === '' ? 'section' : cleaned.slug;
    // Another heading starting from the same base would count on this one.
    if ((this.bases.get(base) ?? 0) - (old.base === base ? 1 : 0) !== 0) return false;
    let passed: string[] | null = null;
    for (let suffix = 0; ; suffix += 1) {
      const anchor = suffixed(base, suffix);
      const holder = anchor === oldAnchor ? undefined : this.holders.get(anchor);
      if (holder === undefined) {
        this.replace(index, named(text, cleaned.text, base, anchor, passed));
        return true;
      }
      // A later heading holds it: taking it would move that one on.
      if (holder > index) return false;
      (passed ??= []).push(anchor);
    }
  }

  private replace(index: number, entry: Entry): void {
    const old = this.entries[index];
    this.record(old, -1);
    if (old.name) this.holders.delete(old.name.anchor);
    this.record(entry, 1);
    if (entry.name) this.holders.set(entry.name.anchor, index);
    this.entries[index] = entry;
  }

  /** Counts (delta 1) or uncounts (-1) an entry's base and the anchors it passed over. */
  private record(entry: Entry, delta: number): void {
    if (entry.base !== null) addCount(this.bases, entry.base, delta);
    for (const anchor of entry.passed ?? []) addCount(this.passedOver, anchor, delta);
  }
}
