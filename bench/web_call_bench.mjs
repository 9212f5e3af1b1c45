// One daytime marlux call and one kestrum call in node, through the
// WebAssembly package, against the same calls of the native libraries
// (library_bench's BM_marlux_call and BM_kestrum_call inputs), as ratios
// within one run. Native and WebAssembly timings alternate, three rounds
// each, and the medians are compared.
//
//   node bench/web_call_bench.mjs [PACKAGE_INDEX_JS] [NATIVE_BUILD_DIR]
//   (bash scripts/web.sh bench runs it on the web build and build/)
import { spawnSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import os from 'node:os';

const packagePath = resolve(process.argv[2] ?? 'build-web/package/index.js');
const nativeDir = resolve(process.argv[3] ?? 'build');
const sky = await import(pathToFileURL(packagePath).href);

// BM_marlux_call's inputs: a south-facing 30-degree plane on a summer
// morning with a moderate aerosol load.
const marluxInputs = { latitude: 47.37, longitude: 8.54, time_zone: 1, time: [2026, 6, 21, 10, 30, 0],
  pressure: 960, temperature: 22, tilt: 30, aspect: 180, angstrom: 1.3, asymmetry: 0.7, aerosol_depth: 0.12,
  water: 1.8 };
const kestrumInputs = { latitude: 47.37, longitude: 8.54, time_zone: 1, time: [2026, 6, 21, 10, 30, 0],
  pressure: 960, temperature: 22 };

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Nanoseconds per element: `count` elements per call, for about `seconds`.
function timeCalls(call, count, seconds = 0.6) {
  for (let k = 0; k < 20; ++k) call(); // warm up
  let calls = 0;
  const start = process.hrtime.bigint();
  const budget = BigInt(Math.round(seconds * 1e9));
  let elapsed = 0n;
  while (elapsed < budget) {
    for (let k = 0; k < 10; ++k) call();
    calls += 10;
    elapsed = process.hrtime.bigint() - start;
  }
  return Number(elapsed) / (calls * count);
}

function nativeTimes() {
  const bench = join(nativeDir, 'bin/library_bench');
  const run = spawnSync(bench, ['--benchmark_filter=BM_(marlux|kestrum)_call$', '--benchmark_format=json',
    '--benchmark_min_time=0.5'], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${bench} failed: ${run.stderr || run.error}`);
  const report = JSON.parse(run.stdout);
  const ns = (name) => {
    const b = report.benchmarks.find((x) => x.name === name);
    return b.real_time * { ns: 1, us: 1e3, ms: 1e6 }[b.time_unit];
  };
  return { marlux: ns('BM_marlux_call'), kestrum: ns('BM_kestrum_call') };
}

const batch = (inputs, n) => ({ ...inputs, latitude: new Float32Array(n).fill(inputs.latitude) });
const rounds = { native: { marlux: [], kestrum: [] }, one: { marlux: [], kestrum: [] }, batch: { marlux: [], kestrum: [] } };
for (let round = 0; round < 3; ++round) {
  const native = nativeTimes();
  rounds.native.marlux.push(native.marlux);
  rounds.native.kestrum.push(native.kestrum);
  rounds.one.marlux.push(timeCalls(() => sky.spectrum(marluxInputs), 1));
  rounds.one.kestrum.push(timeCalls(() => sky.sunPosition(kestrumInputs), 1));
  const manySpectra = batch(marluxInputs, 256);
  const manySuns = batch(kestrumInputs, 4096);
  rounds.batch.marlux.push(timeCalls(() => sky.spectrum(manySpectra), 256));
  rounds.batch.kestrum.push(timeCalls(() => sky.sunPosition(manySuns), 4096));
}

const load = os.loadavg()[0].toFixed(1);
console.log(`node ${process.version}, ${os.cpus().length} cores, load ${load}; medians of 3 rounds, ns per call`);
for (const name of ['marlux', 'kestrum']) {
  const native = median(rounds.native[name]);
  const one = median(rounds.one[name]);
  const many = median(rounds.batch[name]);
  console.log(`${name.padEnd(8)} native ${native.toFixed(0).padStart(7)}   wasm one call ${one.toFixed(0).padStart(7)} `
    + `(x${(one / native).toFixed(2)})   wasm per element of a batch ${many.toFixed(0).padStart(7)} (x${(many / native).toFixed(2)})`);
}
