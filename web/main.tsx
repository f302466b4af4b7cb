// The page's entry module: everything starts in the bootstrap.
import { bootstrap } from './app/bootstrap';
import { entryModules } from './app/entryModules';

void bootstrap(entryModules);
