// The AI dialog: runs one action on text taken from a document, streams
// the reply and the model's reasoning in, and replaces the text with the
// result, inserts it below or copies it. Loaded on demand the first time it
// is shown. Every text from the model or the provider is shown as text.
import { useEffect, useRef, useState } from 'react';
import { translate, type Locale } from '../base/messages';
import { ModalFrame } from '../base/ui';
import type { AiSelection } from '../editor';
import { writeClipboardText } from '../platform';
import { aiActions, aiInstruction, type AiActionId } from './actions';
import type { AiConfig } from './config';
import { aiErrorMessage } from './errors';
import { generateAiText } from './generate';
import { getAiProvider } from './providers';
import { SourcePreview } from './SourcePreview';
import { StreamingResult } from './StreamingResult';
import { useStreamedText } from './useStreamedText';

export interface AiDialogProps {
  locale: Locale;
  config: AiConfig;
  selection: AiSelection;
  /** True when the document cannot take the result (read-only, or its tab is gone). */
  readOnly: boolean;
  /** Writes the result into the document (below the text when `insertBelow`); false when refused. */
  onApply(text: string, insertBelow: boolean): boolean;
  onClose(): void;
}

/** The status line of a run: what has arrived so far. */
function streamStatusKey(result: string, reasoning: string): string {
  if (result !== '') return 'ai.streaming';
  return reasoning !== '' ? 'ai.thinking' : 'ai.waiting';
}

const numberFormat = new Intl.NumberFormat();

export function AiDialog({ locale, config, selection, readOnly, onApply, onClose }: AiDialogProps) {
  const t = (key: string, params?: Record<string, string | number>) =>
    translate(locale, key, params);
  const [action, setAction] = useState<AiActionId>('polish');
  const [custom, setCustom] = useState('');
  const [running, setRunning] = useState(false);
  const [stopped, setStopped] = useState(false);
  const [error, setError] = useState('');
  const stream = useStreamedText();
  const { result, reasoning } = stream;
  const run = useRef<AbortController | null>(null);
  const open = useRef(true);
  const customField = useRef<HTMLTextAreaElement>(null);

  // Going away for any reason ends the run; late events are then ignored.
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
      run.current?.abort();
      run.current = null;
    };
  }, []);

  useEffect(() => {
    if (action === 'custom') customField.current?.focus();
  }, [action]);

  const instruction = aiInstruction(action, custom);

  const generate = () => {
    if (instruction === '' || run.current) return;
    const controller = new AbortController();
    run.current = controller;
    const live = () => open.current && !controller.signal.aborted;
    setRunning(true);
    setError('');
    setStopped(false);
    stream.clear();
    generateAiText({
      config,
      instruction,
      content: selection.text,
      signal: controller.signal,
      onDelta: (delta) => {
        if (live()) stream.append(delta.text, delta.reasoning);
      },
    })
      .then(
        (text) => {
          if (live()) stream.setResult(text);
        },
        (failure: unknown) => {
          if (!live()) return;
          stream.flush();
          setError(t('ai.error', { message: aiErrorMessage(locale, failure) }));
        },
      )
      .finally(() => {
        if (run.current === controller) run.current = null;
        if (open.current) setRunning(false);
      });
  };

  const stop = () => {
    if (!run.current) return;
    run.current.abort();
    stream.flush();
    setStopped(true);
  };

  const close = () => {
    run.current?.abort();
    onClose();
  };

  const apply = (insertBelow: boolean) => {
    if (result === '' || running) return;
    if (onApply(result, insertBelow)) onClose();
    else setError(t('ai.documentChanged'));
  };

  const copy = () => {
    writeClipboardText(result).catch(() => undefined);
  };

  const provider = getAiProvider(config.provider);
  const hasResult = result !== '';
  const actions = (
    <>
      <button type="button" className="btn-secondary" onClick={close}>
        {t('dialog.cancel')}
      </button>
      {running ? (
        <button type="button" className="btn-secondary" onClick={stop}>
          {t('ai.stop')}
        </button>
      ) : null}
      {hasResult ? (
        <>
          <button type="button" className="btn-secondary" onClick={copy}>
            {t('ai.copy')}
          </button>
          <button
            type="button"
            className="btn-secondary"
            disabled={running || readOnly}
            onClick={() => apply(true)}
          >
            {t('ai.insertBelow')}
          </button>
          <button
            type="button"
            className="btn-primary"
            disabled={running || readOnly}
            onClick={() => apply(false)}
          >
            {t('ai.replace')}
          </button>
        </>
      ) : (
        <button
          type="button"
          className="btn-primary"
          disabled={running || instruction === ''}
          onClick={generate}
        >
          {t(running ? 'ai.generating' : 'ai.generate')}
        </button>
      )}
    </>
  );

  const scopeKey = selection.wholeDocument ? 'ai.wholeDocument' : 'ai.selection';
  return (
    <ModalFrame
      title={t('ai.title')}
      onClose={close}
      className="ai-dialog"
      headerClassName="ai-dialog-header"
      bodyClassName="ai-dialog-body"
      actionsClassName="ai-actions"
      // Window shortcuts keep working while the dialog shows.
      escapeOptions={{ countsAsOpen: false }}
      headerExtra={
        <>
          <p>{`${provider.name} · ${config.model}`}</p>
          <button
            type="button"
            className="settings-close"
            aria-label={t('dialog.close')}
            title={t('dialog.close')}
            onClick={close}
          >
            ×
          </button>
        </>
      }
      actions={actions}
    >
      <div className="ai-scope-note">
        <span>{t(scopeKey)}</span>
        <span>{t('ai.charCount', { n: numberFormat.format(selection.text.length) })}</span>
      </div>
      <label className="ai-field">
        <span>{t('ai.action')}</span>
        <select
          value={action}
          disabled={running}
          onChange={(event) => setAction(event.target.value as AiActionId)}
        >
          {aiActions.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {t(entry.labelKey)}
            </option>
          ))}
        </select>
      </label>
      {action === 'custom' ? (
        <label className="ai-field">
          <span>{t('ai.action.custom')}</span>
          <textarea
            ref={customField}
            rows={3}
            value={custom}
            placeholder={t('ai.customInstruction')}
            disabled={running}
            onChange={(event) => setCustom(event.target.value)}
          />
        </label>
      ) : null}
      {hasResult ? null : <SourcePreview text={selection.text} label={t(scopeKey)} />}
      {reasoning !== '' ? (
        <details className="ai-reasoning" open={running && !hasResult}>
          <summary>{t('ai.reasoning')}</summary>
          <p className="ai-notice">{t('ai.reasoningNotice')}</p>
          <div className="ai-reasoning-text">{reasoning}</div>
        </details>
      ) : null}
      {running ? (
        <div className="ai-stream-status" role="status">
          {t(streamStatusKey(result, reasoning))}
        </div>
      ) : null}
      {stopped ? (
        <div className="ai-notice" role="status">
          {t('ai.stopped')}
        </div>
      ) : null}
      {hasResult ? (
        <label className="ai-field ai-result-field">
          <span>{t('ai.result')}</span>
          {running ? (
            <StreamingResult text={result} label={t('ai.result')} />
          ) : (
            <textarea
              rows={12}
              value={result}
              spellCheck={false}
              onChange={(event) => stream.setResult(event.target.value)}
            />
          )}
        </label>
      ) : null}
      {readOnly && hasResult ? <div className="ai-notice">{t('ai.readOnly')}</div> : null}
      {error !== '' ? (
        <div className="ai-error" role="alert">
          {error}
        </div>
      ) : null}
    </ModalFrame>
  );
}
