// The counter of user actions that change which document is shown
// (opening, creating, closing, reopening, selecting a tab). Asynchronous
// work remembers the value it started with and stands down once it moved on,
// so only the newest action decides what is shown.

let navigationSeq = 0;

/** The current value. */
export function currentNavigationSeq(): number {
  return navigationSeq;
}

/** Raises the counter by one and returns the new value (the caller's token). */
export function raiseNavigationSeq(): number {
  navigationSeq += 1;
  return navigationSeq;
}

/** True while no user action has happened since `token` was taken. */
export function isCurrentNavigation(token: number): boolean {
  return token === navigationSeq;
}
