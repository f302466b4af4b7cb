// Start-up measurement only: reports the page's "vorlane:" performance
// marks (up to "vorlane:first-frame") to the "vorlaneProbe" handler, each as
// "<name> <wall-clock ms when it was set>": the observer delivers marks late
// (after the script that set them, often batched), so the shell dates each
// mark by when it was set, not by when it arrived.
(function () {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const port = handlers && handlers.vorlaneProbe;
  if (!port || typeof PerformanceObserver !== 'function') return;
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (entry) {
        if (entry.name.indexOf('vorlane:') === 0)
          port.postMessage(entry.name + ' ' + (performance.timeOrigin + entry.startTime));
      });
    }).observe({ type: 'mark', buffered: true });
  } catch (error) {
    // An engine without buffered mark observation reports nothing.
  }
})();
