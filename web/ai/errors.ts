// Turns the failure of an AI command into a message in the interface
// language: the first rule whose code the error text contains gives its
// message; an error no rule knows is shown as its text.
import { translate, type Locale } from '../base/messages';
import { CommandError } from '../platform';

/** In order: the codes each rule looks for (by "contains") and its message key. */
export const aiErrorRules: ReadonlyArray<{ codes: readonly string[]; key: string }> = [
  { codes: ['ai_models_unsupported'], key: 'ai.modelsUnsupported' },
  { codes: ['ai_models_empty'], key: 'ai.modelsEmpty' },
  { codes: ['ai_key_missing'], key: 'ai.error.keyMissing' },
  { codes: ['ai_keyring_locked'], key: 'ai.error.keyringLocked' },
  { codes: ['ai_http_401', 'ai_http_403'], key: 'ai.error.auth' },
  { codes: ['ai_http_429'], key: 'ai.error.rateLimit' },
  { codes: ['ai_request_timeout'], key: 'ai.error.timeout' },
  { codes: ['ai_network_error'], key: 'ai.error.network' },
  { codes: ['ai_endpoint_invalid'], key: 'ai.error.endpoint' },
  { codes: ['ai_model_invalid'], key: 'ai.error.model' },
  { codes: ['ai_response_empty', 'ai_response_invalid'], key: 'ai.error.response' },
  { codes: ['ai_response_incomplete'], key: 'ai.incomplete' },
];

/** The text of a failure: the back end's raw error string, an error's message, or the value as text. */
export function aiErrorText(error: unknown): string {
  if (error instanceof CommandError) return error.error;
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The localized message for a failure of any AI command. */
export function aiErrorMessage(locale: Locale, error: unknown): string {
  const text = aiErrorText(error);
  const rule = aiErrorRules.find(({ codes }) => codes.some((code) => text.includes(code)));
  return rule ? translate(locale, rule.key) : text;
}
