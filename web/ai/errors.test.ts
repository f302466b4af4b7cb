import { describe, expect, it } from 'vitest';
import { CommandError } from '../platform';
import { aiErrorMessage } from './errors';

describe('aiErrorMessage', () => {
  it.each([
    [
      'ai_models_unsupported',
      'This endpoint does not support listing models. Check the address or provider support.',
    ],
    [
      'ai_models_empty',
      'The provider returned no available text models. Check your account permissions.',
    ],
    ['ai_key_missing', 'Save an API key for this provider in Settings first'],
    [
      'ai_keyring_locked',
      'The keyring is locked. Unlock it (for example in your keyring manager) and try again.',
    ],
    ['ai_http_401', 'The API key is invalid or lacks permission'],
    ['ai_http_403: Forbidden by policy', 'The API key is invalid or lacks permission'],
    ['ai_http_429', 'The provider rate limit or account quota was reached. Try again later.'],
    ['ai_request_timeout', 'The request timed out. Check the network or provider status.'],
    ['ai_network_error', 'Could not reach the provider. Check the endpoint and network.'],
    ['ai_endpoint_invalid', 'The endpoint is invalid. Only HTTP and HTTPS are supported.'],
    ['ai_model_invalid', 'The model name is invalid'],
    ['ai_response_empty', 'The provider returned an empty or unrecognized response'],
    ['ai_response_invalid', 'The provider returned an empty or unrecognized response'],
    [
      'ai_response_incomplete',
      'The response was interrupted or reached a model limit. Received text is preserved; check it for completeness.',
    ],
    [
      'request failed (ai_network_error) after retry',
      'Could not reach the provider. Check the endpoint and network.',
    ],
    ['ai_http_500: upstream broke', 'ai_http_500: upstream broke'],
    ['ai_content_empty', 'ai_content_empty'],
    ['ai_cancelled', 'ai_cancelled'],
  ])('%s', (text, expected) => {
    expect(aiErrorMessage('en', text)).toBe(expected);
  });

  it.each([
    [
      'a CommandError gives its raw error string',
      new CommandError('list_ai_models', 'ai_http_429'),
    ],
    ['an Error gives its message', new Error('ai_http_429')],
    ['a string as it is', 'ai_http_429'],
  ])('%s', (_name, error) => {
    expect(aiErrorMessage('zh', error)).toBe('请求过于频繁或账户额度不足，请稍后重试');
  });

  it('the first matching rule wins', () => {
    expect(aiErrorMessage('en', 'ai_key_missing then ai_http_401')).toBe(
      'Save an API key for this provider in Settings first',
    );
  });
});
