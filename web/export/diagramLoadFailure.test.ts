import { describe, expect, it, vi } from 'vitest';
import { markdownToBodyHtml, markdownToHtml } from './markdownToHtml';

// Mermaid's module cannot be loaded (a missing chunk, a failed import).
vi.mock('mermaid', () => ({
  get default() {
    throw new Error('Mermaid could not be loaded');
  },
}));

describe('when Mermaid cannot be loaded', () => {
  it('fails a conversion with a diagram, with the loader’s failure', async () => {
    await expect(markdownToBodyHtml('```mermaid\ngraph TD; A-->B\n```')).rejects.toThrow(
      'Mermaid could not be loaded',
    );
    await expect(
      markdownToHtml('```mermaid\ngraph TD; A-->B\n```', 'light', 'en', null, false),
    ).rejects.toThrow('Mermaid could not be loaded');
  });

  it('converts a document without diagrams all the same', async () => {
    expect(await markdownToBodyHtml('# Title')).toBe('<h1>Title</h1>');
  });
});
