// The page's bridge to the shell: defines window.__VORLANE__ (platform,
// invoke, listen, Channel, convertFileSrc, and the shell's __emit/__channel
// entry points) on top of the "vorlane" script message handler.
//
// The shell injects this script at document start into the top frame only,
// before any page script, with the page's token written in place of the
// placeholder below. Every message starts with the token; the shell runs
// only messages that do. The token lives in this closure alone: no global
// holds it and no page-replaceable function ever sees it, so a frame of
// another origin (which can reach the message handler but not this
// closure) cannot send a message the shell accepts.
//
// Plain ES2017 without modules: it runs before, and independently of, the
// page's build. docs/architecture.md describes the protocol.

/** @typedef {import('../../../web/platform/bridge').VorlaneBridge} VorlaneBridge */
/** @typedef {import('../../../web/platform/bridge').BridgeEvent} BridgeEvent */

(function () {
  'use strict';
  if (window.__VORLANE__) return;

  const pageToken = '__VORLANE_PAGE_TOKEN__';

  const handlers = window.webkit && window.webkit.messageHandlers;
  const port = handlers && handlers.vorlane;
  // Our own reference, taken before any page script runs: later page code
  // can neither redirect the calls nor see what they carry.
  /** @type {((message: string) => Promise<unknown>) | null} */
  const post = port ? port.postMessage.bind(port) : null;

  /**
   * The text of a failure, whatever was thrown.
   * @param {unknown} error
   * @returns {string}
   */
  function errorText(error) {
    if (typeof error === 'string') return error;
    if (error && typeof (/** @type {{message?: unknown}} */ (error).message) === 'string')
      return /** @type {{message: string}} */ (error).message;
    return String(error);
  }

  /**
   * A channel registered in this page: its messages reach `channel` while
   * `calls` (the unsettled calls that carried it) is above zero.
   * @typedef {{channel: Channel, calls: number}} ChannelEntry
   */
  /** @type {Map<number, ChannelEntry>} */
  const channels = new Map();
  let nextChannelId = 1;

  class Channel {
    constructor() {
      /** @type {number} */
      this.id = nextChannelId++;
      Object.defineProperty(this, 'id', { writable: false, configurable: false });
      /** @type {(message: unknown) => void} */
      this.onmessage = function () {};
      channels.set(this.id, { channel: this, calls: 0 });
    }

    toJSON() {
      return '__CHANNEL__:' + this.id;
    }
  }

  /**
   * Counts one more call carrying `channel`, registering it again when an
   * earlier call had released it.
   * @param {Channel} channel
   */
  function holdChannel(channel) {
    let entry = channels.get(channel.id);
    if (!entry) {
      entry = { channel: channel, calls: 0 };
      channels.set(channel.id, entry);
    }
    entry.calls += 1;
  }

  /**
   * Counts the end of one call for each of `used`; a channel no call
   * carries any more is released.
   * @param {Channel[]} used
   */
  function dropChannels(used) {
    used.forEach(function (channel) {
      const entry = channels.get(channel.id);
      if (!entry) return;
      entry.calls -= 1;
      if (entry.calls <= 0) channels.delete(channel.id);
    });
  }

  /**
   * Releases the channels of a settled call. Messages sent before the
   * reply are delivered before it, so they go once this task has run.
   * @param {Channel[]} used
   */
  function releaseChannels(used) {
    if (used.length > 0) setTimeout(dropChannels, 0, used);
  }

  /**
   * Calls a command: resolves with its reply, rejects with its error text.
   * Settles exactly once, also when the message cannot be written or sent.
   * @param {unknown} cmd
   * @param {unknown} [args]
   * @returns {Promise<any>}
   */
  function invoke(cmd, args) {
    if (!post) return Promise.reject('Vorlane bridge is not available');
    /** @type {Channel[]} */
    const used = [];
    let text;
    try {
      text = JSON.stringify(
        { cmd: String(cmd), args: args === undefined || args === null ? {} : args },
        /** @this {any} @param {string} key @param {unknown} value */
        function (key, value) {
          const original = this[key];
          if (original instanceof Channel && used.indexOf(original) < 0) used.push(original);
          return value;
        },
      );
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    used.forEach(holdChannel);
    /** @type {Promise<unknown>} */
    let sent;
    try {
      // Concatenation, not a call: nothing the page can replace sees the token.
      sent = post(pageToken + text);
    } catch (error) {
      dropChannels(used);
      return Promise.reject(errorText(error));
    }
    return Promise.resolve(sent).then(
      function (replyText) {
        releaseChannels(used);
        let reply;
        try {
          reply = JSON.parse(String(replyText));
        } catch (error) {
          throw 'invalid reply from the shell';
        }
        if (reply && Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
        return reply ? reply.ok : undefined;
      },
      function (error) {
        releaseChannels(used);
        throw errorText(error);
      },
    );
  }

  /** @type {Map<string, Map<number, (event: BridgeEvent) => void>>} */
  const listeners = new Map();
  let nextListenerId = 1;

  /**
   * Subscribes `handler` to `event`. The shell is told of the first
   * handler of an event (plugin:event|listen) and of the last one going
   * (plugin:event|unlisten): while the page listens for
   * "window:close-requested", for example, the window waits for the page
   * to close it.
   * @param {unknown} eventName
   * @param {unknown} handler
   * @returns {Promise<() => void>}
   */
  function listen(eventName, handler) {
    const event = String(eventName);
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler function');
    let entries = listeners.get(event);
    const first = !entries;
    if (!entries) {
      entries = new Map();
      listeners.set(event, entries);
    }
    const id = nextListenerId++;
    entries.set(id, /** @type {(event: BridgeEvent) => void} */ (handler));
    /** Removes the handler; a second call does nothing. */
    function unlisten() {
      const current = listeners.get(event);
      if (!current || !current.delete(id)) return;
      if (current.size === 0) {
        listeners.delete(event);
        invoke('plugin:event|unlisten', { event: event }).catch(function () {});
      }
    }
    if (!first) return Promise.resolve(unlisten);
    return invoke('plugin:event|listen', { event: event }).then(
      function () {
        return unlisten;
      },
      function (error) {
        const current = listeners.get(event);
        if (current) {
          current.delete(id);
          if (current.size === 0) listeners.delete(event);
        }
        throw error;
      },
    );
  }

  /**
   * Reports a handler's failure without stopping the others.
   * @param {unknown} error
   */
  function report(error) {
    setTimeout(function () {
      throw error;
    }, 0);
  }

  /**
   * The shell's entry point for events.
   * @param {string} event
   * @param {unknown} payload
   */
  function emit(event, payload) {
    const entries = listeners.get(event);
    if (!entries) return;
    Array.from(entries.values()).forEach(function (handler) {
      try {
        handler({ event: event, payload: payload });
      } catch (error) {
        report(error);
      }
    });
  }

  /**
   * The shell's entry point for channel messages; a released channel's
   * messages are dropped.
   * @param {number} id
   * @param {unknown} message
   */
  function deliver(id, message) {
    const entry = channels.get(id);
    if (!entry || typeof entry.channel.onmessage !== 'function') return;
    try {
      entry.channel.onmessage(message);
    } catch (error) {
      report(error);
    }
  }

  /**
   * @param {unknown} path
   * @returns {string}
   */
  function convertFileSrc(path) {
    return 'asset://localhost/' + encodeURIComponent(String(path));
  }

  /** @type {VorlaneBridge & {__emit: typeof emit, __channel: typeof deliver}} */
  const api = Object.freeze({
    platform: 'linux',
    invoke: invoke,
    listen: listen,
    Channel: Channel,
    convertFileSrc: convertFileSrc,
    __emit: emit,
    __channel: deliver,
  });

  Object.defineProperty(window, '__VORLANE__', {
    value: api,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
