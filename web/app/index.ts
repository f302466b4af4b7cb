// The page's top: the bootstrap the entry module runs and the modules it
// loads (the App, the viewer window's page). Nothing else imports web/app.
export { bootstrap } from './bootstrap';
export { entryModules } from './entryModules';
