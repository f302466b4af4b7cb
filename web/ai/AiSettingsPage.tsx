// The AI page of the settings dialog: the switch, provider, endpoint,
// model, API key, temperature and output limit, and the connection test.
// Every change goes to the App at once as a whole new configuration; the
// key goes only to the back end's credential store. The App registers the
// page with the dialog (`aiSettingsPage`).
import { useEffect, useRef, useState } from 'react';
import { translate, type Locale } from '../base/messages';
import {
  SettingsItem,
  SettingsNumber,
  SettingsTextButton,
  SettingsToggle,
  type SettingsPageProps,
  type SettingsPageRegistration,
} from '../base/ui';
import { AiModelPicker } from './AiModelPicker';
import { aiMaxTokensRange, aiTemperatureRange, type AiConfig } from './config';
import { aiProviders, getAiProvider, providerRequiresKey, type AiProtocol } from './providers';
import { useAiSettingsState, type AiSettingsState } from './useAiSettingsState';

const protocolChoices: ReadonlyArray<{ value: AiProtocol; label: string }> = [
  { value: 'openai', label: 'OpenAI Compatible' },
  { value: 'anthropic', label: 'Anthropic Messages' },
  { value: 'gemini', label: 'Google Gemini' },
];

export interface AiSettingsPageProps {
  locale: Locale;
  config: AiConfig;
  onConfig(config: AiConfig): void;
  state: AiSettingsState;
}

/** The configuration after choosing a provider: its preset endpoint and protocol, no model. */
export function withProvider(config: AiConfig, id: string): AiConfig {
  const row = getAiProvider(id);
  return { ...config, provider: row.id, protocol: row.protocol, baseUrl: row.baseUrl, model: '' };
}

export function AiSettingsPage({ locale, config, onConfig, state }: AiSettingsPageProps) {
  const t = (key: string) => translate(locale, key);
  // The endpoint the model list asks: the field's text once committed.
  const [endpoint, setEndpoint] = useState(config.baseUrl);
  const [refreshCount, setRefreshCount] = useState(0);
  const keyField = useRef<HTMLInputElement>(null);
  const commitEndpoint = () => setEndpoint(config.baseUrl);

  // A new provider brings its own endpoint: commit it at once.
  const shownProvider = useRef(config.provider);
  useEffect(() => {
    if (shownProvider.current === config.provider) return;
    shownProvider.current = config.provider;
    setEndpoint(config.baseUrl);
  }, [config.provider, config.baseUrl]);

  // The key field is uncontrolled, so the key never becomes an attribute;
  // it is emptied (or shows a key typed before the page was left) here.
  useEffect(() => {
    if (keyField.current && keyField.current.value !== state.keyInput) {
      keyField.current.value = state.keyInput;
    }
  }, [state.keyInput]);

  const change = (partial: Partial<AiConfig>) => onConfig({ ...config, ...partial });
  const requiresKey = providerRequiresKey(config.provider);
  const testDisabled = state.busy || config.baseUrl.trim() === '' || config.model.trim() === '';

  return (
    <>
      <p className="settings-page-desc">{t('settings.aiPrivacy')}</p>
      <SettingsItem label={t('settings.aiEnable')} description={t('settings.aiEnableDesc')}>
        <SettingsToggle
          label={t('settings.aiEnable')}
          checked={config.enabled}
          onChange={(enabled) => change({ enabled })}
        />
      </SettingsItem>
      <SettingsItem label={t('settings.aiProvider')}>
        <select
          className="settings-select"
          aria-label={t('settings.aiProvider')}
          value={config.provider}
          disabled={state.busy}
          onChange={(event) => onConfig(withProvider(config, event.target.value))}
        >
          {aiProviders.map((row) => (
            <option key={row.id} value={row.id}>
              {row.name}
            </option>
          ))}
        </select>
      </SettingsItem>
      {config.provider === 'custom' ? (
        <SettingsItem label={t('settings.aiProtocol')}>
          <select
            className="settings-select"
            aria-label={t('settings.aiProtocol')}
            value={config.protocol}
            onChange={(event) => change({ protocol: event.target.value as AiProtocol })}
          >
            {protocolChoices.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </SettingsItem>
      ) : null}
      <SettingsItem label={t('settings.aiEndpoint')} description={t('settings.aiEndpointDesc')}>
        <input
          type="url"
          className="settings-text settings-ai-wide"
          aria-label={t('settings.aiEndpoint')}
          value={config.baseUrl}
          spellCheck={false}
          onChange={(event) => change({ baseUrl: event.target.value })}
          onBlur={commitEndpoint}
          onKeyDown={(event) => {
            if (event.key === 'Enter') commitEndpoint();
          }}
        />
      </SettingsItem>
      <SettingsItem label={t('settings.aiModel')} description={t('settings.aiModelDesc')}>
        <AiModelPicker
          locale={locale}
          config={config}
          endpoint={endpoint}
          keyInput={state.keyInput}
          keyRevision={state.keyRevision}
          onConfig={onConfig}
          refreshCount={refreshCount}
          onRefresh={() => {
            commitEndpoint();
            setRefreshCount((count) => count + 1);
          }}
        />
      </SettingsItem>
      {requiresKey ? (
        <SettingsItem
          label={t('settings.aiApiKey')}
          description={t(state.keyStored ? 'settings.aiKeyStored' : 'settings.aiKeyNotStored')}
        >
          <div className="settings-inline-actions">
            <input
              ref={keyField}
              type="password"
              className="settings-text"
              aria-label={t('settings.aiApiKey')}
              autoComplete="new-password"
              spellCheck={false}
              placeholder={state.keyStored ? '••••••••' : 'API Key'}
              onChange={(event) => state.setKeyInput(event.target.value)}
            />
            <SettingsTextButton
              disabled={state.busy || state.keyInput.trim() === ''}
              onClick={() => state.saveKey(config)}
            >
              {t('settings.aiSaveKey')}
            </SettingsTextButton>
          </div>
        </SettingsItem>
      ) : null}
      <SettingsItem label={t('settings.aiTemperature')}>
        <SettingsNumber
          label={t('settings.aiTemperature')}
          value={config.temperature}
          min={aiTemperatureRange.min}
          max={aiTemperatureRange.max}
          step={aiTemperatureRange.step}
          emptyReadsAsZero
          onChange={(temperature) => change({ temperature })}
        />
      </SettingsItem>
      <SettingsItem label={t('settings.aiMaxTokens')}>
        <SettingsNumber
          label={t('settings.aiMaxTokens')}
          value={config.maxTokens}
          min={aiMaxTokensRange.min}
          max={aiMaxTokensRange.max}
          step={aiMaxTokensRange.step}
          integer
          emptyReadsAsZero
          onChange={(maxTokens) => change({ maxTokens })}
        />
      </SettingsItem>
      <div className="settings-ai-test">
        <button
          type="button"
          className="btn-secondary"
          disabled={testDisabled}
          onClick={() => state.testConnection(config)}
        >
          {t('settings.aiTest')}
        </button>
        {state.status !== '' ? <span role="status">{state.status}</span> : null}
      </div>
    </>
  );
}

/** The page with its state, which lives while the settings dialog is open. */
function useAiSettingsPage({ locale, value, onValue }: SettingsPageProps<AiConfig>) {
  const state = useAiSettingsState(value, locale);
  return <AiSettingsPage locale={locale} config={value} onConfig={onValue} state={state} />;
}

/** The AI page as the settings dialog takes it. */
export const aiSettingsPage: SettingsPageRegistration<AiConfig> = { usePage: useAiSettingsPage };
