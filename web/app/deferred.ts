// A promise settled from outside, once.

export interface Deferred {
  promise: Promise<void>;
  /** Settles the promise; later calls do nothing. */
  settle(): void;
  settled(): boolean;
}

export function createDeferred(): Deferred {
  let resolve!: () => void;
  let done = false;
  const promise = new Promise<void>((r) => {
    resolve = r;
  });
  return {
    promise,
    settle() {
      if (done) return;
      done = true;
      resolve();
    },
    settled: () => done,
  };
}
