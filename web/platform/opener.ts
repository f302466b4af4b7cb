import { callCommand } from './commands';

/** Opens an http(s), mailto or tel address with the desktop's handler. */
export async function openUrl(url: string): Promise<void> {
  await callCommand('plugin:opener|open_url', { url });
}

/** Shows files in the file manager; a single path is sent as a list of one. */
export async function revealItemsInDir(paths: string | readonly string[]): Promise<void> {
  const list = typeof paths === 'string' ? [paths] : [...paths];
  await callCommand('plugin:opener|reveal_item_in_dir', { paths: list });
}
