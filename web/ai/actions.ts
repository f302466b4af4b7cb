// The AI dialog's actions in the order of its select, with the instruction
// each sends. Instructions are always English, whatever the interface
// language; the back end places them in its fixed prompt.

export type AiActionId =
  'polish' | 'summarize' | 'translateZh' | 'translateEn' | 'explain' | 'custom';

export interface AiAction {
  id: AiActionId;
  labelKey: string;
  /** The instruction sent; empty for "custom", whose text the user writes. */
  instruction: string;
}

export const aiActions: readonly AiAction[] = [
  {
    id: 'polish',
    labelKey: 'ai.action.polish',
    instruction:
      'Polish the writing for clarity, fluency, and consistency while preserving meaning and Markdown structure.',
  },
  {
    id: 'summarize',
    labelKey: 'ai.action.summarize',
    instruction:
      'Summarize the content concisely in Markdown. Preserve the language used by the source.',
  },
  {
    id: 'translateZh',
    labelKey: 'ai.action.translateZh',
    instruction:
      'Translate the content into natural Simplified Chinese while preserving Markdown structure.',
  },
  {
    id: 'translateEn',
    labelKey: 'ai.action.translateEn',
    instruction: 'Translate the content into natural English while preserving Markdown structure.',
  },
  {
    id: 'explain',
    labelKey: 'ai.action.explain',
    instruction:
      'Explain the content clearly and accurately in the same language as the source, using Markdown when useful.',
  },
  { id: 'custom', labelKey: 'ai.action.custom', instruction: '' },
];

/** The instruction an action sends: its own, or the custom text trimmed. */
export function aiInstruction(action: AiActionId, customInstruction: string): string {
  if (action === 'custom') return customInstruction.trim();
  return aiActions.find((entry) => entry.id === action)?.instruction ?? '';
}
