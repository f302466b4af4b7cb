// Stand-down bookkeeping of external-change checks: the App's mounted flag
// and epoch (raised at teardown), and one counter per tab so that only the
// newest check of a tab may change it.

let mounted = true;
let epoch = 0;
const counters = new Map<string, number>();

/** The App is mounted: checks may run. */
export function mountExternalChecks(): void {
  mounted = true;
}

/** The App is torn down: running checks stand down, new ones do nothing. */
export function unmountExternalChecks(): void {
  mounted = false;
  epoch += 1;
}

export function externalChecksMounted(): boolean {
  return mounted;
}

/** A ticket for one check of one tab; taking it overtakes older checks of that tab. */
export interface CheckTicket {
  tabId: string;
  epoch: number;
  count: number;
}

export function takeCheckTicket(tabId: string): CheckTicket {
  const count = (counters.get(tabId) ?? 0) + 1;
  counters.set(tabId, count);
  return { tabId, epoch, count };
}

/** True while the App is mounted, not torn down since, and no newer check of the tab began. */
export function ticketIsCurrent(ticket: CheckTicket): boolean {
  return mounted && ticket.epoch === epoch && counters.get(ticket.tabId) === ticket.count;
}

/** Forgets the counters of tabs that are gone. */
export function pruneCheckCounters(openIds: ReadonlySet<string>): void {
  for (const id of counters.keys()) if (!openIds.has(id)) counters.delete(id);
}
