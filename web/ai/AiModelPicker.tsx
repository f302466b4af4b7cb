// The model select of the AI page: lists the models the endpoint reports,
// 600 ms after its inputs last changed, and lets the user choose one. Only
// a committed endpoint is asked: with no typed key the back end sends the
// stored key, and it must not go to a half-typed host.
import { useEffect, useRef, useState } from 'react';
import { translate, type Locale } from '../base/messages';
import { SettingsTextButton } from '../base/ui';
import { listAiModels } from './commands';
import type { AiConfig } from './config';
import { aiErrorMessage } from './errors';

/** How long the inputs must stay still before a listing is asked for. */
export const modelListingDelayMs = 600;

export interface AiModelPickerProps {
  locale: Locale;
  config: AiConfig;
  /** The endpoint as last committed (blur, Enter, provider change, Refresh, page shown). */
  endpoint: string;
  keyInput: string;
  keyRevision: number;
  onConfig(config: AiConfig): void;
  /** Commits the endpoint field's text and lists again. */
  onRefresh(): void;
  refreshCount: number;
}

export function AiModelPicker({
  locale,
  config,
  endpoint,
  keyInput,
  keyRevision,
  onConfig,
  onRefresh,
  refreshCount,
}: AiModelPickerProps) {
  const t = (key: string) => translate(locale, key);
  const [models, setModels] = useState<string[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const latest = useRef({ config, onConfig });
  latest.current = { config, onConfig };

  useEffect(() => {
    setModels([]);
    setError('');
    if (endpoint.trim() === '') {
      setLoading(false);
      return;
    }
    setLoading(true);
    let current = true;
    const timer = setTimeout(() => {
      const request = { ...latest.current.config, baseUrl: endpoint };
      listAiModels(request, keyInput).then(
        (list) => {
          if (!current) return;
          setModels(list);
          setLoading(false);
          const now = latest.current.config;
          if (now.model !== '' && !list.includes(now.model)) {
            latest.current.onConfig({ ...now, model: '' });
          }
        },
        (failure: unknown) => {
          if (!current) return;
          setError(aiErrorMessage(locale, failure));
          setLoading(false);
        },
      );
    }, modelListingDelayMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [config.provider, config.protocol, endpoint, keyInput, keyRevision, refreshCount, locale]);

  const listed = models.includes(config.model);
  return (
    <div className="ai-model-picker">
      <select
        className="settings-select"
        aria-label={t('settings.aiModel')}
        value={listed ? config.model : ''}
        disabled={loading || models.length === 0}
        onChange={(event) => onConfig({ ...config, model: event.target.value })}
      >
        <option value="" disabled>
          {t(loading ? 'ai.modelsLoading' : 'ai.modelsChoose')}
        </option>
        {models.map((model) => (
          <option key={model} value={model}>
            {model}
          </option>
        ))}
      </select>
      <SettingsTextButton onClick={onRefresh} disabled={loading || config.baseUrl.trim() === ''}>
        {t('ai.modelsRefresh')}
      </SettingsTextButton>
      {error !== '' ? (
        <div className="ai-error" role="alert">
          {error}
        </div>
      ) : null}
    </div>
  );
}
