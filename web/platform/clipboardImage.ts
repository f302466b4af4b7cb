// Reading an image from the desktop clipboard. WebKitGTK does not hand a
// copied image to the page's paste event, so the page asks the shell.
import { callCommand, type ClipboardImage } from './commands';

export type { ClipboardImage } from './commands';

/**
 * The clipboard's image with its MIME type and bytes; null when the
 * clipboard offers no image or its owner gives no data.
 */
export async function readClipboardImage(): Promise<{
  mimeType: string;
  bytes: Uint8Array;
} | null> {
  const image: ClipboardImage | null = await callCommand('plugin:clipboard-manager|read_image');
  if (!image) return null;
  const binary = atob(image.base64);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return { mimeType: image.mimeType, bytes };
}
