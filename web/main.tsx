// Temporary entry: proves the bridge end to end until the real bootstrap
// lands. Renders a placeholder and marks the first rendered frame.
import { createRoot } from 'react-dom/client';
import { platformName } from './platform';

function Placeholder() {
  return (
    <main style={{ font: '14px sans-serif', padding: 24 }}>
      <h1 data-vorlane-drag-region>Vorlane</h1>
      <p id="platform">{platformName() || 'no bridge'}</p>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(<Placeholder />);
requestAnimationFrame(() => performance.mark('vorlane:first-frame'));
