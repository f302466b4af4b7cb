// The AI commands of the back end as the page calls them: the key store,
// the model listing and the request records built from a configuration.
// Each failure reaches the caller as the back end's error string, carried
// by the `CommandError` of web/platform.
import {
  hasAiApiKey as hasAiApiKeyCommand,
  listAiModels as listAiModelsCommand,
  setAiApiKey as setAiApiKeyCommand,
  type AiGenerateRequest,
  type AiModelsRequest,
} from '../platform';
import type { AiConfig } from './config';
import { providerRequiresKey } from './providers';

/** Stores a key for the provider, exactly as typed (the back end trims it). */
export function setAiApiKey(provider: string, apiKey: string): Promise<void> {
  return setAiApiKeyCommand(provider, apiKey);
}

/** Whether the credential store holds a key for the provider. */
export function hasAiApiKey(provider: string): Promise<boolean> {
  return hasAiApiKeyCommand(provider);
}

/**
 * The listing request for a configuration: members in the back end's
 * order; `apiKey` null for an empty key, so the back end uses the stored one.
 */
export function modelsRequest(config: AiConfig, apiKey: string): AiModelsRequest {
  return {
    provider: config.provider,
    protocol: config.protocol,
    baseUrl: config.baseUrl,
    requiresKey: providerRequiresKey(config.provider),
    apiKey: apiKey === '' ? null : apiKey,
  };
}

/** The generation request for a configuration, an instruction and the content. */
export function generateRequest(
  config: AiConfig,
  instruction: string,
  content: string,
): AiGenerateRequest {
  return {
    provider: config.provider,
    protocol: config.protocol,
    baseUrl: config.baseUrl,
    model: config.model,
    instruction,
    content,
    temperature: config.temperature,
    maxTokens: config.maxTokens,
    requiresKey: providerRequiresKey(config.provider),
  };
}

/** The model ids the configuration's endpoint lists, with the typed key or the stored one. */
export function listAiModels(config: AiConfig, apiKey: string): Promise<string[]> {
  return listAiModelsCommand(modelsRequest(config, apiKey));
}
