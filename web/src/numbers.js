// Numbers as the commands read and write them, by the derived library's
// readers and writers in the module.
import { wasm, withArena, copyFloats, textAt } from './module.js';
import { BANDS, UNITS, DEFAULT_PRESSURE, DEFAULT_TEMPERATURE } from './tables.js';

/**
 * A number written as every front end reads one (the derived library's
 * grammar: an optional sign, digits with an optional point, an optional
 * exponent; no spaces, no "inf" or "nan"), finite as a float32; null for
 * any other text.
 */
export function readDecimal(text) {
  return withArena((arena) => {
    const at = arena.take(4);
    return wasm._web_read_decimal(arena.text(String(text)), at) ? wasm.HEAPF32[at >> 2] : null;
  });
}

/** `value` with `decimals` digits after the point, as the summaries write it ("%.*f"). */
export function fixed(value, decimals) {
  return textAt(wasm._web_fixed(value, decimals));
}

/** `value` as C's "%g" writes it (a float32 input widened), as the commands quote a rejected value. */
export function general(value) {
  return textAt(wasm._web_general(value));
}

/**
 * The shortest decimal that reads back as the float32 `value`, by the
 * derived library's writer that every CSV and JSON file uses: fixed or
 * scientific notation, whichever is shorter (fixed on a tie), the exponent
 * signed with at least two digits, the even digit at a tie (363.078125 is
 * "363.07812").
 */
export function floatText(value) {
  return textAt(wasm._web_float_text(value));
}

/** The standard atmosphere's pressure at `elevation` metres, mbar, as the commands take it for an elevation. */
export function standardPressure(elevation) {
  return wasm._web_standard_pressure(elevation);
}

/** The zenith angle the libraries return for a sun held 9 degrees below the horizon. */
export function cappedZenith(pressure = DEFAULT_PRESSURE, temperature = DEFAULT_TEMPERATURE) {
  return wasm._web_capped_zenith(pressure, temperature);
}

/**
 * The spectral axis marlux writes in a unit system (a name of UNITS or its
 * code): the 122 band wavelengths in um, or their photon energies in eV.
 */
export function bandAxis(units = 'energy') {
  const code = typeof units === 'string' ? UNITS[units] : units;
  return withArena((arena) => {
    const at = arena.take(4 * BANDS);
    if (!wasm._web_band_axis(code | 0, at)) throw new RangeError(`no unit system ${String(units)}`);
    return copyFloats(at, BANDS);
  });
}

/**
 * A ground reflectance written as the commands take it: one value 0..1 for
 * all wavelengths, or six wavelength=value pairs in ascending wavelength,
 * comma-separated (spaces around an item are ignored). { reflectance,
 * reflectance_wavelength } (six values each) or { error } with the
 * commands' words.
 */
export function readReflectance(text) {
  const items = String(text).split(',').map((item) => item.trim());
  return withArena((arena) => {
    const ground = arena.take(48);
    const why = textAt(wasm._web_read_reflectance(items.length, arena.texts(items), ground));
    if (why !== '') return { error: why };
    const values = copyFloats(ground, 12);
    return { reflectance_wavelength: Array.from(values.subarray(0, 6)), reflectance: Array.from(values.subarray(6)) };
  });
}
