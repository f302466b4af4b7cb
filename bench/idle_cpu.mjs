// Idle CPU and memory benchmark: the share of one core the program (with
// its web processes) uses while nothing happens, on the welcome page and
// with a document open, and the memory (PSS) of all its processes at the
// end, beside the minimal WebKitGTK program measured in the same run, with
// each process's share (UI, web, network; "own" is the anonymous part, the
// rest is shared libraries whose share moves with what else runs). Each
// waits a few seconds after its first frame, then is measured over the
// given time. Starts its own Xvfb when no display is set. bench/memory.mjs
// measures memory alone, for more document sizes and several rounds.
//
//   node bench/idle_cpu.mjs [seconds] [document-size-in-bytes]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { gpuPresent, withDisplay } from './display.mjs';
import { launchProgram, loadGenerator } from './launch.mjs';
import { idleCpuPercent, memoryByKind } from './processes.mjs';

const seconds = Number(process.argv[2] ?? 30);
const documentSize = Number(process.argv[3] ?? 1024 * 1024);
const settleMs = 5000;

const { env, stop: stopDisplay } = withDisplay();

/** CPU share over the idle time and memory by process kind after it, of `kind` started with `args`. */
async function measure(kind, args = []) {
  const running = await launchProgram(kind, { args, env });
  try {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    const cpu = await idleCpuPercent(running.child.pid, seconds);
    const memory = memoryByKind(running.child.pid);
    const pss = Object.values(memory).reduce((sum, kind) => sum + kind.pss, 0);
    return { cpu, pss, memory };
  } finally {
    await running.stop();
  }
}

const folder = mkdtempSync(join(tmpdir(), 'vorlane-bench-doc-'));
try {
  const { generateMarkdown } = await loadGenerator();
  const file = join(folder, 'document.md');
  writeFileSync(file, generateMarkdown(documentSize));
  const baseline = await measure('minimal');
  const welcome = await measure('vorlane');
  const document = await measure('vorlane', [file]);
  console.log(
    `Idle CPU (share of one core) over ${seconds} s and memory (PSS) after it, all processes${gpuPresent() ? '' : ', software rendering'}; load average ${loadavg()[0].toFixed(1)}`,
  );
  const perProcess = ({ memory }) =>
    ['ui', 'web', 'network']
      .map(
        (kind) =>
          `${kind} ${(memory[kind]?.pss ?? 0).toFixed(0)} (own ${(memory[kind]?.anon ?? 0).toFixed(0)})`,
      )
      .join(', ');
  console.log(
    `  ${'minimal WebKitGTK program'.padEnd(30)} ${baseline.cpu.toFixed(2).padStart(6)} %` +
      `${''.padEnd(10)}${baseline.pss.toFixed(0).padStart(5)} MB${''.padEnd(10)}${perProcess(baseline)}`,
  );
  const line = (name, result) =>
    console.log(
      `  ${name.padEnd(30)} ${result.cpu.toFixed(2).padStart(6)} % (${(result.cpu / Math.max(baseline.cpu, 0.01)).toFixed(2)}×)` +
        `  ${result.pss.toFixed(0).padStart(5)} MB (${(result.pss / baseline.pss).toFixed(2)}×)  ${perProcess(result)}`,
    );
  line('welcome page', welcome);
  line(`${(documentSize / 1048576).toFixed(1)} MB document open`, document);
  const ratio = document.pss / baseline.pss;
  console.log(
    `  aims: CPU ≤ 1.5× and memory ≤ 1.5× the minimal program; memory with the document ${ratio.toFixed(2)}× (${ratio <= 1.5 ? 'met' : 'not met'})`,
  );
} finally {
  rmSync(folder, { recursive: true, force: true });
  stopDisplay();
}
