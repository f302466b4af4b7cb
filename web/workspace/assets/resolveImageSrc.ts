// Stub: filled in below.
export function resolveImageSrc(documentPath: string | null, source: string): string {
  void documentPath;
  return source;
}
