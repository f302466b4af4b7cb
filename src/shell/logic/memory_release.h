// When the web processes give back memory they can do without.
//
// WebKit checks a web process's memory every 30 seconds against a limit
// (the machine's memory, at most 3 GiB). Past a "conservative" fraction of
// it the process drops what it can rebuild cheaply: font, glyph and style
// caches, and the free pages its allocators still hold; past the "strict"
// fraction it also drops compiled script code and collects garbage at once.
// By default the first starts at a third of the limit, a gigabyte on most
// machines, which the page never reaches: what it frees stays held for the
// whole session. The window shows one long-lived page, so the cheap release
// runs at every check once the process holds more than a few dozen
// megabytes; the strict one keeps WebKit's own threshold, since dropping
// compiled code makes the first keystroke after every check slow. (Measured
// with a 1 MB document open: a strict release at every check took the web
// process's own memory from about 91 to 70 MB and the script heap from 21
// to 12 MB, but the first key typed after it took 95-127 ms to its frame
// against 48-79 ms without, with a frame of 83-119 ms, at 10 KB and 5 MB
// alike; a writer typing through a check would pay that every 30 seconds.
// WebKit offers no way to ask for it once, e.g. after the window has been
// idle, and the thresholds are fixed when the web context is made.)
//
// What such a release drops is compiled script code more than garbage:
// with a 1 MB document open a strict release took the allocator's pages
// from about 63 to 44 MB and the machine code from 3.9 to 0.2 MB, while a
// collection that found only garbage (the engine told to collect the whole
// heap every time) took them to about 61. The engine's own options set in
// the web process's environment (no top compiler tier, slower heap growth,
// whole-heap collections) moved the idle web process by 2 MB at most, so
// none is set.
#pragma once

#include <cstdint>

namespace vorlane::shell {

// Above this the cheap release runs at every check (the welcome page alone
// holds about twice as much).
inline constexpr unsigned kReleaseCachesAboveMegabytes = 32;

// WebKit's own values: the largest limit and the strict fraction.
inline constexpr unsigned kMaxMemoryLimitMegabytes = 3072;
inline constexpr double kStrictReleaseFraction = 0.5;

struct MemoryReleaseThresholds {
  unsigned limit_megabytes;
  double conservative_fraction;  // of the limit: cheap release
  double strict_fraction;        // of the limit: code and garbage too
};

// The thresholds for a machine with `ram_megabytes` of memory (0 when
// unknown: the largest limit). The limit is WebKit's own; the conservative
// fraction stands for kReleaseCachesAboveMegabytes, kept below the strict
// fraction (on a machine with less than 64 MiB it is half of it).
MemoryReleaseThresholds web_process_release_thresholds(std::uint64_t ram_megabytes);

}  // namespace vorlane::shell
