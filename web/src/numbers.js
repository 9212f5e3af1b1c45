// Numbers as the commands read and write them, by the derived library's
// readers and writers in the module.
import { wasm, withArena, copyFloats, textAt } from './module.js';
import { BANDS, UNITS, DEFAULT_PRESSURE, DEFAULT_TEMPERATURE } from './tables.js';

/**
 * A number written as the commands read one: decimal notation (an optional
 * sign, digits with an optional point, an optional exponent), finite as a
 * float32; null for any other text.
 */
export function readDecimal(text) {
  const trimmed = String(text);
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(trimmed)) return null;
  const value = Math.fround(Number(trimmed));
  return Number.isFinite(value) ? value : null;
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
 * The shortest decimal that reads back as the float32 `value`, laid out as
 * the commands' CSV files carry it: fixed or scientific notation, whichever
 * is shorter (fixed on a tie), the exponent signed with at least two digits.
 */
export function floatText(value) {
  const v = Math.fround(value);
  if (Number.isNaN(v)) return 'nan';
  if (v === Infinity) return 'inf';
  if (v === -Infinity) return '-inf';
  if (v === 0) return Object.is(v, -0) ? '-0' : '0';
  let exp = '';
  for (let p = 1; p <= 9; ++p) {
    exp = Math.abs(v).toExponential(p - 1);
    if (Math.fround(Number(exp)) === Math.abs(v)) break;
  }
  const [mantissa, e] = exp.split('e');
  let digits = mantissa.replace('.', '');
  let exponent = Number(e) - (digits.length - 1); // value = digits x 10^exponent
  while (digits.length > 1 && digits.endsWith('0')) { digits = digits.slice(0, -1); exponent += 1; }
  const n = digits.length;
  const sign = v < 0 ? '-' : '';
  const scientificExponent = exponent + n - 1;
  const magnitude = Math.abs(scientificExponent);
  const exponentDigits = magnitude >= 100 ? 3 : 2;
  const scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
  const fixedLength = exponent >= 0 ? n + exponent : (n + exponent > 0 ? n + 1 : 2 - exponent);
  if (fixedLength <= scientificLength) {
    // An integer with trailing zeros: its exact value.
    if (exponent > 0) return sign + BigInt(Math.abs(v)).toString();
    if (exponent === 0) return sign + digits;
    if (n + exponent > 0) return `${sign}${digits.slice(0, n + exponent)}.${digits.slice(n + exponent)}`;
    return `${sign}0.${'0'.repeat(-(n + exponent))}${digits}`;
  }
  const head = n > 1 ? `${digits[0]}.${digits.slice(1)}` : digits;
  return `${sign}${head}e${scientificExponent < 0 ? '-' : '+'}${String(magnitude).padStart(exponentDigits, '0')}`;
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

// The module reads the numbers of an option's text (a ground reflectance's
// pairs, a time zone) with the package's reader.
wasm.readDecimal = readDecimal;
