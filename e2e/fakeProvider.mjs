// A stand-in for an AI provider on 127.0.0.1 (port 0), speaking the three
// wire protocols the program uses: OpenAI-compatible chat completions,
// Anthropic messages and Gemini generate-content, each as an event stream
// with text and reasoning pieces or as one whole reply, plus model listings
// page by page and error statuses. It records every request (method, path,
// headers, parsed body) and whether the client hung up before the reply
// ended.
//
//   const provider = await startFakeProvider();
//   provider.nextReply({ events: [{ text: 'Hi' }], holdAfter: 1 });
//   ... await provider.waitForRequest((r) => r.kind === 'generate');
//   provider.release();
import { createServer } from 'node:http';
import { createServer as createTlsServer } from 'node:https';
import { scaled } from './harness.mjs';

/** The protocol and kind of a request, from its method, path and headers. */
function classify(method, path, headers) {
  const pathname = path.split('?')[0];
  if (method === 'GET' && pathname.endsWith('/models')) {
    const protocol =
      'x-goog-api-key' in headers ? 'gemini' : 'x-api-key' in headers ? 'anthropic' : 'openai';
    return { kind: 'models', protocol };
  }
  if (method === 'POST' && pathname.endsWith('/chat/completions'))
    return { kind: 'generate', protocol: 'openai' };
  if (method === 'POST' && pathname.endsWith('/messages'))
    return { kind: 'generate', protocol: 'anthropic' };
  if (method === 'POST' && pathname.includes(':streamGenerateContent'))
    return { kind: 'generate', protocol: 'gemini' };
  return { kind: 'other', protocol: null };
}

/** One event of a stream, as the protocol writes a piece of text and reasoning. */
export function streamEvent(protocol, { text = '', reasoning = '' }) {
  let payload;
  if (protocol === 'anthropic') {
    payload = reasoning
      ? { type: 'content_block_delta', delta: { type: 'thinking_delta', thinking: reasoning } }
      : { type: 'content_block_delta', delta: { type: 'text_delta', text } };
  } else if (protocol === 'gemini') {
    const parts = [];
    if (reasoning) parts.push({ text: reasoning, thought: true });
    if (text) parts.push({ text });
    payload = { candidates: [{ content: { parts } }] };
  } else {
    const delta = {};
    if (text) delta.content = text;
    if (reasoning) delta.reasoning_content = reasoning;
    payload = { choices: [{ index: 0, delta }] };
  }
  return `data: ${JSON.stringify(payload)}\n\n`;
}

/** The regular end of a stream in the protocol. */
export function streamEnd(protocol) {
  if (protocol === 'anthropic') return 'data: {"type":"message_stop"}\n\n';
  if (protocol === 'gemini')
    return `data: ${JSON.stringify({ candidates: [{ content: { parts: [] }, finishReason: 'STOP' }] })}\n\n`;
  return `data: ${JSON.stringify({ choices: [{ index: 0, delta: {}, finish_reason: 'stop' }] })}\n\ndata: [DONE]\n\n`;
}

/** A whole (not streamed) reply holding `text` in the protocol's shape. */
function wholeReply(protocol, text) {
  if (protocol === 'anthropic') return { content: [{ type: 'text', text }] };
  if (protocol === 'gemini') return { candidates: [{ content: { parts: [{ text }] } }] };
  return { choices: [{ index: 0, message: { role: 'assistant', content: text } }] };
}

/** One page of a listing in the protocol's shape. */
function modelsPage(protocol, ids, next) {
  if (protocol === 'gemini') {
    const models = ids.map((id) => ({
      name: `models/${id}`,
      supportedGenerationMethods: ['generateContent'],
    }));
    return next ? { models, nextPageToken: next } : { models };
  }
  const data = ids.map((id) => ({ id, object: 'model' }));
  return next ? { data, has_more: true, last_id: next } : { data, has_more: false };
}

/**
 * Starts the provider. Replies to generations come from `nextReply` (in
 * order), else the default reply "OK". Listings answer `models` (a list, or
 * a list of pages), or `modelsReply` when set ({status, body}). With `tls`
 * ({key, cert}) it serves HTTPS; `refusedHandshakes` then counts the
 * clients that broke a handshake off (a certificate they did not trust).
 */
export async function startFakeProvider({ tls } = {}) {
  const requests = [];
  const replies = [];
  const waiters = [];
  let releaseHeld = null;
  const heldWaiters = [];

  const provider = {
    url: '',
    requests,
    /** Model ids of the listing; a list of lists pages them. */
    models: ['fake-chat', 'fake-reasoner'],
    /** Set to {status, body} to answer listings with an error. */
    modelsReply: null,
    /**
     * Queues the reply to the next generation: `events` ([{text, reasoning}])
     * streamed, ending with the protocol's end marker unless `end` is false;
     * `holdAfter` n stops after n events until `release()`; `pauseEvery` n
     * rests `pauseMs` after every n events; `whole` answers
     * one JSON reply; `status` with `body` an error.
     */
    nextReply(reply) {
      replies.push(reply);
    },
    /** Lets a held stream go on. */
    release() {
      releaseHeld?.();
      releaseHeld = null;
    },
    /** Resolves once a stream is held (its first events sent), at once when one is. */
    held() {
      if (releaseHeld) return Promise.resolve();
      return new Promise((resolve) => heldWaiters.push(resolve));
    },
    /** The requests of one kind ("generate", "models"). */
    of(kind) {
      return requests.filter((request) => request.kind === kind);
    },
    /** Resolves with the first recorded request the predicate accepts. */
    waitForRequest(predicate, timeoutMs = 20_000) {
      const found = requests.find(predicate);
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(
          () => reject(new Error('the fake provider saw no such request')),
          scaled(timeoutMs),
        );
        waiters.push({ predicate, resolve, timer });
      });
    },
    /** Resolves once the client hung up on `request` before its reply ended. */
    async waitForHangUp(request, timeoutMs = 20_000) {
      const deadline = Date.now() + scaled(timeoutMs);
      while (!request.hungUp) {
        if (Date.now() > deadline) throw new Error('the client did not hang up');
        await new Promise((r) => setTimeout(r, 50));
      }
    },
    /** Forgets recorded requests and queued replies. */
    reset() {
      requests.length = 0;
      replies.length = 0;
      provider.models = ['fake-chat', 'fake-reasoner'];
      provider.modelsReply = null;
      provider.release();
    },
    close: null,
  };

  const record = (request) => {
    requests.push(request);
    for (const waiter of [...waiters]) {
      if (!waiter.predicate(request)) continue;
      clearTimeout(waiter.timer);
      waiters.splice(waiters.indexOf(waiter), 1);
      waiter.resolve(request);
    }
  };

  const sendJson = (res, status, value) => {
    const body = typeof value === 'string' ? value : JSON.stringify(value);
    res.writeHead(status, { 'content-type': 'application/json' });
    res.end(body);
  };

  async function answerGenerate(res, protocol, request) {
    const reply = replies.shift() ?? { events: [{ text: 'OK' }] };
    if (reply.status) return sendJson(res, reply.status, reply.body ?? '');
    if (reply.whole !== undefined) return sendJson(res, 200, wholeReply(protocol, reply.whole));
    res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
    const events = reply.events ?? [];
    const write = (chunk) =>
      new Promise((resolve) => {
        if (res.write(chunk)) resolve();
        else res.once('drain', resolve);
      });
    const hold = async () => {
      const released = new Promise((resolve) => (releaseHeld = resolve));
      for (const resolve of heldWaiters.splice(0)) resolve();
      await released;
    };
    for (let index = 0; index < events.length; index++) {
      if (reply.holdAfter === index) await hold();
      if (reply.pauseEvery && index > 0 && index % reply.pauseEvery === 0)
        await new Promise((resolve) => setTimeout(resolve, reply.pauseMs ?? 0));
      if (request.hungUp) return;
      await write(streamEvent(protocol, events[index]));
    }
    if (reply.holdAfter === events.length) await hold();
    if (request.hungUp) return;
    if (reply.end !== false) await write(streamEnd(protocol));
    res.end();
  }

  function answerModels(res, protocol, path) {
    if (provider.modelsReply)
      return sendJson(res, provider.modelsReply.status, provider.modelsReply.body ?? '');
    const pages = Array.isArray(provider.models[0]) ? provider.models : [provider.models];
    const query = new URLSearchParams(path.split('?')[1] ?? '');
    const cursor = query.get('after_id') ?? query.get('pageToken');
    const index = cursor ? Number(cursor.replace('page-', '')) : 0;
    const next = index + 1 < pages.length ? `page-${index + 1}` : null;
    sendJson(res, 200, modelsPage(protocol, pages[index] ?? [], next));
  }

  const serve = (req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const text = Buffer.concat(chunks).toString('utf8');
      let body = text;
      try {
        body = text === '' ? null : JSON.parse(text);
      } catch {
        // kept as text
      }
      const { kind, protocol } = classify(req.method, req.url, req.headers);
      const request = {
        method: req.method,
        path: req.url,
        headers: req.headers,
        body,
        kind,
        protocol,
        hungUp: false,
        ended: false,
      };
      res.on('close', () => {
        if (!res.writableFinished) request.hungUp = true;
        request.ended = true;
      });
      record(request);
      if (kind === 'models') answerModels(res, protocol, req.url);
      else if (kind === 'generate') void answerGenerate(res, protocol, request);
      else sendJson(res, 404, { error: { message: 'not found' } });
    });
  };
  const server = tls ? createTlsServer(tls, serve) : createServer(serve);
  provider.refusedHandshakes = 0;
  server.on('tlsClientError', () => (provider.refusedHandshakes += 1));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  provider.url = `${tls ? 'https' : 'http'}://127.0.0.1:${server.address().port}`;
  provider.close = () =>
    new Promise((resolve) => {
      provider.release();
      server.closeAllConnections();
      server.close(() => resolve());
    });
  return provider;
}
