// The outline's headings built from found sites, again after every edit. A
// large document has thousands of headings and an edit changes one or two,
// or none: the sites before the edit are the same, those after it the same
// at lines moved by the lines the edit added or removed. So the list keeps
// the last sites it read with the heading each gave (the same object), and
// builds anew only the headings of the sites in between: before and after
// them the earlier headings stand (moved to their new lines where the edit
// moved them), and their names (cleaned text, anchor) are asked of the namer
// only for the sites whose written text changed, which names them again
// alone where no other heading's anchor depends on them. The result is what
// naming the whole list afresh gives.
import type { HeadingName, HeadingNamer } from './headingNames';

export interface Heading {
  level: number;
  /** Cleaned heading text (`cleanHeadingText`). */
  text: string;
  /** 1-based line number in the text. */
  line: number;
  /** Unique slug within the document. */
  anchor: string;
}

/** A heading as a scan finds it, before its text is cleaned and its anchor given. */
export interface HeadingSite {
  level: number;
  /** The heading's text as written: an ATX heading's without its "#" marks, a setext heading's lines joined with a blank. */
  text: string;
  /** 1-based line number of the heading's first line. */
  line: number;
}

/** The same site, `shift` lines further down. */
function sameSite(site: HeadingSite, earlier: HeadingSite, shift: number): boolean {
  if (site === earlier) return shift === 0;
  return (
    site.level === earlier.level && site.text === earlier.text && site.line === earlier.line + shift
  );
}

/** The heading of `site` named `name`, or null when its name is null (an empty cleaned text). */
function headingOf(site: HeadingSite, name: HeadingName): Heading | null {
  return name && { level: site.level, text: name.text, line: site.line, anchor: name.anchor };
}

/** `heading` `shift` lines further down (a literal of the same shape: cheaper than a spread). */
function moved(heading: Heading, shift: number): Heading {
  return {
    level: heading.level,
    text: heading.text,
    line: heading.line + shift,
    anchor: heading.anchor,
  };
}

/** `headings` without the sites that gave none; the array itself when every site gave one. */
function withoutDropped(headings: (Heading | null)[]): Heading[] {
  return headings.includes(null)
    ? (headings.filter((h) => h !== null) as Heading[])
    : (headings as Heading[]);
}

export class HeadingList {
  /** The sites last read, and what each gave (null: a heading with an empty cleaned text). */
  private sites: readonly HeadingSite[] = [];
  private given: (Heading | null)[] = [];
  private headings: Heading[] = [];

  /**
   * `namer` names the headings; its last list must be the written texts of
   * the sites this list read last (`adopt` hands over a list it named).
   */
  constructor(private readonly namer: HeadingNamer) {}

  /**
   * The headings of `sites`: texts cleaned, headings whose cleaned text is
   * empty dropped, each given its unique anchor in order. The same array as
   * last time when nothing changed; headings an edit left alone are the
   * same objects as before unless the edit moved them.
   */
  read(sites: readonly HeadingSite[]): Heading[] {
    const earlier = this.sites;
    let before = 0;
    const common = Math.min(sites.length, earlier.length);
    while (before < common && sameSite(sites[before], earlier[before], 0)) before += 1;
    if (before === sites.length && before === earlier.length) {
      this.sites = sites;
      return this.headings;
    }
    // The edit moved what follows it by the same number of lines.
    const shift =
      sites.length > before && earlier.length > before
        ? sites[sites.length - 1].line - earlier[earlier.length - 1].line
        : 0;
    let after = 0;
    while (
      after < common - before &&
      sameSite(sites[sites.length - 1 - after], earlier[earlier.length - 1 - after], shift)
    )
      after += 1;
    const changedEnd = sites.length - after;
    const earlierChangedEnd = earlier.length - after;
    const names = this.namesOfChanged(sites, before, changedEnd, earlierChangedEnd);
    // Named afresh otherwise: the names before the first changed site stay
    // (a heading's name depends only on the headings above it), any after it may move.
    const all = names ? null : this.namer.name(sites.map((site) => site.text));
    const given = this.given.slice(0, before);
    for (let i = before; i < changedEnd; i += 1)
      given.push(headingOf(sites[i], names ? names[i - before] : all![i]));
    for (let i = changedEnd; i < sites.length; i += 1) {
      const old = this.given[i - changedEnd + earlierChangedEnd];
      const name = all ? all[i] : old && { text: old.text, anchor: old.anchor };
      if (old && name && old.text === name.text && old.anchor === name.anchor)
        given.push(shift === 0 ? old : moved(old, shift));
      else given.push(headingOf(sites[i], name));
    }
    this.sites = sites;
    this.given = given;
    this.headings = withoutDropped(given);
    return this.headings;
  }

  /**
   * Takes `sites` and their headings, just named from scratch by the namer
   * (`HeadingNamer.nameInSteps`), as the last list read.
   */
  adopt(sites: readonly HeadingSite[], names: HeadingName[]): Heading[] {
    this.sites = sites;
    this.given = sites.map((site, index) => headingOf(site, names[index]));
    this.headings = withoutDropped(this.given);
    return this.headings;
  }

  /**
   * The names of sites `from` to `to` (the ones between the unchanged
   * sites before and after them, which stood from `from` to `earlierTo`
   * before), when the namer names only them: their count is what it was and
   * each text that changed can be named again alone. Null when the whole
   * list must be named.
   */
  private namesOfChanged(
    sites: readonly HeadingSite[],
    from: number,
    to: number,
    earlierTo: number,
  ): HeadingName[] | null {
    if (to - from !== earlierTo - from) return null;
    const names: HeadingName[] = [];
    for (let i = from; i < to; i += 1) {
      const name = this.namer.rename(i, sites[i].text);
      if (name === undefined) return null;
      names.push(name);
    }
    return names;
  }
}
