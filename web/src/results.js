// The results of a batch, copied out of the module's memory at once: each
// result is a view of one copy.
import { wasm, withArena } from './module.js';
import { BANDS, UNITS, SPECTRUM_UNITS } from './tables.js';
import { bandAxis } from './numbers.js';

/**
 * Blocks of the module's memory for the results of `n` elements: `floats`
 * names of n float32 values, `ints` names of n int32 values, and `spectra`
 * names of n x 122 float32 values, laid out one after the other from `at`.
 */
export function resultBlock(arena, n, { spectra = [], floats = [], ints = [] }) {
  const names = [...spectra, ...floats, ...ints];
  const widths = names.map((name) => (spectra.includes(name) ? BANDS * n : n));
  const total = widths.reduce((a, b) => a + b, 0);
  const at = arena.take(4 * total);
  const where = {};
  let offset = at;
  names.forEach((name, k) => {
    where[name] = offset;
    offset += 4 * widths[k];
  });
  return {
    where,
    // The results as views of one copy of the block.
    copy() {
      const buffer = wasm.HEAPU8.slice(at, at + 4 * total).buffer;
      const out = {};
      let start = 0;
      names.forEach((name, k) => {
        out[name] = ints.includes(name) ? new Int32Array(buffer, start, widths[k]) : new Float32Array(buffer, start, widths[k]);
        start += 4 * widths[k];
      });
      return out;
    },
  };
}

/** An element's status where its instant had a problem: its results stay those of a rejected element. */
export function markTimeProblems(status, problems) {
  if (problems === null) return;
  for (let i = 0; i < status.length; ++i) {
    const p = problems[problems.length === 1 ? 0 : i];
    if (p !== 0) status[i] = p;
  }
}

// A batch of one unit system has that system's one axis for every element,
// a rejected one's included, as the Python package gives it.
export function sameAxis(out) {
  const n = out.units.length;
  const code = out.units[0];
  if (n > 0 && out.units.every((u) => u === code) && code in SPECTRUM_UNITS) {
    const axis = bandAxis(code);
    for (let i = 0; i < n; ++i) out.spectral_axis.set(axis, BANDS * i);
  }
}

/**
 * The broadband totals of a spectrum() result in energy units, W/m2
 * (Float64Array per element): each spectrum integrated over wavelength with
 * the trapezoid rule on the 122 band wavelengths, as the marlux command's
 * summary does. Elements in other unit systems give NaN.
 */
export function broadband(result) {
  const n = result.status.length;
  const totals = {};
  withArena((arena) => {
    const axis = arena.floats(result.spectral_axis);
    const at = arena.take(8 * n);
    for (const name of ['extraterrestrial', 'direct', 'diffuse', 'global']) {
      wasm._web_broadband_totals(n, axis, arena.floats(result[name]), at);
      const values = wasm.HEAPF64.slice(at >> 3, (at >> 3) + n);
      for (let i = 0; i < n; ++i) if (result.units[i] !== UNITS.energy) values[i] = NaN;
      totals[name] = values;
    }
  });
  return totals;
}
