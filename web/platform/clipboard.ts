import { invoke } from './core';

export function readClipboardText(): Promise<string> {
  return invoke<string>('plugin:clipboard-manager|read_text');
}

export function writeClipboardText(text: string): Promise<void> {
  return invoke('plugin:clipboard-manager|write_text', { text });
}
