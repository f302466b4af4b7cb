// Platform detection for the page. The value is fixed once, when this module
// is first evaluated, so every part of the page agrees on it for the page's life.
import { acceleratedCompositing, platformName } from '../platform';

export type PlatformValue = 'macos' | 'windows' | 'linux' | (string & {});

/**
 * The platform the page runs on. Inside the program the shell's injected
 * platform name decides (any name is taken as it stands, so an unknown one
 * sets none of the flags). Outside the program the browser's platform
 * string, or the user agent when that is empty, is tested: "mac" gives
 * "macos", else "win" gives "windows", else "linux" (case-insensitive).
 */
export function detectPlatform(): PlatformValue {
  const injected = platformName();
  if (injected) return injected;
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  const hint = (nav?.platform || nav?.userAgent || '').toLowerCase();
  if (hint.includes('mac')) return 'macos';
  if (hint.includes('win')) return 'windows';
  return 'linux';
}

export const platform: PlatformValue = detectPlatform();
export const isMac = platform === 'macos';
export const isWindows = platform === 'windows';
export const isLinux = platform === 'linux';

export const platformClasses = ['platform-mac', 'platform-win', 'platform-linux'] as const;

/** The one platform class for the given flags; anything unknown styles as Linux. */
export function platformClassFor(value: PlatformValue): (typeof platformClasses)[number] {
  if (value === 'macos') return 'platform-mac';
  if (value === 'windows') return 'platform-win';
  return 'platform-linux';
}

/**
 * Set on the root where the shell draws without accelerated compositing:
 * every animated frame is then painted in software, so decorative motion
 * (the welcome page's orbs) stands still, as with reduced motion.
 */
export const softwareCompositingClass = 'software-compositing';

/**
 * Puts exactly one platform class on the root element, replacing any other,
 * and the software-compositing class exactly when the shell reports it.
 */
export function applyPlatformClass(root: HTMLElement = document.documentElement): void {
  root.classList.remove(...platformClasses);
  root.classList.add(platformClassFor(platform));
  root.classList.toggle(softwareCompositingClass, !acceleratedCompositing());
}
