// Start-up measurement only: reports the page's "vorlane:" performance
// marks (up to "vorlane:first-frame") to the "vorlaneProbe" handler.
(function () {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const port = handlers && handlers.vorlaneProbe;
  if (!port || typeof PerformanceObserver !== 'function') return;
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (entry) {
        if (entry.name.indexOf('vorlane:') === 0) port.postMessage(entry.name);
      });
    }).observe({ type: 'mark', buffered: true });
  } catch (error) {
    // An engine without buffered mark observation reports nothing.
  }
})();
