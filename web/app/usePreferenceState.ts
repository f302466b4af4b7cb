// A preference held in the App's state and written back through its setter
// once after the first render and again after every change; every start
// thus stores the preference in its normalised form.
import { useEffect, useState } from 'react';

export function usePreferenceState<T>(
  read: () => T,
  write: (value: T) => void,
  afterWrite?: () => void,
): [T, (value: T) => void] {
  const [value, setValue] = useState<T>(read);
  useEffect(() => {
    write(value);
    afterWrite?.();
    // The setter and follow-up are fixed functions; only the value matters.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);
  return [value, setValue];
}
