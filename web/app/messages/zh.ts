// Chinese message table: the reference language and the fallback.
import type { MessageTable } from './types';

export const zh: MessageTable = {
  'error.fileExists': '文件已存在',
};
