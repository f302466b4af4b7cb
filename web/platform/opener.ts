import { invoke } from './core';

/** Opens an http(s), mailto or tel address with the desktop's handler. */
export function openUrl(url: string): Promise<void> {
  return invoke('plugin:opener|open_url', { url });
}

/** Shows the file in the file manager. */
export function revealItemInDir(path: string): Promise<void> {
  return invoke('plugin:opener|reveal_item_in_dir', { path });
}
