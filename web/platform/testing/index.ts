// Test support for the bridge: a fake bridge that records calls, and the
// one fake back end that answers them as the native side does.
export { type FakeBridge, installFakeBridge } from './fakeBridge';
export { type FakeBackend, installFakeBackend } from './fakeBackend';
