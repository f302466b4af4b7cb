import { callCommand } from './commands';

export function readClipboardText(): Promise<string> {
  return callCommand('plugin:clipboard-manager|read_text');
}

export async function writeClipboardText(text: string): Promise<void> {
  await callCommand('plugin:clipboard-manager|write_text', { text });
}
