// Test-only: jsdom has no layout, so the text-range geometry CodeMirror
// measures with is stubbed to empty boxes for editor tests.

/** Gives jsdom's Range the geometry methods CodeMirror calls while measuring. */
export function stubLayoutForEditorTests(): void {
  const proto = Range.prototype as unknown as Record<string, unknown>;
  const emptyRect = () => ({
    x: 0,
    y: 0,
    top: 0,
    left: 0,
    bottom: 0,
    right: 0,
    width: 0,
    height: 0,
  });
  if (typeof proto.getClientRects !== 'function') {
    proto.getClientRects = () => ({
      length: 0,
      item: () => null,
      [Symbol.iterator]: [][Symbol.iterator],
    });
  }
  if (typeof proto.getBoundingClientRect !== 'function') proto.getBoundingClientRect = emptyRect;
}
