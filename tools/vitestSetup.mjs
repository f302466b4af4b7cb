// Set-up for every Vitest file: between two tests the worker's event loop
// turns once.
//
// The runner goes from one test to the next through promises alone, so a
// file of synchronous tests holds its worker's event loop from its first
// test to its last. The worker's messages to the runner (a task update
// after each test) wait for a reply all that time, and a reply not read
// within 60 s fails the whole run ("Timeout calling onTaskUpdate") though
// every test passed: on a loaded machine one file of many quick tests
// (previewDeletion: 663 tests, 47 s at a load of 47) comes that close.
// Node's own setImmediate is used, so a test that left fake timers
// installed does not stop the turn.
import { setImmediate } from 'node:timers';
import { afterEach } from 'vitest';

afterEach(() => new Promise((resolve) => setImmediate(resolve)));
