// Where the preview's images load from. The workspace knows how a document
// names its images (relative paths, images pasted but not yet saved); it
// registers those services here, so the editor needs no import of it.
import { convertFileSrc } from '../../platform';

export interface ImageSourceServices {
  /** The path or URL an image source of the document stands for. */
  resolveImageSrc(documentPath: string | null, source: string): string;
  /** The object URL of an image pasted but not saved yet, or null. */
  pendingImageUrl(source: string): string | null;
}

let services: ImageSourceServices | null = null;

/** Registers (or with null removes) the workspace's image services. */
export function setImageSourceServices(next: ImageSourceServices | null): void {
  services = next;
}

/** The resolved path or URL of an image source (the source itself without services). */
export function resolveImageSource(documentPath: string | null, source: string): string {
  return services ? services.resolveImageSrc(documentPath, source) : source;
}

/** The pending image URL of a source as written, or null. */
export function pendingImageSource(source: string): string | null {
  return services ? services.pendingImageUrl(source) : null;
}

/** The asset-protocol URL of a local path, or null when the conversion fails. */
export function assetUrl(path: string): string | null {
  try {
    return convertFileSrc(path);
  } catch {
    return null;
  }
}
