// The AI writing assistant: the provider table, the configuration kept in
// the settings store, the AI commands, one streamed generation, the
// mapping of AI errors to messages, the dialog's actions, and the AI page
// of the settings dialog. The dialog itself (./AiDialog) is loaded on
// demand by the App and is not exported here, so that importing this
// module does not pull it into the page's first chunk.
export {
  aiProviders,
  getAiProvider,
  providerRequiresKey,
  type AiProvider,
  type AiProtocol,
} from './providers';
export {
  aiPrefKeys,
  aiMaxTokensRange,
  aiTemperatureRange,
  defaultAiMaxTokens,
  defaultAiTemperature,
  loadAiConfig,
  parseStoredNumber,
  saveAiConfig,
  type AiConfig,
} from './config';
export { setAiApiKey, hasAiApiKey, listAiModels, modelsRequest, generateRequest } from './commands';
export { generateAiText, aiGenerationTimeoutMs, type GenerateAiTextOptions } from './generate';
export { aiErrorMessage, aiErrorRules, aiErrorText } from './errors';
export { aiActions, aiInstruction, type AiAction, type AiActionId } from './actions';
export type { AiDialogProps } from './AiDialog';
export {
  AiSettingsPage,
  aiSettingsPage,
  withProvider,
  type AiSettingsPageProps,
} from './AiSettingsPage';
export { AiModelPicker, modelListingDelayMs, type AiModelPickerProps } from './AiModelPicker';
export { useAiSettingsState, type AiSettingsState } from './useAiSettingsState';
