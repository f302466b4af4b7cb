import { describe, expect, it, vi } from 'vitest';
import { checkWorkspaceRoots } from './workspaceRootCheck';

describe('checkWorkspaceRoots', () => {
  function stage(stored: string[], missing: string[]) {
    let run: () => void = () => undefined;
    const services = {
      storedFolders: vi.fn(() => stored),
      listDir: vi.fn(async (path: string) => {
        if (missing.includes(path)) throw new Error('gone');
        return [];
      }),
      showRoots: vi.fn(),
      storeFolders: vi.fn(),
      isCancelled: vi.fn(() => false),
    };
    const cancel = checkWorkspaceRoots(services, (callback) => {
      run = callback;
      return () => undefined;
    });
    return { services, run: () => run(), cancel };
  }

  it('shows nothing before the idle callback has run', () => {
    const s = stage(['/a'], []);
    expect(s.services.listDir).not.toHaveBeenCalled();
    expect(s.services.showRoots).not.toHaveBeenCalled();
  });

  it('drops a folder that no longer exists from the roots and the stored list', async () => {
    const s = stage(['/a', '/gone', '/b'], ['/gone']);
    s.run();
    await vi.waitFor(() => expect(s.services.showRoots).toHaveBeenCalled());
    expect(s.services.showRoots).toHaveBeenCalledWith(['/a', '/b']);
    expect(s.services.storeFolders).toHaveBeenCalledWith(['/a', '/b']);
  });

  it('stores nothing when every folder lists', async () => {
    const s = stage(['/a'], []);
    s.run();
    await vi.waitFor(() => expect(s.services.showRoots).toHaveBeenCalledWith(['/a']));
    expect(s.services.storeFolders).not.toHaveBeenCalled();
  });

  it('changes nothing once the App is torn down', async () => {
    const s = stage(['/gone'], ['/gone']);
    s.services.isCancelled.mockReturnValue(true);
    s.run();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(s.services.showRoots).not.toHaveBeenCalled();
  });
});
