// The AI page's state that outlives the page while the settings dialog is
// open: the API key as typed (held in memory only, never rendered), whether
// a key is stored for the provider, the status beside the test button, the
// busy flag of a key save or connection test, and the key revision that
// makes the model list load again after a save.
import { useCallback, useEffect, useRef, useState } from 'react';
import { translate, type Locale } from '../base/messages';
import { hasAiApiKey, setAiApiKey } from './commands';
import type { AiConfig } from './config';
import { aiErrorMessage, aiErrorText } from './errors';
import { generateAiText } from './generate';

export interface AiSettingsState {
  /** The key as typed; never stored by the page, never put in the DOM. */
  keyInput: string;
  setKeyInput(text: string): void;
  keyStored: boolean;
  status: string;
  busy: boolean;
  keyRevision: number;
  /** Stores the typed key for the configuration's provider. */
  saveKey(config: AiConfig): void;
  /** Stores a typed key first, then asks the provider for a short reply. */
  testConnection(config: AiConfig): void;
}

const testInstruction = 'Reply with OK only.';
const testContent = 'Connection test';

/**
 * The page state for `config` (null while there is none). The key check
 * runs when the dialog opens and whenever the provider changes; an answer
 * for a provider no longer shown, or after the dialog closed, is dropped.
 */
export function useAiSettingsState(config: AiConfig | null, locale: Locale): AiSettingsState {
  const [keyInput, setKeyInput] = useState('');
  const [keyStored, setKeyStored] = useState(false);
  const [status, setStatus] = useState('');
  const [busy, setBusy] = useState(false);
  const [keyRevision, setKeyRevision] = useState(0);
  const mounted = useRef(true);
  const busyRef = useRef(false);
  const latestLocale = useRef(locale);
  latestLocale.current = locale;
  const provider = config?.provider ?? null;

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    setStatus('');
    setKeyInput('');
    if (provider === null) return;
    let current = true;
    hasAiApiKey(provider).then(
      (stored) => {
        if (current) setKeyStored(stored);
      },
      (error: unknown) => {
        if (!current) return;
        setKeyStored(false);
        // A locked keyring is worth a word: the person can unlock it.
        if (aiErrorText(error).includes('ai_keyring_locked')) {
          setStatus(aiErrorMessage(latestLocale.current, error));
        }
      },
    );
    return () => {
      current = false;
    };
  }, [provider]);

  const message = (key: string) => translate(latestLocale.current, key);
  const failure = (error: unknown) => aiErrorMessage(latestLocale.current, error);

  const begin = (): boolean => {
    if (busyRef.current) return false;
    busyRef.current = true;
    setBusy(true);
    return true;
  };
  const end = () => {
    busyRef.current = false;
    if (mounted.current) setBusy(false);
  };
  const keySaved = () => {
    if (!mounted.current) return;
    setKeyInput('');
    setKeyStored(true);
    setKeyRevision((revision) => revision + 1);
  };

  const saveKey = useCallback(
    (current: AiConfig) => {
      if (keyInput.trim() === '' || !begin()) return;
      setStatus('');
      setAiApiKey(current.provider, keyInput)
        .then(
          () => {
            keySaved();
            if (mounted.current) setStatus(message('settings.aiKeySaved'));
          },
          (error: unknown) => {
            if (mounted.current) setStatus(failure(error));
          },
        )
        .finally(end);
    },
    [keyInput],
  );

  const testConnection = useCallback(
    (current: AiConfig) => {
      if (!begin()) return;
      setStatus(message('settings.aiTesting'));
      const typed = keyInput;
      const storeKey =
        typed.trim() === ''
          ? Promise.resolve()
          : setAiApiKey(current.provider, typed).then(keySaved);
      storeKey
        .then(() =>
          generateAiText({ config: current, instruction: testInstruction, content: testContent }),
        )
        .then(
          () => {
            if (mounted.current) setStatus(message('settings.aiTestSuccess'));
          },
          (error: unknown) => {
            if (mounted.current) setStatus(failure(error));
          },
        )
        .finally(end);
    },
    [keyInput],
  );

  return {
    keyInput,
    setKeyInput,
    keyStored,
    status,
    busy,
    keyRevision,
    saveKey,
    testConnection,
  };
}
