// The preview's drawing generation: raised by a refresh (interface language
// or colour theme changed), so that widgets whose texts or drawings depend
// on them compare unequal to their predecessors and are drawn again.
let generation = 0;

export function currentDrawGeneration(): number {
  return generation;
}

export function nextDrawGeneration(): void {
  generation += 1;
}
