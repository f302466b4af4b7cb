// The page's foundation: platform, settings, messages and the command wrapper.
export * from './platform';
export * from './settings';
export * from './messages';
export * from './commands';
