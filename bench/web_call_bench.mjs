// The JavaScript package against the native libraries, as ratios within one
// run: one sunPosition call, and the kestrum and marlux batches per element
// (library_bench's BM_kestrum_call and BM_marlux_call inputs), beside the
// module's own batch loop called directly on inputs already in its memory,
// which shows where the time goes (the WebAssembly code, or the package
// around it). Native and WebAssembly timings alternate, three rounds each,
// and the medians are compared; the machine's load is printed with them.
//
//   node bench/web_call_bench.mjs [PACKAGE_INDEX_JS] [NATIVE_BUILD_DIR]
//   (bash scripts/web.sh bench runs it on the web build and build/)
import { spawnSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import os from 'node:os';

const packagePath = resolve(process.argv[2] ?? 'build-web/package/index.js');
const nativeDir = resolve(process.argv[3] ?? 'build');
const sky = await import(pathToFileURL(packagePath).href);
const createModule = (await import(pathToFileURL(join(dirname(packagePath), 'kestrum_web.mjs')).href)).default;
const wasm = await createModule();

// BM_marlux_call's inputs: a south-facing 30-degree plane on a summer
// morning with a moderate aerosol load.
const marluxInputs = { latitude: 47.37, longitude: 8.54, time_zone: 1, time: [2026, 6, 21, 10, 30, 0],
  pressure: 960, temperature: 22, tilt: 30, aspect: 180, angstrom: 1.3, asymmetry: 0.7, aerosol_depth: 0.12,
  water: 1.8 };
const kestrumInputs = { latitude: 47.37, longitude: 8.54, time_zone: 1, time: [2026, 6, 21, 10, 30, 0],
  pressure: 960, temperature: 22 };
const KESTRUM_BATCH = 4096;
const MARLUX_BATCH = 256;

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

// The module's batch loops over `n` elements whose inputs are already in
// its memory: one latitude per element, the rest one value for all (the
// columns' step 0), as the package lays them out.
function moduleLoop(kind, n) {
  const floats = (values) => {
    const at = wasm._malloc(4 * values.length);
    wasm.HEAPF32.set(values, at >> 2);
    return at;
  };
  const ints = (values) => {
    const at = wasm._malloc(4 * values.length);
    wasm.HEAP32.set(values, at >> 2);
    return at;
  };
  const v = kind === 'kestrum' ? kestrumInputs : marluxInputs;
  const latitude = [floats(new Float32Array(n).fill(v.latitude)), 1];
  const one = (x) => [floats([x]), 0];
  const time = [ints(v.time), 0];
  if (kind === 'kestrum') {
    const columns = ints([latitude, one(v.longitude), one(v.time_zone), time, one(v.pressure), one(v.temperature)].flat());
    const out = Array.from({ length: 6 }, () => wasm._malloc(4 * n));
    return () => wasm._web_sun_positions(n, columns, ...out);
  }
  const ground = [floats([-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]), 0];
  const columns = ints([[ints([1]), 0], latitude, one(v.longitude), one(v.time_zone), time, one(v.pressure),
    one(v.temperature), one(v.tilt), one(v.aspect), one(v.angstrom), one(v.asymmetry), one(-1),
    one(v.aerosol_depth), one(v.water), ground].flat());
  const spectra = ints(Array.from({ length: 5 }, () => wasm._malloc(4 * 122 * n)));
  const sun = ints(Array.from({ length: 4 }, () => wasm._malloc(4 * n)));
  const day = wasm._malloc(4 * n);
  const status = wasm._malloc(4 * n);
  return () => wasm._web_spectra(n, columns, spectra, sun, day, status);
}

const batch = (inputs, n) => ({ ...inputs, latitude: new Float32Array(n).fill(inputs.latitude) });
const names = ['native', 'one', 'batch', 'loop'];
const rounds = Object.fromEntries(names.map((k) => [k, { marlux: [], kestrum: [] }]));
const loops = { kestrum: moduleLoop('kestrum', KESTRUM_BATCH), marlux: moduleLoop('marlux', MARLUX_BATCH) };
const loads = [];
for (let round = 0; round < 3; ++round) {
  loads.push(os.loadavg()[0]);
  const native = nativeTimes();
  rounds.native.marlux.push(native.marlux);
  rounds.native.kestrum.push(native.kestrum);
  rounds.one.marlux.push(timeCalls(() => sky.spectrum(marluxInputs), 1));
  rounds.one.kestrum.push(timeCalls(() => sky.sunPosition(kestrumInputs), 1));
  const manySpectra = batch(marluxInputs, MARLUX_BATCH);
  const manySuns = batch(kestrumInputs, KESTRUM_BATCH);
  rounds.batch.marlux.push(timeCalls(() => sky.spectrum(manySpectra), MARLUX_BATCH));
  rounds.batch.kestrum.push(timeCalls(() => sky.sunPosition(manySuns), KESTRUM_BATCH));
  rounds.loop.marlux.push(timeCalls(loops.marlux, MARLUX_BATCH));
  rounds.loop.kestrum.push(timeCalls(loops.kestrum, KESTRUM_BATCH));
}

console.log(`node ${process.version}, ${os.cpus().length} cores, load ${loads.map((l) => l.toFixed(1)).join(' ')}; `
  + 'medians of 3 rounds, ns per element; ratios to native');
for (const name of ['kestrum', 'marlux']) {
  const [native, one, many, loop] = names.map((k) => median(rounds[k][name]));
  const ratio = (x) => `${x.toFixed(0).padStart(7)} (x${(x / native).toFixed(2)})`;
  console.log(`${name.padEnd(8)} native ${native.toFixed(0).padStart(7)}   one call ${ratio(one)}   batch ${ratio(many)}`
    + `   module loop alone ${ratio(loop)}   the package around the loop x${(many / loop).toFixed(3)}`);
}
console.log('aims: a kestrum and a marlux batch within x1.30 per element, one sunPosition call within x3.00');
