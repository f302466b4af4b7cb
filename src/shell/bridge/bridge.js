// The page's bridge to the shell: defines window.__VORLANE__ (platform,
// acceleratedCompositing, invoke, listen, Channel, convertFileSrc, and the shell's __emit/__channel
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
/**
 * A reply's table: member names, number of rows, a column per name.
 * @typedef {[string[], number, Array<unknown[] | {shared: number[], rest: string[]}>]} ReplyTable
 */

(function () {
  'use strict';
  if (window.__VORLANE__) return;

  const pageToken = '__VORLANE_PAGE_TOKEN__';
  // "off" where the shell draws its pages without accelerated compositing
  // (no GPU): every animated frame is then painted in software, so the page
  // keeps decorative motion still. Left as it stands it reads as "on".
  /** @type {string} */
  const compositing = '__VORLANE_COMPOSITING__';
  // Strings longer than this many UTF-16 code units travel beside their
  // call in pieces, and the shell's replies hand theirs out the same way
  // (src/shell/logic/bridge_texts.h): one message of a hundred megabytes
  // holds both processes' window threads for seconds, a piece a few
  // milliseconds. Left as it stands (tests) it reads as a megabyte.
  /** @type {string} */
  const pieceLengthText = '__VORLANE_PIECE_LENGTH__';
  const pieceLength = Number(pieceLengthText) >= 2 ? Number(pieceLengthText) : 1048576;
  // What stands in a message or reply for a text sent in pieces, followed
  // by the text's number. Every string starting with it is sent in pieces
  // too, so a marker is never a string of the page's own.
  const textMarker = '\u0000vorlane-text:';
  let nextTextId = 1;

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
   * The end of the piece of `text` that starts at `start`: a piece length
   * on, moved back by one so as not to part a surrogate pair (or on by
   * one, when the pair is the whole piece).
   * @param {string} text
   * @param {number} start
   * @returns {number}
   */
  function pieceEnd(text, start) {
    let end = Math.min(text.length, start + pieceLength);
    if (end < text.length) {
      const before = text.charCodeAt(end - 1);
      const after = text.charCodeAt(end);
      if (before >= 0xd800 && before <= 0xdbff && after >= 0xdc00 && after <= 0xdfff)
        end = end - 1 > start ? end - 1 : end + 1;
    }
    return end;
  }

  /**
   * `piece` with each lone surrogate as U+FFFD, as the JSON encoder writes
   * one for the shell: the engine's conversion of a message would drop it.
   * @param {string} piece
   * @returns {string}
   */
  function wellFormed(piece) {
    const text = /** @type {{isWellFormed?: () => boolean, toWellFormed?: () => string}} */ (
      /** @type {unknown} */ (piece)
    );
    if (text.isWellFormed && text.toWellFormed)
      return text.isWellFormed() ? piece : text.toWellFormed();
    return piece.replace(
      /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g,
      '\ufffd',
    );
  }

  /**
   * The value of a JSON reply text; throws the error text of an error
   * reply.
   * @param {unknown} replyText
   * @returns {{ok?: unknown, texts?: Array<[number, number]>, tables?: ReplyTable[]}}
   */
  function readReply(replyText) {
    let reply;
    try {
      reply = JSON.parse(String(replyText));
    } catch (error) {
      throw 'invalid reply from the shell';
    }
    if (reply && Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
    return reply || {};
  }

  /**
   * Sends the texts of a call, each piece once the shell has taken the one
   * before, so the page draws its frames meanwhile.
   * @param {Array<{id: number, text: string}>} texts
   * @returns {Promise<void>}
   */
  async function sendTexts(texts) {
    for (const { id, text } of texts) {
      let start = 0;
      let index = 0;
      do {
        const end = pieceEnd(text, start);
        const kind = end < text.length ? 'more' : 'last';
        const header = 'text-piece ' + id + ' ' + index + ' ' + kind + '\n';
        readReply(
          await /** @type {NonNullable<typeof post>} */ (post)(
            pageToken + header + wellFormed(text.slice(start, end)),
          ),
        );
        start = end;
        index += 1;
      } while (start < text.length);
    }
  }

  /**
   * `value` with each string in it (at any depth) replaced by what
   * `replace` gives for it; arrays and objects are changed in place. What
   * `replace` gives is not looked into.
   * @param {unknown} value
   * @param {(item: string) => unknown} replace
   * @returns {unknown}
   */
  function replaceStrings(value, replace) {
    /** @param {unknown} item @returns {unknown} */
    function put(item) {
      if (typeof item === 'string') return replace(item);
      if (Array.isArray(item)) {
        for (let i = 0; i < item.length; i += 1) item[i] = put(item[i]);
      } else if (item && typeof item === 'object') {
        const record = /** @type {Record<string, unknown>} */ (item);
        for (const key of Object.keys(record)) record[key] = put(record[key]);
      }
      return item;
    }
    return put(value);
  }

  /**
   * Takes the texts a reply names, a piece at a time, and puts each in
   * place of its marker in `value`.
   * @param {unknown} value
   * @param {Array<[number, number]>} texts
   * @returns {Promise<unknown>}
   */
  async function takeTexts(value, texts) {
    /** @type {Map<string, string>} */
    const taken = new Map();
    for (const [id, count] of texts) {
      let text = '';
      for (let index = 0; index < count; index += 1)
        text += String(
          await /** @type {NonNullable<typeof post>} */ (post)(
            pageToken + 'text-take ' + id + ' ' + index,
          ),
        );
      taken.set(textMarker + id, text);
    }
    return replaceStrings(value, function (item) {
      return taken.has(item) ? taken.get(item) : item;
    });
  }

  /**
   * The rows of one of a reply's tables (src/shell/logic/reply_tables.h):
   * an object per row, its members in the order of `names`, each column
   * of strings rebuilt from how much each shares with the string before.
   * @param {ReplyTable} table
   * @returns {Array<Record<string, unknown>>}
   */
  function tableRows(table) {
    const names = table[0];
    const count = table[1];
    const columns = table[2].map(function (column) {
      if (Array.isArray(column)) return column;
      /** @type {string[]} */
      const strings = new Array(count);
      let before = '';
      for (let row = 0; row < count; row += 1) {
        const shared = column.shared[row];
        before = strings[row] = shared > 0 ? before.slice(0, shared) + column.rest[row] : column.rest[row];
      }
      return strings;
    });
    /** @type {Array<Record<string, unknown>>} */
    const rows = new Array(count);
    for (let row = 0; row < count; row += 1) {
      /** @type {Record<string, unknown>} */
      const item = {};
      for (let column = 0; column < names.length; column += 1)
        item[names[column]] = columns[column][row];
      rows[row] = item;
    }
    return rows;
  }

  /**
   * `value` with each table marker replaced by the table's rows.
   * @param {unknown} value
   * @param {ReplyTable[]} tables
   * @returns {unknown}
   */
  function putTables(value, tables) {
    const tableMarker = textMarker + 'table-';
    return replaceStrings(value, function (item) {
      if (!item.startsWith(tableMarker)) return item;
      const table = tables[Number(item.slice(tableMarker.length))];
      return table ? tableRows(table) : item;
    });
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
    /** @type {Array<{id: number, text: string}>} */
    const texts = [];
    let text;
    const envelope = { cmd: String(cmd), args: args === undefined || args === null ? {} : args };
    try {
      text = JSON.stringify(
        envelope,
        /** @this {any} @param {string} key @param {unknown} value */
        function (key, value) {
          const original = this[key];
          if (original instanceof Channel && used.indexOf(original) < 0) used.push(original);
          // The command's name stays in the message, where the shell reads it.
          if (
            typeof value === 'string' &&
            this !== envelope &&
            (value.length > pieceLength || value.startsWith(textMarker))
          ) {
            const id = nextTextId++;
            texts.push({ id: id, text: value });
            return textMarker + id;
          }
          return value;
        },
      );
    } catch (error) {
      return Promise.reject(errorText(error));
    }
    used.forEach(holdChannel);
    const message = /** @type {string} */ (text);
    /** @type {Promise<unknown>} */
    let sent;
    try {
      // Concatenation, not a call: nothing the page can replace sees the token.
      sent =
        texts.length === 0
          ? post(pageToken + message)
          : sendTexts(texts).then(function () {
              return /** @type {NonNullable<typeof post>} */ (post)(pageToken + message);
            });
    } catch (error) {
      dropChannels(used);
      return Promise.reject(errorText(error));
    }
    return Promise.resolve(sent)
      .then(
        function (replyText) {
          releaseChannels(used);
          return readReply(replyText);
        },
        function (error) {
          releaseChannels(used);
          throw error;
        },
      )
      .then(function (reply) {
        const value = reply.tables ? putTables(reply.ok, reply.tables) : reply.ok;
        return reply.texts && reply.texts.length > 0 ? takeTexts(value, reply.texts) : value;
      })
      .catch(function (error) {
        throw errorText(error);
      });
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
    acceleratedCompositing: compositing !== 'off',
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
