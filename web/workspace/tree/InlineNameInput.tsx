// The text field of a tree row being created or renamed.
import { useLayoutEffect, useRef } from 'react';
import { nameStemLength } from './treeRows';

export interface InlineNameInputProps {
  initial: string;
  /** Resolves false when the name was refused, to keep the field. */
  onCommit(value: string): Promise<boolean>;
  onCancel(): void;
}

/**
 * The input of an inline creation or rename: stem selected; Enter or leaving
 * commits once, Escape cancels. A commit that resolves false (a name that
 * exists, say, shown as an error toast) leaves the field with the typed name
 * to be mended and committed again; when it still has the focus, the name's
 * stem is selected as at the start.
 */
export function InlineNameInput({ initial, onCommit, onCancel }: InlineNameInputProps) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useLayoutEffect(() => {
    const input = ref.current;
    if (!input) return;
    input.focus();
    input.setSelectionRange(0, nameStemLength(initial));
  }, [initial]);
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (!commit) {
      onCancel();
      return;
    }
    const input = ref.current;
    void onCommit(input?.value ?? '').then((accepted) => {
      if (accepted || !input?.isConnected) return;
      done.current = false;
      if (input.ownerDocument.activeElement === input) {
        input.setSelectionRange(0, nameStemLength(input.value));
      }
    });
  };
  return (
    <input
      ref={ref}
      className="tree-inline-input"
      defaultValue={initial}
      spellCheck={false}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Enter') {
          event.preventDefault();
          finish(true);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
      onClick={(event) => event.stopPropagation()}
    />
  );
}
