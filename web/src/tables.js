// The derived library's tables, as the module hands them out, and the
// package's constants.
import { wasm } from './module.js';

const TABLES = JSON.parse(wasm.UTF8ToString(wasm._web_tables()));

function frozen(value) {
  if (value !== null && typeof value === 'object') {
    for (const v of Object.values(value)) frozen(v);
    Object.freeze(value);
  }
  return value;
}

/**
 * The inputs the libraries check, in the order their messages come: what
 * each is (`what`), the value a message quotes (`field`), the accepted range
 * (`low`, `high`, `open` for bounds excluded, `unit`, `range` as help texts
 * give it), the end of a message about it (`verdict`), and the argument that
 * sets it in the commands (`option`) and in this package and the Python one
 * (`keyword`); both null for a part of the instant, "" where no front end
 * sets it.
 */
export const LIMITS = frozen(TABLES.limits);

/** The elevations accepted instead of a pressure, m: [lowest, highest]. */
export const ELEVATION_RANGE = frozen(TABLES.elevation);

/** The time-zone offsets accepted, hours east of Greenwich: [lowest, highest]. */
export const TIME_ZONE_RANGE = frozen(TABLES.time_zone);

export const BANDS = 122;
export const UNITS = Object.freeze({ energy: 1, photons: 2, 'photon-energy': 3 });
export const SPECTRUM_UNITS = Object.freeze({ 1: 'W m-2 um-1', 2: 'photons cm-2 s-1 um-1', 3: 'photons cm-2 s-1 eV-1' });
export const AXIS_UNITS = Object.freeze({ 1: 'um', 2: 'um', 3: 'eV' });
export const DEFAULT_PRESSURE = 1012.0;
export const DEFAULT_TEMPERATURE = 25.0;
export const DEFAULT_AEROSOL_DEPTH = 0.08;
export const DEFAULT_WATER = 2.0;

/**
 * The model's own Angstrom exponent and asymmetry factor, taken where the
 * caller gives none (a negative exponent, an asymmetry of exactly -1).
 */
export const DEFAULT_ANGSTROM_EXPONENT = TABLES.angstrom_exponent;
export const DEFAULT_ASYMMETRY = TABLES.asymmetry;

// The number of each field the messages quote, for a mask of values not given.
export const FIELD_NUMBERS = frozen(TABLES.fields);

// The wavelengths at which one reflectance value is given to the library:
// those of its built-in table.
export const REFLECTANCE_WAVELENGTHS = Float32Array.from(TABLES.reflectance_wavelengths);
