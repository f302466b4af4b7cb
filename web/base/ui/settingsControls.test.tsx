// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SettingsNumber } from './settingsControls';

afterEach(cleanup);

/** A font-size field (12–28) whose owner keeps what it reports, as the App does. */
function renderFontSize(initial = 16) {
  const reported = vi.fn();
  function Owner() {
    const [value, setValue] = useState(initial);
    return (
      <SettingsNumber
        label="Font Size"
        value={value}
        min={12}
        max={28}
        step={1}
        onChange={(next) => {
          reported(next);
          setValue(next);
        }}
      />
    );
  }
  const view = render(<Owner />);
  const field = screen.getByLabelText<HTMLInputElement>('Font Size');
  field.focus();
  const type = (text: string) => fireEvent.change(field, { target: { value: text } });
  return { view, field, reported, type };
}

describe('SettingsNumber', () => {
  it('keeps "2" while "20" is typed and reports 20 once', () => {
    const { field, reported, type } = renderFontSize();
    type('2');
    expect(field.value).toBe('2');
    type('20');
    expect(reported.mock.calls).toEqual([[20]]);
    fireEvent.blur(field);
    expect(field.value).toBe('20');
  });

  it.each([
    ['an out-of-range number, on blur', '9', (field: HTMLInputElement) => fireEvent.blur(field)],
    [
      'an out-of-range number, on Enter',
      '99',
      (field: HTMLInputElement) => fireEvent.keyDown(field, { key: 'Enter' }),
    ],
    ['an emptied field, on blur', '', (field: HTMLInputElement) => fireEvent.blur(field)],
  ])('puts back the last reported value after %s', (_name, text, settle) => {
    const { field, reported, type } = renderFontSize();
    type(text);
    expect(field.value).toBe(text);
    settle(field);
    expect(field.value).toBe('16');
    expect(reported).not.toHaveBeenCalled();
  });

  it('reports a step of the spinner or a pasted number at once', () => {
    const { reported, type } = renderFontSize();
    type('17');
    type('24');
    expect(reported.mock.calls).toEqual([[17], [24]]);
  });

  it('reports nothing when the dialog closes while the text is out of range', () => {
    const { view, reported, type } = renderFontSize();
    type('2');
    view.unmount();
    expect(reported).not.toHaveBeenCalled();
  });

  it('shows a value that changes from outside', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <SettingsNumber label="Zoom" value={100} min={80} max={150} step={10} onChange={onChange} />,
    );
    rerender(
      <SettingsNumber label="Zoom" value={110} min={80} max={150} step={10} onChange={onChange} />,
    );
    expect(screen.getByLabelText<HTMLInputElement>('Zoom').value).toBe('110');
    expect(onChange).not.toHaveBeenCalled();
  });
});
