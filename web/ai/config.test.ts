import { afterEach, describe, expect, it } from 'vitest';
import { resetSettingsForTests, settingsSnapshot } from '../base/settings';
import { loadAiConfig, saveAiConfig, type AiConfig } from './config';
import { getAiProvider, providerRequiresKey } from './providers';

afterEach(() => resetSettingsForTests());

function loadWith(preferences: Record<string, string>): AiConfig {
  resetSettingsForTests({ preferences });
  return loadAiConfig();
}

const deepseekDefaults: AiConfig = {
  enabled: false,
  provider: 'deepseek',
  protocol: 'openai',
  baseUrl: 'https://api.deepseek.com',
  model: 'deepseek-chat',
  temperature: 0.4,
  maxTokens: 32768,
};

describe('loadAiConfig', () => {
  it('reads empty settings as the deepseek defaults and writes nothing', () => {
    expect(loadWith({})).toEqual(deepseekDefaults);
    expect(settingsSnapshot()).toEqual({ preferences: {} });
  });

  it.each([
    ['enabled only for exactly "on"', { aiEnabled: 'on' }, { enabled: true }],
    ['"true" is not "on"', { aiEnabled: 'true' }, { enabled: false }],
    [
      "an unknown provider keeps its id, with the first row's defaults",
      { aiProvider: 'nosuch' },
      {
        provider: 'nosuch',
        protocol: 'openai',
        baseUrl: 'https://api.deepseek.com',
        model: 'deepseek-chat',
      },
    ],
    [
      'stored "openai" with anthropic reads as the row\'s protocol',
      { aiProvider: 'anthropic', aiProtocol: 'openai' },
      {
        provider: 'anthropic',
        protocol: 'anthropic',
        baseUrl: 'https://api.anthropic.com/v1',
        model: 'claude-sonnet-4-5',
      },
    ],
    ['stored "gemini" with deepseek stays', { aiProtocol: 'gemini' }, { protocol: 'gemini' }],
    ["an unknown protocol gives the row's", { aiProtocol: 'soap' }, { protocol: 'openai' }],
    ['a stored empty endpoint stays empty', { aiBaseUrl: '' }, { baseUrl: '' }],
    ['a stored empty model stays empty', { aiModel: '' }, { model: '' }],
    [
      'custom has no preset model',
      { aiProvider: 'custom' },
      { provider: 'custom', baseUrl: '', model: '' },
    ],
    ['temperature 0 is kept', { aiTemperature: '0' }, { temperature: 0 }],
    ['temperature 2 is kept', { aiTemperature: '2' }, { temperature: 2 }],
    ['temperature above 2', { aiTemperature: '2.01' }, { temperature: 0.4 }],
    ['temperature not a number', { aiTemperature: 'warm' }, { temperature: 0.4 }],
    ['temperature ""', { aiTemperature: '' }, { temperature: 0.4 }],
    ['temperature of blanks', { aiTemperature: '  ' }, { temperature: 0.4 }],
    ['temperature "0x1"', { aiTemperature: '0x1' }, { temperature: 0.4 }],
    ['temperature "Infinity"', { aiTemperature: 'Infinity' }, { temperature: 0.4 }],
    ['temperature "1e-1"', { aiTemperature: '1e-1' }, { temperature: 0.1 }],
    ['max tokens 300, not a multiple of 256', { aiMaxTokens: '300' }, { maxTokens: 300 }],
    ['max tokens 100', { aiMaxTokens: '100' }, { maxTokens: 32768 }],
    ['max tokens ""', { aiMaxTokens: '' }, { maxTokens: 32768 }],
    ['max tokens "0x10"', { aiMaxTokens: '0x10' }, { maxTokens: 32768 }],
    ['max tokens "Infinity"', { aiMaxTokens: 'Infinity' }, { maxTokens: 32768 }],
    [
      'max tokens "300.5", a fraction the back end refuses',
      { aiMaxTokens: '300.5' },
      { maxTokens: 32768 },
    ],
    ['max tokens above the range', { aiMaxTokens: '32769' }, { maxTokens: 32768 }],
  ])('%s', (_name, preferences, expected) => {
    expect(loadWith(preferences)).toEqual({ ...deepseekDefaults, ...expected });
  });

  it.each([
    ['4096 without the marker is raised and both keys are written', '4096', undefined, 32768, true],
    ['4096 with the marker "2" stays', '4096', '2', 4096, false],
    ['4096 with another marker is raised', '4096', '1', 32768, true],
    ['100 reads as 32768 without any write', '100', undefined, 32768, false],
    ['8192 without the marker stays, unwritten', '8192', undefined, 8192, false],
  ])('one-time raise: %s', (_name, stored, marker, expected, writes) => {
    const preferences: Record<string, string> = { aiMaxTokens: stored };
    if (marker !== undefined) preferences.aiOutputLimitVersion = marker;
    expect(loadWith(preferences).maxTokens).toBe(expected);
    const after = settingsSnapshot().preferences as Record<string, string>;
    if (writes) {
      expect(after).toEqual({ aiMaxTokens: '32768', aiOutputLimitVersion: '2' });
      // Loading again changes nothing more.
      expect(loadAiConfig().maxTokens).toBe(32768);
    } else {
      expect(after).toEqual(preferences);
    }
  });
});

describe('saveAiConfig', () => {
  it('writes the marker first, then the seven values in order, numbers in shortest form', () => {
    resetSettingsForTests({});
    saveAiConfig({
      enabled: true,
      provider: 'custom',
      protocol: 'gemini',
      baseUrl: ' http://127.0.0.1:9/v1 ',
      model: '',
      temperature: 0.7,
      maxTokens: 32768,
    });
    const preferences = settingsSnapshot().preferences as Record<string, string>;
    expect(Object.entries(preferences)).toEqual([
      ['aiOutputLimitVersion', '2'],
      ['aiEnabled', 'on'],
      ['aiProvider', 'custom'],
      ['aiProtocol', 'gemini'],
      ['aiBaseUrl', ' http://127.0.0.1:9/v1 '],
      ['aiModel', ''],
      ['aiTemperature', '0.7'],
      ['aiMaxTokens', '32768'],
    ]);
  });

  it('a 4096 chosen by the user survives the next load', () => {
    resetSettingsForTests({});
    saveAiConfig({ ...deepseekDefaults, maxTokens: 4096 });
    expect(loadAiConfig().maxTokens).toBe(4096);
  });

  it('round-trips a configuration through the store', () => {
    resetSettingsForTests({});
    const config: AiConfig = {
      ...deepseekDefaults,
      enabled: true,
      provider: 'ollama',
      baseUrl: 'http://127.0.0.1:11434/v1',
      model: 'qwen3',
      temperature: 1.25,
      maxTokens: 1000,
    };
    saveAiConfig(config);
    expect(loadAiConfig()).toEqual(config);
  });
});

describe('provider table', () => {
  it.each([
    ['deepseek', 'deepseek', true],
    ['ollama', 'ollama', false],
    ['custom', 'custom', true],
    ['', 'deepseek', true],
    ['nosuch', 'deepseek', true],
  ])('%j gives the row %s; requires a key: %s', (id, row, requiresKey) => {
    expect(getAiProvider(id).id).toBe(row);
    expect(providerRequiresKey(id)).toBe(requiresKey);
  });

  it('every remote preset is https on a host, with no trailing slash', async () => {
    const { aiProviders } = await import('./providers');
    expect(aiProviders).toHaveLength(22);
    for (const row of aiProviders) {
      if (row.id === 'custom') expect(row.baseUrl).toBe('');
      else if (row.id === 'ollama') expect(row.baseUrl).toBe('http://127.0.0.1:11434/v1');
      else expect(row.baseUrl).toMatch(/^https:\/\/[a-z0-9.-]+\.[a-z]+(\/[A-Za-z0-9./-]*[^/])?$/);
    }
  });
});
