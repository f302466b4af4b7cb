// English message table; same keys and placeholders as the Chinese one.
import type { MessageTable } from './types';

export const en: MessageTable = {
  'error.fileExists': 'The file already exists',
};
