// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AiDelta } from '../platform';
import { openDialogNames } from '../base/ui';
import { AiDialog, type AiDialogProps } from './AiDialog';
import { previewTooltip } from './previewTooltip';
import { previewBlocks } from './SourcePreview';
import { extendBoundaries } from './StreamingResult';
import type { AiConfig } from './config';
import type { GenerateAiTextOptions } from './generate';

// A scripted generation: the test sends deltas and ends it; an abort fails
// it with "ai_cancelled" as the real call does.
interface Script {
  options: GenerateAiTextOptions;
  resolve(text: string): void;
  reject(error: unknown): void;
}
const scripts: Script[] = [];
vi.mock('./generate', () => ({
  generateAiText: vi.fn(
    (options: GenerateAiTextOptions) =>
      new Promise<string>((resolve, reject) => {
        scripts.push({ options, resolve, reject });
        options.signal?.addEventListener('abort', () => reject(new Error('ai_cancelled')));
      }),
  ),
}));
const clipboard = vi.hoisted(() => ({ writeClipboardText: vi.fn(async () => undefined) }));
vi.mock('../platform', async (original) => ({
  ...(await original<typeof import('../platform')>()),
  writeClipboardText: clipboard.writeClipboardText,
}));

const config: AiConfig = {
  enabled: true,
  provider: 'deepseek',
  protocol: 'openai',
  baseUrl: 'https://api.deepseek.com',
  model: 'deepseek-chat',
  temperature: 0.4,
  maxTokens: 32768,
};

function show(overrides: Partial<AiDialogProps> = {}) {
  const props: AiDialogProps = {
    locale: 'en',
    config,
    selection: { text: 'Some text', from: 4, to: 13, wholeDocument: false },
    readOnly: false,
    onApply: vi.fn(() => true),
    onClose: vi.fn(),
    ...overrides,
  };
  render(<AiDialog {...props} />);
  return props;
}

const button = (name: string) => screen.getByRole('button', { name });
const queryButton = (name: string) => screen.queryByRole('button', { name });
const lastScript = () => scripts[scripts.length - 1];
const send = (delta: Partial<AiDelta>) =>
  act(() => lastScript().options.onDelta?.({ text: '', reasoning: '', ...delta }));
const status = () => document.querySelector('.ai-stream-status')?.textContent ?? null;
const resultField = () => document.querySelector<HTMLTextAreaElement>('.ai-result-field textarea');
const streamedResult = () => document.querySelector('.ai-stream-result');
/** The result as shown: the streaming view while running, else the text area. */
const shownResult = () => resultField()?.value ?? streamedResult()?.textContent ?? null;

beforeEach(() => {
  scripts.length = 0;
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('AiDialog', () => {
  it('header and scope: provider and model, the kind of text and its grouped length', () => {
    show({
      config: { ...config, model: '' },
      selection: { text: 'x'.repeat(12345), from: 0, to: 12345, wholeDocument: true },
    });
    expect(screen.getByRole('dialog', { name: 'AI Document Processing' })).toBeTruthy();
    // Window shortcuts keep working while it shows.
    expect(openDialogNames()).toEqual([]);
    expect(document.querySelector('.ai-dialog-header p')?.textContent).toBe('DeepSeek · ');
    const note = document.querySelector('.ai-scope-note')?.textContent;
    expect(note).toBe(
      `Process the whole document${new Intl.NumberFormat().format(12345)} characters`,
    );
    // The tooltip stops at 10,000 characters.
    expect(document.querySelector('.ai-source-preview')?.getAttribute('title')).toBe(
      'x'.repeat(10_000) + '…',
    );
    expect(document.querySelector('.ai-source-preview')?.textContent).toBe('x'.repeat(12345));
  });

  it.each([
    ['a short text whole', 'abc', 'abc'],
    ['exactly the limit whole', 'y'.repeat(10_000), 'y'.repeat(10_000)],
    ['a longer one cut with an ellipsis', 'y'.repeat(10_001), 'y'.repeat(10_000) + '…'],
    ['never inside a surrogate pair', 'y'.repeat(9_999) + '😀' + 'y', 'y'.repeat(9_999) + '…'],
  ])('preview tooltip: %s', (_name, text, expected) => {
    expect(previewTooltip(text)).toBe(expected);
  });

  it.each([
    ['empty', '', []],
    ['short, one block', 'a\nb', ['a\nb']],
    [
      'long, cut after the first line feed past the block size',
      'a'.repeat(5000) + '\n' + 'b'.repeat(5000),
      ['a'.repeat(5000) + '\n', 'b'.repeat(5000)],
    ],
    [
      'one endless line, cut at the longest block',
      'c'.repeat(70_000),
      ['c'.repeat(65_536), 'c'.repeat(70_000 - 65_536)],
    ],
    [
      'never between the halves of a pair',
      'c'.repeat(65_535) + '😀' + 'c'.repeat(10),
      ['c'.repeat(65_535) + '😀', 'c'.repeat(10)],
    ],
  ])('preview blocks: %s', (_name, text, expected) => {
    expect(previewBlocks(text)).toEqual(expected);
    expect(previewBlocks(text).join('')).toBe(text);
  });

  it('streamed blocks: finished blocks stay as the text grows, and a new run starts over', () => {
    const line = 'z'.repeat(99) + '\n';
    const boundaries: number[] = [];
    let text = '';
    const seen: number[][] = [];
    for (let step = 0; step < 300; step++) {
      text += line;
      seen.push([...extendBoundaries(text, boundaries)]);
    }
    const final = seen.at(-1)!;
    for (const earlier of seen) expect(final.slice(0, earlier.length)).toEqual(earlier);
    expect(
      final.every((end, index) => text[end - 1] === '\n' && end > (final[index - 1] ?? 0) + 4096),
    ).toBe(true);
    expect(final.at(-1)! > text.length - 4200).toBe(true);
    expect(extendBoundaries('short', boundaries)).toEqual([]);
    const endless = 'q'.repeat(140_000);
    expect(extendBoundaries(endless, [])).toEqual([65_536, 131_072]);
  });

  it('waits, thinks, streams, then shows the whole reply, editable and applicable', async () => {
    const props = show();
    fireEvent.click(button('Generate'));
    expect(lastScript().options.instruction).toMatch(/^Polish the writing/);
    expect(lastScript().options.content).toBe('Some text');
    expect(status()).toBe('Connecting, waiting for the model…');
    expect(button('Processing…').hasAttribute('disabled')).toBe(true);
    expect(queryButton('Stop generating')).toBeTruthy();

    send({ reasoning: 'Let me think' });
    await waitFor(() => expect(status()).toBe('The model is thinking…'));
    const reasoning = document.querySelector<HTMLDetailsElement>('.ai-reasoning');
    expect(reasoning?.open).toBe(true);
    expect(reasoning?.textContent).toContain('Let me think');

    send({ text: 'Par' });
    send({ text: 'tial' });
    await waitFor(() => expect(shownResult()).toBe('Partial'));
    expect(status()).toBe('Writing the response…');
    expect(streamedResult()?.getAttribute('aria-readonly')).toBe('true');
    expect(resultField()).toBeNull();
    expect(document.querySelector('.ai-source-preview')).toBeNull();
    expect(document.querySelector<HTMLDetailsElement>('.ai-reasoning')?.open).toBe(false);
    expect(button('Replace Original').hasAttribute('disabled')).toBe(true);
    expect(button('Insert Below').hasAttribute('disabled')).toBe(true);

    await act(async () => lastScript().resolve('The whole reply'));
    expect(resultField()?.value).toBe('The whole reply');
    expect(resultField()?.readOnly).toBe(false);
    expect(status()).toBeNull();
    expect(queryButton('Stop generating')).toBeNull();
    expect(queryButton('Generate')).toBeNull();

    fireEvent.change(resultField()!, { target: { value: 'Edited reply' } });
    fireEvent.click(button('Copy Result'));
    expect(clipboard.writeClipboardText).toHaveBeenCalledWith('Edited reply');
    fireEvent.click(button('Insert Below'));
    expect(props.onApply).toHaveBeenCalledWith('Edited reply', true);
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('a refused apply says the document changed and stays open', async () => {
    const props = show({ onApply: vi.fn(() => false) });
    fireEvent.click(button('Generate'));
    await act(async () => lastScript().resolve('Reply'));
    fireEvent.click(button('Replace Original'));
    expect(props.onApply).toHaveBeenCalledWith('Reply', false);
    expect(props.onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('alert').textContent).toBe(
      'The document changed while the request was running, so the original text cannot be replaced safely.',
    );
  });

  it('read-only: generates, shows the notice and offers only Copy', async () => {
    show({ readOnly: true });
    fireEvent.click(button('Generate'));
    await act(async () => lastScript().resolve('Reply'));
    expect(
      screen.getByText('This document is read-only. You can still copy the result.'),
    ).toBeTruthy();
    expect(button('Replace Original').hasAttribute('disabled')).toBe(true);
    expect(button('Insert Below').hasAttribute('disabled')).toBe(true);
    expect(button('Copy Result').hasAttribute('disabled')).toBe(false);
  });

  it('custom: blank instruction keeps Generate disabled; the instruction is sent trimmed', () => {
    show();
    fireEvent.change(screen.getByRole('combobox', { name: 'Action' }), {
      target: { value: 'custom' },
    });
    const field = screen.getByPlaceholderText('Tell the model how to transform this content');
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: '   ' } });
    expect(button('Generate').hasAttribute('disabled')).toBe(true);
    fireEvent.change(field, { target: { value: '  Make it rhyme \n' } });
    fireEvent.click(button('Generate'));
    expect(lastScript().options.instruction).toBe('Make it rhyme');
    fireEvent.click(button('Processing…'));
    expect(scripts).toHaveLength(1);
  });

  it.each([
    [
      'incomplete reply: the mapped message, partial text still applicable',
      'ai_response_incomplete',
      'Half',
      'AI request failed: The response was interrupted or reached a model limit. Received text is preserved; check it for completeness.',
    ],
    [
      'unmapped error as it stands, Generate back',
      'ai_http_500: boom',
      '',
      'AI request failed: ai_http_500: boom',
    ],
  ])('failure: %s', async (_name, error, partial, message) => {
    show();
    fireEvent.click(button('Generate'));
    if (partial) send({ text: partial });
    await act(async () => lastScript().reject(error));
    expect(screen.getByRole('alert').textContent).toBe(message);
    if (partial) {
      expect(resultField()?.value).toBe(partial);
      expect(button('Replace Original').hasAttribute('disabled')).toBe(false);
    } else {
      expect(button('Generate').hasAttribute('disabled')).toBe(false);
    }
  });

  it('stop keeps the text received, shows the notice and no error; a late completion is ignored', async () => {
    show();
    fireEvent.click(button('Generate'));
    send({ text: 'Kept' });
    const script = lastScript();
    await act(async () => fireEvent.click(button('Stop generating')));
    await act(async () => script.resolve('Overwritten'));
    send({ text: ' late' });
    expect(shownResult()).toBe('Kept');
    expect(
      screen.getByText('Stopped. Received text is preserved and may be incomplete.'),
    ).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(script.options.signal?.aborted).toBe(true);
  });

  it('stop before any text brings Generate back with the notice', async () => {
    show();
    fireEvent.click(button('Generate'));
    await act(async () => fireEvent.click(button('Stop generating')));
    expect(button('Generate').hasAttribute('disabled')).toBe(false);
    expect(
      screen.getByText('Stopped. Received text is preserved and may be incomplete.'),
    ).toBeTruthy();
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['Cancel', () => fireEvent.click(button('Cancel'))],
    ['the close button', () => fireEvent.click(button('Close'))],
    [
      'a press on the backdrop',
      () => fireEvent.mouseDown(document.querySelector('.modal-backdrop')!),
    ],
  ])('%s while running aborts the run and closes', (_name, closeIt) => {
    const props = show();
    fireEvent.click(button('Generate'));
    closeIt();
    expect(lastScript().options.signal?.aborted).toBe(true);
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('unmounting aborts the run', () => {
    show();
    fireEvent.click(button('Generate'));
    cleanup();
    expect(lastScript().options.signal?.aborted).toBe(true);
  });

  it('shows reply, reasoning and errors as text, never as markup', async () => {
    show({ selection: { text: '<b>source</b>', from: 0, to: 13, wholeDocument: false } });
    expect(document.querySelector('.ai-source-preview b')).toBeNull();
    fireEvent.click(button('Generate'));
    send({ reasoning: '<img src="x" class="from-reasoning">' });
    send({ text: '<img src="x" class="from-text">' });
    await act(async () => lastScript().reject('ai_http_418: <img src="x" class="from-error">'));
    await waitFor(() => expect(shownResult()).toBe('<img src="x" class="from-text">'));
    expect(document.querySelector('img')).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('<img src="x" class="from-error">');
  });
});
