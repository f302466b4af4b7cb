// Fetched resources as data URLs: what an exported page or a copied image
// embeds instead of loading anything itself.

/** The blob as a "data:" URL of its own media type. */
export function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () =>
      typeof reader.result === 'string'
        ? resolve(reader.result)
        : reject(new Error('the file reader gave no data URL'));
    reader.onerror = () => reject(reader.error ?? new Error('reading the data failed'));
    reader.readAsDataURL(blob);
  });
}

/**
 * The resource at `url` as a data URL with the reply's media type; null
 * for a reply whose status is not a success and for any network or read
 * failure.
 */
export async function fetchAsDataUrl(url: string): Promise<string | null> {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    return await blobToDataUrl(await response.blob());
  } catch {
    return null;
  }
}
