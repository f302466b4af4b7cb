// The settings dialog's rows and controls: a row with its label and
// description, and the switch, number, select, text and text-button
// controls every page builds from, the AI page (web/ai) included.
import { useEffect, useRef, useState, type ReactNode } from 'react';

export interface SettingsItemProps {
  label: ReactNode;
  description?: ReactNode;
  /** The Markdown-theme row: label above, control below at full width. */
  stacked?: boolean;
  /**
   * A wide control (the colour-theme cards): beside the label while the
   * row has room for both, else below it, so the label is never squeezed.
   */
  wraps?: boolean;
  children: ReactNode;
}

export function SettingsItem({ label, description, stacked, wraps, children }: SettingsItemProps) {
  const className = stacked
    ? 'settings-item settings-item--stacked'
    : wraps
      ? 'settings-item settings-item--wraps'
      : 'settings-item';
  return (
    <div className={className}>
      <div className="settings-item-info">
        <div className="settings-item-label">{label}</div>
        {description ? <div className="settings-item-desc">{description}</div> : null}
      </div>
      <div className="settings-item-control">{children}</div>
    </div>
  );
}

export interface SettingsToggleProps {
  checked: boolean;
  onChange(on: boolean): void;
  disabled?: boolean;
  label: string;
}

/** A switch; a click reports the opposite of what it shows. */
export function SettingsToggle({ checked, onChange, disabled, label }: SettingsToggleProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      className={checked ? 'settings-toggle is-on' : 'settings-toggle'}
      disabled={disabled}
      onClick={() => onChange(!checked)}
    >
      <span className="settings-toggle-thumb" />
    </button>
  );
}

export interface SettingsNumberProps {
  value: number;
  min: number;
  max: number;
  step: number;
  onChange(value: number): void;
  label: string;
  /** Whole numbers only: a fraction is not reported, like a number out of range. */
  integer?: boolean;
  /**
   * An emptied field (a number field empties itself for text that is no
   * number) reads as 0: reported when 0 is in the range, put back like any
   * other number out of it otherwise. Off, an emptied field reports nothing.
   */
  emptyReadsAsZero?: boolean;
}

/**
 * The number a field's text stands for, when it is one within [min, max]
 * (and a whole number when `integer`).
 */
export function numberInRange(
  text: string,
  min: number,
  max: number,
  integer = false,
): number | null {
  if (text.trim() === '') return null;
  const value = Number(text);
  if (integer && !Number.isInteger(value)) return null;
  return Number.isFinite(value) && value >= min && value <= max ? value : null;
}

/**
 * A number field that keeps what is typed. A text within the range is
 * reported at once (typing, pasting, the spinner); any other text, the
 * empty one included, stays in the field while it has the focus and goes
 * back to the last reported value on blur or Enter. So "20" typed over
 * "16" passes through "2" without losing it, and an emptied field is not
 * reported as 0 unless `emptyReadsAsZero`. Closing the dialog meanwhile
 * reports nothing.
 */
export function SettingsNumber({
  value,
  min,
  max,
  step,
  onChange,
  label,
  integer = false,
  emptyReadsAsZero = false,
}: SettingsNumberProps) {
  const [text, setText] = useState(String(value));
  const reported = useRef(value);
  const read = (written: string) =>
    numberInRange(emptyReadsAsZero && written.trim() === '' ? '0' : written, min, max, integer);

  // A new value from the App (or the one just reported) shows unless the
  // field already says it.
  useEffect(() => {
    reported.current = value;
    setText((current) => {
      const shown = emptyReadsAsZero && current.trim() === '' ? '0' : current;
      return numberInRange(shown, min, max, integer) === value ? current : String(value);
    });
  }, [value, min, max, integer, emptyReadsAsZero]);

  // Settled, the field shows the number it stands for (an emptied one its 0).
  const settle = () => {
    if (text.trim() === '' || read(text) === null) setText(String(reported.current));
  };

  return (
    <input
      type="number"
      className="settings-number"
      aria-label={label}
      min={min}
      max={max}
      step={step}
      value={text}
      onChange={(event) => {
        const next = event.target.value;
        setText(next);
        const number = read(next);
        if (number !== null && number !== reported.current) {
          reported.current = number;
          onChange(number);
        }
      }}
      onBlur={settle}
      onKeyDown={(event) => {
        if (event.key === 'Enter') settle();
      }}
    />
  );
}

export interface SettingsSelectOption<T extends string> {
  value: T;
  label: string;
}

export interface SettingsSelectProps<T extends string> {
  value: T;
  options: ReadonlyArray<SettingsSelectOption<T>>;
  onChange(value: T): void;
  label: string;
}

export function SettingsSelect<T extends string>({
  value,
  options,
  onChange,
  label,
}: SettingsSelectProps<T>) {
  return (
    <select
      className="settings-select"
      aria-label={label}
      value={value}
      onChange={(event) => onChange(event.target.value as T)}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

export interface SettingsTextProps {
  value: string;
  onChange(value: string): void;
  disabled?: boolean;
  label: string;
}

export function SettingsText({ value, onChange, disabled, label }: SettingsTextProps) {
  return (
    <input
      type="text"
      className="settings-text"
      aria-label={label}
      value={value}
      disabled={disabled}
      spellCheck={false}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

export interface SettingsTextButtonProps {
  onClick(): void;
  disabled?: boolean;
  children: ReactNode;
}

export function SettingsTextButton({ onClick, disabled, children }: SettingsTextButtonProps) {
  return (
    <button type="button" className="settings-text-btn" disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}
