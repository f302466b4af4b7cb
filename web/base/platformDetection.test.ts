// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  applyPlatformClass,
  detectPlatform,
  platformClassFor,
  softwareCompositingClass,
} from './platformDetection';

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__VORLANE__;
});

function stubNavigator(platform: string, userAgent = '') {
  vi.stubGlobal('navigator', { platform, userAgent });
}

describe('detectPlatform', () => {
  it('takes the shell platform name as it stands', () => {
    window.__VORLANE__ = { platform: 'linux' } as NonNullable<typeof window.__VORLANE__>;
    stubNavigator('Win32');
    expect(detectPlatform()).toBe('linux');
  });

  it.each([
    ['MacIntel', '', 'macos'],
    ['Macintosh', '', 'macos'],
    ['Win32', '', 'windows'],
    ['Linux x86_64', '', 'linux'],
    ['', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'macos'],
    ['', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows'],
    ['', 'Mozilla/5.0 (X11; Linux x86_64)', 'linux'],
    ['', '', 'linux'],
  ])('outside the shell reads platform %j / agent %j as %s', (platform, agent, expected) => {
    stubNavigator(platform, agent);
    expect(detectPlatform()).toBe(expected);
  });
});

describe('platform class', () => {
  it.each([
    ['macos', 'platform-mac'],
    ['windows', 'platform-win'],
    ['linux', 'platform-linux'],
    ['android', 'platform-linux'],
  ])('%s is styled as %s', (value, className) => {
    expect(platformClassFor(value)).toBe(className);
  });

  it('leaves exactly one platform class on the root', () => {
    const root = document.createElement('html');
    root.className = 'platform-mac platform-win keep';
    applyPlatformClass(root);
    const classes = [...root.classList].filter((name) => name.startsWith('platform-'));
    expect(classes).toHaveLength(1);
    expect(root.classList.contains('keep')).toBe(true);
  });

  it.each([
    [{ platform: 'linux', acceleratedCompositing: false }, true],
    [{ platform: 'linux', acceleratedCompositing: true }, false],
    [{ platform: 'linux' }, false],
    [undefined, false],
  ])('with the bridge %j the software-compositing class is %s', (bridge, expected) => {
    const root = document.createElement('html');
    root.classList.toggle(softwareCompositingClass, !expected);
    if (bridge) window.__VORLANE__ = bridge as NonNullable<typeof window.__VORLANE__>;
    applyPlatformClass(root);
    expect(root.classList.contains(softwareCompositingClass)).toBe(expected);
  });
});
