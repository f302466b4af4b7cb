// jsdom has no constructable stylesheets; tests give CSSStyleSheet a
// replaceSync that parses through an inert style element of the test
// document, so the production path (new sheet + replaceSync) runs unchanged.

export function installReplaceSyncForTests(): void {
  if ('replaceSync' in CSSStyleSheet.prototype) return;
  Object.defineProperty(CSSStyleSheet.prototype, 'replaceSync', {
    configurable: true,
    value(this: CSSStyleSheet, cssText: string) {
      const style = document.createElement('style');
      style.media = 'not all';
      style.textContent = cssText;
      document.head.appendChild(style);
      const rules = style.sheet!.cssRules;
      style.remove();
      Object.defineProperty(this, 'cssRules', { configurable: true, value: rules });
    },
  });
}
