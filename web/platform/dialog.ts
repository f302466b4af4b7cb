import { callCommand } from './commands';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  okLabel?: string;
}

/** The chosen path (or paths with `multiple`), or null when cancelled. */
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return callCommand('plugin:dialog|open', { options });
}

/** The chosen path, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return callCommand('plugin:dialog|save', { options });
}

export async function messageDialog(
  message: string,
  options: MessageDialogOptions = {},
): Promise<void> {
  await callCommand('plugin:dialog|message', { message, ...options });
}
