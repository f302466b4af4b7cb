// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../platform/testing';
import { displayName, setWindowTitle, windowTitleText } from './windowTitle';

describe('windowTitleText', () => {
  it.each([
    ['an untitled document in English', null, 'en', 'Untitled \u2014 Vorlane'],
    ['an untitled document in Chinese', null, 'zh', '未命名 \u2014 沃岚 Vorlane'],
    ['a Unix path in English', '/home/a/notes.md', 'en', 'notes.md \u2014 Vorlane'],
    ['a Unix path in Chinese', '/home/a/笔记.md', 'zh', '笔记.md \u2014 沃岚 Vorlane'],
    ['a Windows path', 'C:\\docs\\plan.md', 'en', 'plan.md \u2014 Vorlane'],
    ['a path ending in a separator', '/home/a/', 'en', '/home/a/ \u2014 Vorlane'],
  ] as const)('%s', (_name, path, locale, expected) => {
    expect(windowTitleText(path, locale)).toBe(expected);
  });
});

describe('displayName', () => {
  it('takes the name after the last slash or backslash', () => {
    expect(displayName('/a\\b/c.md')).toBe('c.md');
    expect(displayName('plain.md')).toBe('plain.md');
  });
});

describe('setWindowTitle', () => {
  let bridge: FakeBridge | null = null;
  afterEach(() => bridge?.uninstall());

  it('sends the title to the window and swallows a failure', async () => {
    bridge = installFakeBridge((command) => {
      if (command === 'plugin:window|set_title') throw new Error('gone');
      return null;
    });
    setWindowTitle('/x/y.md');
    await Promise.resolve();
    expect(bridge.invoke).toHaveBeenCalledWith('plugin:window|set_title', {
      value: 'y.md \u2014 沃岚 Vorlane',
    });
  });
});
