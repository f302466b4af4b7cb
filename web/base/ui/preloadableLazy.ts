// A component whose code is loaded on demand and can be loaded ahead of its
// first use, after which it renders in the same pass as its parent.
//
// React's `lazy` suspends on a component's first render even when the
// import finished long before: a promise answers only in a later microtask.
// The Suspense boundary then shows its fallback, and React holds back the
// content that follows a fallback for up to half a second, so a preloaded
// editor still took half a second to show the first document opened. Once
// the code is here, the loader given to `lazy` answers with a thenable that
// calls back at once, which React reads as already resolved.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

// React's own bound for what `lazy` accepts.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnyComponent = ComponentType<any>;

export interface PreloadableLazy<T extends AnyComponent> {
  /** The component to render inside a Suspense boundary. */
  Component: LazyExoticComponent<T>;
  /**
   * Starts loading the code (once; again after a failure) and resolves
   * with the component. A failure rejects, and is met again by the render.
   */
  preload(): Promise<T>;
}

/** `load` answers the component; it is called at most once per success. */
export function preloadableLazy<T extends AnyComponent>(
  load: () => Promise<T>,
): PreloadableLazy<T> {
  let loaded: T | null = null;
  let loading: Promise<T> | null = null;
  const preload = (): Promise<T> => {
    loading ??= load().then(
      (component) => (loaded = component),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  const Component = lazy<T>(() => {
    const component = loaded;
    if (component === null) return preload().then((value) => ({ default: value }));
    // React calls `then` right away and, finding it answered, renders the
    // component without suspending.
    const answered: PromiseLike<{ default: T }> = {
      then: (onFulfilled) => onFulfilled?.({ default: component }) as never,
    };
    return answered as Promise<{ default: T }>;
  });
  return { Component, preload };
}
