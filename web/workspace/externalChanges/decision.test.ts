import { describe, expect, it } from 'vitest';
import { decideExternalChange, type ExternalChangeAction } from './decision';

describe('decideExternalChange', () => {
  it.each<[string, string, string, string, boolean, ExternalChangeAction]>([
    ['disk holds the editor text of a dirty tab', 'mine', 'mine', 'base', true, 'markSaved'],
    ['disk holds the editor text of a clean tab', 'same', 'same', 'same', false, 'markSaved'],
    ['disk holds what the dirty tab last read', 'base', 'mine', 'base', true, 'clearStatus'],
    ['both sides changed', 'theirs', 'mine', 'base', true, 'conflict'],
    ['only the disk changed', 'theirs', 'base', 'base', false, 'reload'],
    ['the disk was emptied under a dirty tab', '', 'mine', 'base', true, 'conflict'],
  ])('%s → %s', (_name, diskText, content, diskContent, dirty, action) => {
    expect(decideExternalChange({ diskText, content, diskContent, dirty })).toBe(action);
  });
});
