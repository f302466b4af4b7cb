// The page's AI configuration as it lives in the settings store: the eight
// preference keys, reading them with their fall-backs (and the one-time
// raise of an old output limit), and writing them back.
import { getSetting, setSetting } from '../base/settings';
import { getAiProvider, type AiProtocol } from './providers';

export interface AiConfig {
  /** The assistant is switched on (the editor's context menu offers it). */
  enabled: boolean;
  /** Provider id as stored; not checked against the table. */
  provider: string;
  protocol: AiProtocol;
  /** Endpoint as the user left it (not trimmed). */
  baseUrl: string;
  /** Model id; may be empty. */
  model: string;
  /** Sampling temperature, 0 to 2. */
  temperature: number;
  /** Upper bound of output tokens, a whole number from 256 to 32768. */
  maxTokens: number;
}

export const aiPrefKeys = {
  enabled: 'parvex.aiEnabled',
  provider: 'parvex.aiProvider',
  protocol: 'parvex.aiProtocol',
  baseUrl: 'parvex.aiBaseUrl',
  model: 'parvex.aiModel',
  temperature: 'parvex.aiTemperature',
  maxTokens: 'parvex.aiMaxTokens',
  outputLimitVersion: 'parvex.aiOutputLimitVersion',
} as const;

export const defaultAiTemperature = 0.4;
export const defaultAiMaxTokens = 32768;
export const aiTemperatureRange = { min: 0, max: 2, step: 0.1 } as const;
export const aiMaxTokensRange = { min: 256, max: 32768, step: 256 } as const;

/** The output limit older versions stored by default, raised once on load. */
const legacyMaxTokens = 4096;
const outputLimitVersion = '2';

// A plain decimal number: no hexadecimal, no "Infinity", no blanks (the
// bare conversion would read "" and "  " as 0 and "0x10" as 16).
const decimalPattern = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;

/** The number a stored text stands for, or null when it is no decimal number. */
export function parseStoredNumber(text: string | null): number | null {
  if (text === null || !decimalPattern.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}

function readTemperature(text: string | null): number {
  const value = parseStoredNumber(text);
  return value !== null && value >= aiTemperatureRange.min && value <= aiTemperatureRange.max
    ? value
    : defaultAiTemperature;
}

// Whole numbers only: the back end refuses a fraction, which would fail
// every generation.
function readMaxTokens(value: number | null): number {
  return value !== null &&
    Number.isInteger(value) &&
    value >= aiMaxTokensRange.min &&
    value <= aiMaxTokensRange.max
    ? value
    : defaultAiMaxTokens;
}

function readProtocol(stored: string | null, rowProtocol: AiProtocol): AiProtocol {
  return stored === 'anthropic' || stored === 'gemini' ? stored : rowProtocol;
}

/**
 * The configuration read from the settings store; never fails (each
 * unusable value falls back). A stored output limit of exactly 4096
 * without the version marker is an old default: it becomes 32768 and both
 * the limit and the marker are written, once.
 */
export function loadAiConfig(): AiConfig {
  const provider = getSetting(aiPrefKeys.provider) ?? 'deepseek';
  const row = getAiProvider(provider);
  const storedProtocol = getSetting(aiPrefKeys.protocol);
  const temperature = readTemperature(getSetting(aiPrefKeys.temperature));
  let maxTokens = parseStoredNumber(getSetting(aiPrefKeys.maxTokens));
  if (maxTokens === legacyMaxTokens && getSetting(aiPrefKeys.outputLimitVersion) !== '2') {
    maxTokens = defaultAiMaxTokens;
    setSetting(aiPrefKeys.maxTokens, String(defaultAiMaxTokens));
    setSetting(aiPrefKeys.outputLimitVersion, outputLimitVersion);
  }
  return {
    enabled: getSetting(aiPrefKeys.enabled) === 'on',
    provider,
    protocol: readProtocol(storedProtocol, row.protocol),
    baseUrl: getSetting(aiPrefKeys.baseUrl) ?? row.baseUrl,
    model: getSetting(aiPrefKeys.model) ?? row.models[0] ?? '',
    temperature,
    maxTokens: readMaxTokens(maxTokens),
  };
}

/**
 * Writes the eight keys, the version marker first (so a 4096 the user
 * chooses later is kept), texts as they are and numbers in their shortest
 * decimal form. Nothing is validated or trimmed.
 */
export function saveAiConfig(config: AiConfig): void {
  setSetting(aiPrefKeys.outputLimitVersion, outputLimitVersion);
  setSetting(aiPrefKeys.enabled, config.enabled ? 'on' : 'off');
  setSetting(aiPrefKeys.provider, config.provider);
  setSetting(aiPrefKeys.protocol, config.protocol);
  setSetting(aiPrefKeys.baseUrl, config.baseUrl);
  setSetting(aiPrefKeys.model, config.model);
  setSetting(aiPrefKeys.temperature, String(config.temperature));
  setSetting(aiPrefKeys.maxTokens, String(config.maxTokens));
}
