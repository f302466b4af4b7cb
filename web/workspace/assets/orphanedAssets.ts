// Stub: filled in below.
export async function removeOrphanedAssets(
  documentPath: string,
  oldText: string,
  newText: string,
): Promise<void> {
  void documentPath;
  void oldText;
  void newText;
}
