#include "shell/bridge_script.h"

namespace vorlane::shell {

// The scripts are plain ES2017 so that they run before any page code and do
// not depend on the page's build. Each one is an IIFE that keeps its state
// private; only window.__VORLANE__ is visible to the page.

std::string_view bridge_script() {
  static constexpr std::string_view kScript = R"JS(
(function () {
  'use strict';
  if (window.__VORLANE__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers.vorlane;
  // Keep our own reference: later page code cannot redirect the calls.
  var post = port ? port.postMessage.bind(port) : null;

  function errorText(error) {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  }

  var channels = new Map();
  var nextChannelId = 1;

  function Channel() {
    if (!(this instanceof Channel)) throw new TypeError('Channel must be created with new');
    var id = nextChannelId++;
    Object.defineProperty(this, 'id', { value: id, enumerable: true });
    Object.defineProperty(this, '__calls', { value: 0, writable: true });
    this.onmessage = function () {};
    channels.set(id, this);
  }
  Channel.prototype.toJSON = function () {
    return '__CHANNEL__:' + this.id;
  };

  function releaseChannels(used) {
    // Messages sent before the reply are delivered before it, so the
    // channel can go once the call has settled and this task has run.
    setTimeout(function () {
      used.forEach(function (channel) {
        channel.__calls -= 1;
        if (channel.__calls <= 0) channels.delete(channel.id);
      });
    }, 0);
  }

  function invoke(cmd, args) {
    if (!post) return Promise.reject('Vorlane bridge is not available');
    var used = [];
    var text;
    try {
      text = JSON.stringify(
        { cmd: String(cmd), args: args === undefined || args === null ? {} : args },
        function (key, value) {
          var original = this[key];
          if (original instanceof Channel && used.indexOf(original) < 0) {
            used.push(original);
            original.__calls += 1;
          }
          return value;
        }
      );
    } catch (error) {
      used.forEach(function (channel) { channel.__calls -= 1; });
      return Promise.reject(errorText(error));
    }
    return post(text).then(
      function (replyText) {
        releaseChannels(used);
        var reply;
        try {
          reply = JSON.parse(replyText);
        } catch (error) {
          throw 'invalid reply from the shell';
        }
        if (reply && Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
        return reply ? reply.ok : undefined;
      },
      function (error) {
        releaseChannels(used);
        throw errorText(error);
      }
    );
  }

  var listeners = new Map();
  var nextListenerId = 1;

  function listen(event, handler) {
    event = String(event);
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    var entries = listeners.get(event);
    var first = !entries;
    if (first) {
      entries = new Map();
      listeners.set(event, entries);
    }
    var id = nextListenerId++;
    entries.set(id, handler);
    function unlisten() {
      var current = listeners.get(event);
      if (!current || !current.delete(id)) return;
      if (current.size === 0) {
        listeners.delete(event);
        invoke('plugin:event|unlisten', { event: event }).catch(function () {});
      }
    }
    if (!first) return Promise.resolve(unlisten);
    // The shell learns which events the page listens for: while it listens
    // for "window:close-requested" the window waits for the page to close.
    return invoke('plugin:event|listen', { event: event }).then(
      function () { return unlisten; },
      function (error) {
        var current = listeners.get(event);
        if (current) {
          current.delete(id);
          if (current.size === 0) listeners.delete(event);
        }
        throw error;
      }
    );
  }

  function report(error) {
    setTimeout(function () { throw error; }, 0);
  }

  function emit(event, payload) {
    var entries = listeners.get(event);
    if (!entries) return;
    Array.from(entries.values()).forEach(function (handler) {
      try {
        handler({ event: event, payload: payload });
      } catch (error) {
        report(error);
      }
    });
  }

  function deliver(id, message) {
    var channel = channels.get(id);
    if (!channel || typeof channel.onmessage !== 'function') return;
    try {
      channel.onmessage(message);
    } catch (error) {
      report(error);
    }
  }

  function convertFileSrc(path) {
    return 'asset://localhost/' + encodeURIComponent(String(path));
  }

  Object.defineProperty(window, '__VORLANE__', {
    value: Object.freeze({
      platform: 'linux',
      invoke: invoke,
      listen: listen,
      Channel: Channel,
      convertFileSrc: convertFileSrc,
      __emit: emit,
      __channel: deliver
    }),
    writable: false,
    configurable: false,
    enumerable: false
  });
})();
)JS";
  return kScript;
}

std::string_view drag_region_script() {
  static constexpr std::string_view kScript = R"JS(
(function () {
  'use strict';
  var bridge = window.__VORLANE__;
  if (!bridge) return;
  function dragRegionOf(target) {
    var element = target instanceof Element ? target : target && target.parentElement;
    var region = element && element.closest('[data-vorlane-drag-region]');
    if (!region || region.getAttribute('data-vorlane-drag-region') === 'false') return null;
    return region;
  }
  document.addEventListener('mousedown', function (event) {
    if (event.button !== 0 || !dragRegionOf(event.target)) return;
    // No text selection or focus change from a press on the title bar.
    event.preventDefault();
    var command = event.detail === 2 ? 'plugin:window|toggle_maximize'
      : event.detail === 1 ? 'plugin:window|start_dragging' : null;
    if (command) bridge.invoke(command).catch(function () {});
  });
})();
)JS";
  return kScript;
}

std::string_view opener_link_script() {
  static constexpr std::string_view kScript = R"JS(
(function () {
  'use strict';
  var bridge = window.__VORLANE__;
  if (!bridge) return;
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  document.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        link = node;
        break;
      }
    }
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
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
)JS";
  return kScript;
}

std::string_view startup_probe_script() {
  static constexpr std::string_view kScript = R"JS(
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers.vorlaneProbe;
  if (!port || typeof PerformanceObserver !== 'function') return;
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (entry) {
        if (entry.name.indexOf('vorlane:') === 0) port.postMessage(entry.name);
      });
    }).observe({ type: 'mark', buffered: true });
  } catch (error) {}
})();
)JS";
  return kScript;
}

}  // namespace vorlane::shell
