// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AiDelta, BridgeChannel } from '../platform';
import { installFakeBridge, type FakeBridge } from '../platform/testing';
import { generateRequest, listAiModels, modelsRequest } from './commands';
import type { AiConfig } from './config';
import { aiGenerationTimeoutMs, generateAiText } from './generate';

const config: AiConfig = {
  enabled: true,
  provider: 'deepseek',
  protocol: 'openai',
  baseUrl: 'https://api.deepseek.com',
  model: 'deepseek-chat',
  temperature: 0.4,
  maxTokens: 32768,
};

describe('request records', () => {
  it.each([
    ['a typed key is sent', 'deepseek', 'sk-typed', 'sk-typed', true],
    ['an empty key is sent as null', 'deepseek', '', null, true],
    ['ollama needs no key', 'ollama', '', null, false],
    ['an unknown provider is sent under its id with a key', 'nosuch', '', null, true],
  ])('listing: %s', (_name, provider, key, apiKey, requiresKey) => {
    const request = modelsRequest({ ...config, provider }, key);
    expect(Object.entries(request)).toEqual([
      ['provider', provider],
      ['protocol', 'openai'],
      ['baseUrl', 'https://api.deepseek.com'],
      ['requiresKey', requiresKey],
      ['apiKey', apiKey],
    ]);
  });

  it("generation: members in the back end's order, requiresKey from the row", () => {
    const request = generateRequest({ ...config, provider: 'ollama' }, 'Do it.', 'text');
    expect(Object.keys(request)).toEqual([
      'provider',
      'protocol',
      'baseUrl',
      'model',
      'instruction',
      'content',
      'temperature',
      'maxTokens',
      'requiresKey',
    ]);
    expect(request.requiresKey).toBe(false);
  });

  it('listAiModels calls list_ai_models with one member, request', async () => {
    const bridge = installFakeBridge(() => ['m1', 'm2']);
    await expect(listAiModels(config, '')).resolves.toEqual(['m1', 'm2']);
    expect(bridge.invoke).toHaveBeenCalledWith('list_ai_models', {
      request: modelsRequest(config, ''),
    });
    bridge.uninstall();
  });
});

describe('generateAiText', () => {
  let bridge: FakeBridge;
  let answer: { resolve(text: string): void; reject(error: string): void };
  let channel: BridgeChannel<AiDelta>;

  beforeEach(() => {
    vi.useFakeTimers();
    bridge = installFakeBridge((command, args) => {
      if (command !== 'generate_ai_text') return null;
      channel = args.onDelta as BridgeChannel<AiDelta>;
      return new Promise((resolve, reject) => (answer = { resolve, reject }));
    });
  });
  afterEach(() => {
    vi.useRealTimers();
    bridge.uninstall();
  });

  const calls = (command: string) =>
    bridge.invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args);

  it('streams deltas, resolves with the whole reply and drops late deltas', async () => {
    const deltas: AiDelta[] = [];
    const run = generateAiText({
      config,
      instruction: 'I',
      content: 'C',
      onDelta: (d) => deltas.push(d),
    });
    await vi.waitFor(() => expect(answer).toBeDefined());
    const [args] = calls('generate_ai_text') as Array<Record<string, unknown>>;
    expect(Object.keys(args)).toEqual(['requestId', 'onDelta', 'request']);
    expect(args.requestId).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
    channel.onmessage({ text: 'Hel', reasoning: '' });
    channel.onmessage({ text: '', reasoning: 'hmm' });
    answer.resolve('Hello');
    await expect(run).resolves.toBe('Hello');
    channel.onmessage({ text: 'late', reasoning: '' });
    expect(deltas).toEqual([
      { text: 'Hel', reasoning: '' },
      { text: '', reasoning: 'hmm' },
    ]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("passes the back end's error string on unchanged", async () => {
    const run = generateAiText({ config, instruction: 'I', content: 'C' });
    await vi.waitFor(() => expect(answer).toBeDefined());
    answer.reject('ai_http_500: upstream broke');
    await expect(run).rejects.toMatchObject({ error: 'ai_http_500: upstream broke' });
    expect(calls('cancel_ai_request')).toEqual([]);
  });

  it('an aborted signal fails at once and sends nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(
      generateAiText({ config, instruction: 'I', content: 'C', signal: controller.signal }),
    ).rejects.toThrow('ai_cancelled');
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

  it('abort mid-stream cancels with the same id; later deltas and the answer change nothing', async () => {
    const controller = new AbortController();
    const deltas: AiDelta[] = [];
    const run = generateAiText({
      config,
      instruction: 'I',
      content: 'C',
      signal: controller.signal,
      onDelta: (d) => deltas.push(d),
    });
    await vi.waitFor(() => expect(answer).toBeDefined());
    channel.onmessage({ text: 'a', reasoning: '' });
    controller.abort();
    channel.onmessage({ text: 'b', reasoning: '' });
    answer.resolve('ab');
    await expect(run).rejects.toThrow('ai_cancelled');
    const [{ requestId }] = calls('generate_ai_text') as Array<{ requestId: string }>;
    expect(calls('cancel_ai_request')).toEqual([{ requestId }]);
    expect(deltas).toEqual([{ text: 'a', reasoning: '' }]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a failing cancel is ignored', async () => {
    bridge.invoke.mockImplementation(async (command: string, args: Record<string, unknown>) => {
      if (command === 'cancel_ai_request') throw 'no such request';
      channel = args.onDelta as BridgeChannel<AiDelta>;
      return new Promise(() => undefined);
    });
    const controller = new AbortController();
    const run = generateAiText({
      config,
      instruction: 'I',
      content: 'C',
      signal: controller.signal,
    });
    controller.abort();
    await expect(run).rejects.toThrow('ai_cancelled');
  });

  it('a back end that never answers ends after 605 s with a cancel', async () => {
    const run = generateAiText({ config, instruction: 'I', content: 'C' });
    const failed = expect(run).rejects.toThrow('ai_request_timeout');
    await vi.advanceTimersByTimeAsync(aiGenerationTimeoutMs - 1);
    expect(calls('cancel_ai_request')).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    const [{ requestId }] = calls('generate_ai_text') as Array<{ requestId: string }>;
    expect(calls('cancel_ai_request')).toEqual([{ requestId }]);
  });
});
