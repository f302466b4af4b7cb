// The preferences the App keeps in its own state: every row of the table
// held "writeBack" or "onChange". A "writeBack" preference is stored through
// its writer (normalised) once after the first render and again after every
// change; an "onChange" one only when it is changed. The editor's CSS
// variables follow the preferences that feed them, and a new recent-files
// limit cuts the stored list. The settings dialog changes them through the
// returned setters.
import { useEffect, useMemo, useRef, useState } from 'react';
import {
  applyEditorCssVars,
  feedsEditorCssVars,
  getRecentFilesLimit,
  preferenceNames,
  preferenceTable,
  readPreference,
  writePreference,
  type PreferenceName,
  type PreferenceValue,
  type PreferencesWhere,
} from '../base/settings';
import { trimRecentFiles } from '../workspace';

/** The preferences held here. */
export type HeldPreferenceName = PreferencesWhere<'holding', 'writeBack' | 'onChange'>;

/** The held preferences as the App renders them. */
export type PreferenceValues = { [N in HeldPreferenceName]: PreferenceValue<N> };

/** One state setter per preference (stable across renders). */
export type PreferenceSetters = {
  [N in HeldPreferenceName]: (value: PreferenceValue<N>) => void;
};

export interface ShownPreferences extends PreferenceValues {
  set: PreferenceSetters;
}

const heldNames = preferenceNames.filter(
  (name): name is HeldPreferenceName => preferenceTable[name].holding !== 'outside',
);
const writtenBack = (name: PreferenceName) => preferenceTable[name].holding === 'writeBack';

/** What follows a stored change besides the CSS variables. */
const afterWrite: Partial<Record<HeldPreferenceName, () => void>> = {
  recentFilesLimit: () => trimRecentFiles(getRecentFilesLimit()),
};

function readHeld(): PreferenceValues {
  return Object.fromEntries(
    heldNames.map((name) => [name, readPreference(name)]),
  ) as PreferenceValues;
}

export function usePreferenceWriteBack(): ShownPreferences {
  const [values, setValues] = useState(readHeld);
  const stored = useRef<PreferenceValues | null>(null);

  // Table order: the first render stores every written-back preference,
  // each later one those whose value changed.
  useEffect(() => {
    const before = stored.current;
    stored.current = values;
    for (const name of heldNames) {
      if (!writtenBack(name)) continue;
      if (before !== null && Object.is(before[name], values[name])) continue;
      writePreference(name, values[name]);
      if (feedsEditorCssVars(name)) applyEditorCssVars();
      afterWrite[name]?.();
    }
  }, [values]);

  // State setters never change, so neither does this object. An "onChange"
  // preference is stored by its setter at once.
  const [set] = useState<PreferenceSetters>(
    () =>
      Object.fromEntries(
        heldNames.map((name) => [
          name,
          (value: unknown) => {
            if (!writtenBack(name)) writePreference(name, value as never);
            setValues((current) =>
              Object.is(current[name], value) ? current : { ...current, [name]: value },
            );
          },
        ]),
      ) as PreferenceSetters,
  );
  return useMemo(() => ({ ...values, set }), [values, set]);
}
