// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../platform/testing';
import { AiSettingsPage } from './AiSettingsPage';
import type { AiConfig } from './config';
import { useAiSettingsState } from './useAiSettingsState';

const stored: AiConfig = {
  enabled: false,
  provider: 'deepseek',
  protocol: 'openai',
  baseUrl: 'https://api.deepseek.com',
  model: 'deepseek-chat',
  temperature: 0.4,
  maxTokens: 32768,
};

type Answer = (args: Record<string, unknown>) => unknown;
let answers: Record<string, Answer>;
let bridge: FakeBridge;
let configs: AiConfig[];

function Harness({ initial }: { initial: AiConfig }) {
  const [config, setConfig] = useState(initial);
  const state = useAiSettingsState(config, 'en');
  return (
    <AiSettingsPage
      locale="en"
      config={config}
      state={state}
      onConfig={(next) => {
        configs.push(next);
        setConfig(next);
      }}
    />
  );
}

const calls = (command: string) =>
  bridge.invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args);
const listings = () =>
  calls('list_ai_models').map((args) => (args as { request: Record<string, unknown> }).request);
/** Lets the timers run `ms` on and the answers settle. */
const pass = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const field = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;
const keyField = () => screen.getByLabelText('API Key') as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const modelSelect = () => screen.getByRole('combobox', { name: 'Model' }) as HTMLSelectElement;

async function show(initial: AiConfig = stored) {
  render(<Harness initial={initial} />);
  await pass(0);
}

beforeEach(() => {
  vi.useFakeTimers();
  configs = [];
  answers = {
    has_ai_api_key: () => false,
    list_ai_models: () => ['deepseek-chat', 'deepseek-reasoner'],
    set_ai_api_key: () => null,
    generate_ai_text: () => 'OK',
  };
  bridge = installFakeBridge((command, args) => answers[command]?.(args) ?? null);
});
afterEach(() => {
  cleanup();
  bridge.uninstall();
  vi.useRealTimers();
});

// The file's first page drawn pays for the page's first load too (3 s seen
// on a loaded machine).
describe('model list', { timeout: 30_000 }, () => {
  it('lists once, 600 ms after the page is shown, with the stored key', async () => {
    await show();
    expect(modelSelect().disabled).toBe(true);
    expect(modelSelect().options[0].textContent).toBe('Loading models…');
    await pass(599);
    expect(listings()).toEqual([]);
    await pass(1);
    expect(listings()).toEqual([
      {
        provider: 'deepseek',
        protocol: 'openai',
        baseUrl: 'https://api.deepseek.com',
        requiresKey: true,
        apiKey: null,
      },
    ]);
    expect(modelSelect().value).toBe('deepseek-chat');
    expect([...modelSelect().options].map((o) => o.value)).toEqual([
      '',
      'deepseek-chat',
      'deepseek-reasoner',
    ]);
    expect(configs).toEqual([]);
  });

  it('an unlisted stored model is cleared (and so saved) when the list arrives', async () => {
    await show({ ...stored, model: 'retired-model' });
    await pass(600);
    expect(configs).toEqual([{ ...stored, model: '' }]);
    expect(modelSelect().value).toBe('');
    expect(modelSelect().options[0].textContent).toBe('Choose a model');
  });

  it('the endpoint saves every keystroke but lists only once it is committed', async () => {
    await show();
    await pass(600);
    for (const url of ['http://1', 'http://12', 'http://127.0.0.1:9/v1']) {
      fireEvent.change(field('Endpoint'), { target: { value: url } });
      await pass(700);
    }
    expect(configs.map((c) => c.baseUrl)).toEqual([
      'http://1',
      'http://12',
      'http://127.0.0.1:9/v1',
    ]);
    expect(listings()).toHaveLength(1);
    fireEvent.blur(field('Endpoint'));
    await pass(600);
    expect(listings().map((r) => r.baseUrl)).toEqual([
      'https://api.deepseek.com',
      'http://127.0.0.1:9/v1',
    ]);
    fireEvent.keyDown(field('Endpoint'), { key: 'Enter' });
    await pass(600);
    expect(listings()).toHaveLength(2);
    fireEvent.click(button('Refresh models'));
    await pass(600);
    expect(listings()).toHaveLength(3);
  });

  it('an answer overtaken by a newer listing is ignored', async () => {
    const pending: Array<(models: string[]) => void> = [];
    answers.list_ai_models = () => new Promise((resolve) => pending.push(resolve));
    await show();
    await pass(600);
    fireEvent.change(field('Endpoint'), { target: { value: 'http://127.0.0.1:9/v1' } });
    fireEvent.blur(field('Endpoint'));
    await pass(600);
    expect(pending).toHaveLength(2);
    await act(async () => pending[1](['fresh']));
    await act(async () => pending[0](['stale-a', 'stale-b']));
    expect([...modelSelect().options].map((o) => o.value)).toEqual(['', 'fresh']);
  });

  it('a failed listing shows its message and leaves the select empty and disabled', async () => {
    answers.list_ai_models = () => Promise.reject('ai_models_unsupported');
    await show();
    await pass(600);
    expect(screen.getByRole('alert').textContent).toBe(
      'This endpoint does not support listing models. Check the address or provider support.',
    );
    expect(modelSelect().disabled).toBe(true);
  });

  it('a typed key restarts the wait at each keystroke and is sent as typed', async () => {
    await show();
    await pass(600);
    for (const key of ['s', 'sk', 'sk-1']) {
      fireEvent.change(keyField(), { target: { value: key } });
      await pass(300);
    }
    expect(listings()).toHaveLength(1);
    await pass(300);
    expect(listings().map((r) => r.apiKey)).toEqual([null, 'sk-1']);
  });
});

describe('provider', () => {
  it('a new provider brings its preset, no model, a fresh key check and clears a typed key', async () => {
    await show();
    fireEvent.change(keyField(), { target: { value: 'sk-typed' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Model Provider' }), {
      target: { value: 'moonshot' },
    });
    await pass(0);
    expect(configs.at(-1)).toEqual({
      ...stored,
      provider: 'moonshot',
      baseUrl: 'https://api.moonshot.cn/v1',
      model: '',
    });
    expect(calls('has_ai_api_key')).toEqual([{ provider: 'deepseek' }, { provider: 'moonshot' }]);
    expect(keyField().value).toBe('');
    expect(button('Save Key').disabled).toBe(true);
    expect(button('Test Connection').disabled).toBe(true);
    await pass(600);
    expect(listings().at(-1)).toMatchObject({
      baseUrl: 'https://api.moonshot.cn/v1',
      apiKey: null,
    });
  });

  it('custom starts with an empty endpoint: no listing, refresh and test disabled', async () => {
    await show();
    fireEvent.change(screen.getByRole('combobox', { name: 'Model Provider' }), {
      target: { value: 'custom' },
    });
    await pass(1000);
    expect(listings()).toEqual([]);
    expect(modelSelect().disabled).toBe(true);
    expect(button('Refresh models').disabled).toBe(true);
    expect(button('Test Connection').disabled).toBe(true);
    expect(screen.getByRole('combobox', { name: 'API Protocol' })).toBeTruthy();
    expect(screen.getByLabelText('API Key')).toBeTruthy();
  });

  it('ollama has no key row and lists without a key', async () => {
    await show({ ...stored, provider: 'ollama', baseUrl: 'http://127.0.0.1:11434/v1', model: '' });
    await pass(600);
    expect(screen.queryByLabelText('API Key')).toBeNull();
    expect(listings()).toEqual([
      {
        provider: 'ollama',
        protocol: 'openai',
        baseUrl: 'http://127.0.0.1:11434/v1',
        requiresKey: false,
        apiKey: null,
      },
    ]);
  });

  it('a key check answered after the provider changed again is ignored', async () => {
    const pending: Array<(stored: boolean) => void> = [];
    answers.has_ai_api_key = () => new Promise((resolve) => pending.push(resolve));
    await show();
    fireEvent.change(screen.getByRole('combobox', { name: 'Model Provider' }), {
      target: { value: 'openai' },
    });
    await pass(0);
    await act(async () => pending[1](false));
    await act(async () => pending[0](true));
    expect(screen.getByText('No key has been stored')).toBeTruthy();
  });
});

describe('key', () => {
  it('a locked keyring is said so when the stored key is checked', async () => {
    answers.has_ai_api_key = () => Promise.reject('ai_keyring_locked');
    await show();
    expect(screen.getByRole('status').textContent).toBe(
      'The keyring is locked. Unlock it (for example in your keyring manager) and try again.',
    );
  });

  it('saving stores the key as typed, empties the field and never puts the key in the page', async () => {
    await show();
    await pass(600);
    fireEvent.change(keyField(), { target: { value: ' sk-secret-123 ' } });
    expect(document.body.outerHTML).not.toContain('sk-secret-123');
    fireEvent.click(button('Save Key'));
    await pass(0);
    expect(calls('set_ai_api_key')).toEqual([{ provider: 'deepseek', apiKey: ' sk-secret-123 ' }]);
    expect(keyField().value).toBe('');
    expect(keyField().placeholder).toBe('••••••••');
    expect(keyField().autocomplete).toBe('new-password');
    expect(
      screen.getByText('The key is securely stored in the operating system credential vault'),
    ).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe('Key saved');
    await pass(600);
    // Saved before the typed key's listing was due: the list loads again with the stored key.
    expect(listings().map((r) => r.apiKey)).toEqual([null, null]);
    expect(document.body.outerHTML).not.toContain('sk-secret-123');
  });

  it.each([
    ['answering', () => 'anything at all', 'Connection successful'],
    [
      'failing',
      () => Promise.reject('ai_http_401: bad key'),
      'The API key is invalid or lacks permission',
    ],
  ])('a test with a typed key stores it first, the provider %s', async (_name, reply, text) => {
    answers.generate_ai_text = reply;
    await show();
    fireEvent.change(keyField(), { target: { value: 'sk-new' } });
    fireEvent.click(button('Test Connection'));
    expect(screen.getByRole('status').textContent).toBe('Testing…');
    expect(button('Test Connection').disabled).toBe(true);
    await pass(0);
    expect(
      bridge.invoke.mock.calls.map(([name]) => name).filter((n) => n !== 'list_ai_models'),
    ).toEqual(['has_ai_api_key', 'set_ai_api_key', 'generate_ai_text']);
    const [{ request }] = calls('generate_ai_text') as Array<{ request: Record<string, unknown> }>;
    expect(request).toMatchObject({
      instruction: 'Reply with OK only.',
      content: 'Connection test',
    });
    expect(screen.getByRole('status').textContent).toBe(text);
    expect(keyField().value).toBe('');
  });
});

describe('number fields', () => {
  it.each([
    ['Creativity (Temperature)', '3', null],
    ['Creativity (Temperature)', '0.15', 0.15],
    ['Creativity (Temperature)', '', 0],
    ['Maximum Output Tokens', '300', 300],
    ['Maximum Output Tokens', '300.5', null],
    ['Maximum Output Tokens', '100', null],
    ['Maximum Output Tokens', '', null],
  ])('%s typed as %j reports %j', async (label, text, expected) => {
    await show();
    fireEvent.change(screen.getByRole('spinbutton', { name: label }), { target: { value: text } });
    const key = label === 'Maximum Output Tokens' ? 'maxTokens' : 'temperature';
    expect(configs.map((c) => c[key])).toEqual(expected === null ? [] : [expected]);
  });

  // An emptied field reads as 0: the temperature becomes 0 and the field
  // says so once left; 0 tokens is out of range, so the limit stays.
  it.each([
    ['Creativity (Temperature)', '0'],
    ['Maximum Output Tokens', '32768'],
  ])('%s emptied and left shows %j', async (label, shown) => {
    await show();
    const field = screen.getByRole<HTMLInputElement>('spinbutton', { name: label });
    fireEvent.change(field, { target: { value: '' } });
    expect(field.value).toBe('');
    fireEvent.blur(field);
    expect(field.value).toBe(shown);
  });
});
