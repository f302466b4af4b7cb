// An image onto the desktop clipboard: plugin:clipboard-manager|write_image.
// Script messages cannot carry binary data here, so the RGBA pixels travel
// as the body of a POST to the page's own scheme; the shell checks the
// calling window's capability, the size and the length, then puts the image
// on the clipboard. The pixels never become JSON.
//
// Reading goes the other way as an ordinary command: WebKitGTK does not hand
// a copied image to the page's paste event, so the page asks the shell.
import { CommandError } from './commandError';
import { callCommand, type ClipboardImage } from './commands';

export type { ClipboardImage } from './commands';

const writeImageCommand = 'plugin:clipboard-manager|write_image';

/** Where the shell takes clipboard images, relative to the page. */
export const clipboardImagePath = '/__clipboard/image';

/**
 * Puts a `width` × `height` image of un-premultiplied RGBA bytes (four per
 * pixel, rows top to bottom, as a canvas's image data holds them) on the
 * clipboard. Rejects with a `CommandError` carrying the shell's text when
 * it refuses (a wrong size or length, a window without the capability) or
 * when the request cannot be made; the clipboard is then unchanged.
 */
export async function writeClipboardImage(
  width: number,
  height: number,
  rgba: Uint8Array<ArrayBuffer> | Uint8ClampedArray<ArrayBuffer>,
): Promise<void> {
  const query = `width=${encodeURIComponent(String(width))}&height=${encodeURIComponent(String(height))}`;
  let response: Response;
  try {
    response = await fetch(`${clipboardImagePath}?${query}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/octet-stream' },
      body: rgba,
    });
  } catch (failure) {
    throw CommandError.from(writeImageCommand, failure);
  }
  if (response.ok) return;
  const text = (await response.text().catch(() => '')).trim();
  throw CommandError.from(writeImageCommand, text || `${response.status} ${response.statusText}`);
}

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
