// The AI assistant as the App holds it: the one current configuration (read
// once from the settings store, replaced and saved by the settings page)
// and the request of the open AI dialog (the tab whose editor raised it and
// the text it took).
import { useCallback, useState } from 'react';
import { loadAiConfig, saveAiConfig, type AiConfig } from '../ai';
import type { AiSelection } from '../editor';

export interface AiRequest {
  tabId: string;
  selection: AiSelection;
}

export interface AiAssistant {
  aiConfig: AiConfig;
  /** Makes `config` the current configuration and saves it. */
  onAiConfig(config: AiConfig): void;
  aiRequest: AiRequest | null;
  /** Opens the dialog for the text a tab's editor took. */
  onAiRequest(tabId: string, selection: AiSelection): void;
  closeAiDialog(): void;
}

export function useAiAssistant(): AiAssistant {
  const [aiConfig, setAiConfig] = useState<AiConfig>(loadAiConfig);
  const [aiRequest, setAiRequest] = useState<AiRequest | null>(null);
  const onAiConfig = useCallback((config: AiConfig) => {
    setAiConfig(config);
    saveAiConfig(config);
  }, []);
  const onAiRequest = useCallback(
    (tabId: string, selection: AiSelection) => setAiRequest({ tabId, selection }),
    [],
  );
  const closeAiDialog = useCallback(() => setAiRequest(null), []);
  return { aiConfig, onAiConfig, aiRequest, onAiRequest, closeAiDialog };
}
