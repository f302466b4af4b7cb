// What the title bar's update control shows, and the two number rules it
// uses: the download percentage and byte counts as a person reads them.
import type { Locale } from '../base/messages';

export type UpdatePhase = 'checking' | 'available' | 'downloading' | 'installing';

export interface UpdateState {
  phase: UpdatePhase;
  /** The offered version; absent while checking. */
  version?: string;
  /** 0–100. */
  percent: number;
  downloaded: number;
  /** 0 when the server did not announce the size. */
  total: number;
}

/**
 * Whether the control would show `a` and `b` alike: both none, or the same
 * phase, version and counts.
 */
export function sameUpdateState(a: UpdateState | null, b: UpdateState | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    a.phase === b.phase &&
    a.version === b.version &&
    a.percent === b.percent &&
    a.downloaded === b.downloaded &&
    a.total === b.total
  );
}

/**
 * The download percentage: `previous` while either count is not finite or
 * `total` is not positive; otherwise done × 100 / total rounded (halves
 * up), clamped to 0–100, and never below `previous`.
 */
export function updatePercent(done: number, total: number, previous: number): number {
  if (!Number.isFinite(done) || !Number.isFinite(total) || total <= 0) return previous;
  const percent = Math.min(100, Math.max(0, Math.floor((done * 100) / total + 0.5)));
  return Math.max(previous, percent);
}

const units = ['B', 'KB', 'MB', 'GB'] as const;

/**
 * A byte count as "1.5 KB": divided by 1024 while at least 1024 and a larger
 * unit remains, in the number format of the interface language, no
 * decimals for bytes and at most one otherwise. Negative counts read as 0.
 */
export function formatBytes(bytes: number, locale: Locale): string {
  let value = Number.isFinite(bytes) ? Math.max(0, bytes) : 0;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const format = new Intl.NumberFormat(locale === 'zh' ? 'zh-CN' : 'en-US', {
    maximumFractionDigits: unit === 0 ? 0 : 1,
  });
  return `${format.format(value)} ${units[unit]}`;
}
