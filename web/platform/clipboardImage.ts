// An image onto the desktop clipboard: plugin:clipboard-manager|write_image.
// Script messages cannot carry binary data here, so the RGBA pixels travel
// as the body of a POST to the page's own scheme; the shell checks the
// calling window's capability, the size and the length, then puts the image
// on the clipboard. The pixels never become JSON.
import { CommandError } from './commandError';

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
