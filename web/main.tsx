// The page's entry module: everything starts in the bootstrap.
import { bootstrap, entryModules } from './app';

void bootstrap(entryModules);
