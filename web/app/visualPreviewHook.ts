// The viewer window's entry. The viewer page itself comes with its own
// module; until then a viewer window keeps showing the start-up shell.

/** Starts the diagram/formula viewer in this window. */
export async function bootstrapVisualPreview(): Promise<void> {
  // Nothing to render yet.
}
