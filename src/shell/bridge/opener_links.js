// The opener's link handling: a user's primary click without Meta or Alt
// on a link whose target is "_blank", or with Ctrl or Shift held, and whose
// scheme is http, https, mailto or tel, opens the address with the
// desktop's handler instead of navigating the page. Clicks made by script
// (link.click(), dispatched events) open nothing.
//
// Injected at document start into the top frame, beside the bridge; the
// bridge is looked up when a click comes.
(function () {
  'use strict';
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];

  /**
   * The link a click went to, or null.
   * @param {MouseEvent} event
   * @returns {HTMLAnchorElement | HTMLAreaElement | null}
   */
  function linkOf(event) {
    const path = event.composedPath ? event.composedPath() : [];
    for (let i = 0; i < path.length; i++) {
      const node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) return node;
    }
    return null;
  }

  document.addEventListener('click', function (event) {
    const bridge = window.__VORLANE__;
    if (!bridge || !event.isTrusted || event.defaultPrevented) return;
    if (event.button !== 0 || event.metaKey || event.altKey) return;
    const link = linkOf(event);
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(link.href, window.location.href);
    } catch (error) {
      return;
    }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    bridge.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
