// Reading the inputs: each named input as the values handed to the module
// and the shape of the array given. Numbers become float32 as the Python
// package makes them; instants and zone names go to the module's time
// layer as given (see time.js).
import { withArena, wasm, textAt } from './module.js';
import { REFLECTANCE_WAVELENGTHS, UNITS } from './tables.js';
import { batchShape, shapeText, sizeOf, sourceIndex } from './broadcasting.js';

export function isList(value) {
  return Array.isArray(value) || (ArrayBuffer.isView(value) && !(value instanceof DataView));
}

// An array of arrays (of any depth, rectangular) as its values in C order
// and its shape; a flat array (or typed array) has the shape [length].
export function flatten(name, value) {
  if (!(value.length > 0 && isList(value[0]))) return { flat: value, shape: [value.length] };
  const parts = Array.from(value, (v) => {
    if (!isList(v)) throw new RangeError(`${name}: the arrays of an array must all have the same shape`);
    return flatten(name, v);
  });
  const inner = parts[0].shape;
  if (parts.some((p) => p.shape.length !== inner.length || p.shape.some((d, k) => d !== inner[k]))) {
    throw new RangeError(`${name}: the arrays of an array must all have the same shape`);
  }
  return { flat: parts.flatMap((p) => Array.from(p.flat)), shape: [value.length, ...inner] };
}

export function describe(value) {
  if (value === null) return 'null';
  if (isList(value)) return `an array holding ${describe(value[0])}`;
  return `a value of type ${typeof value}`;
}

export function option(inputs, snake, camel, fallback) {
  if (inputs[snake] !== undefined && inputs[snake] !== null) return inputs[snake];
  if (camel && inputs[camel] !== undefined && inputs[camel] !== null) return inputs[camel];
  return fallback;
}

export function required(inputs, snake, camel) {
  const value = option(inputs, snake, camel, undefined);
  if (value === undefined) throw new TypeError(`${snake} is required`);
  return value;
}

/**
 * A real input: its values as float32 (`values`), their count and the
 * shape of the array given ([] for a number).
 */
export function real(name, value) {
  if (typeof value === 'number') return { values: Float32Array.of(value), count: 1, shape: [] };
  if (value instanceof Float32Array) return { values: value, count: value.length, shape: [value.length] };
  if (isList(value)) {
    const { flat, shape } = flatten(name, value);
    const values = new Float32Array(flat.length);
    for (let i = 0; i < flat.length; ++i) {
      if (typeof flat[i] !== 'number') {
        throw new TypeError(`${name} must be a real number or an array of real numbers, not ${describe(value)}`);
      }
      values[i] = flat[i];
    }
    return { values, count: flat.length, shape };
  }
  throw new TypeError(`${name} must be a real number or an array of real numbers, not ${describe(value)}`);
}

/** A real input that has no meaning as NaN or infinity: refused naming it, as the commands refuse it. */
export function finiteReal(name, value) {
  const read = real(name, value);
  for (const v of read.values) {
    if (!Number.isFinite(v)) {
      throw new RangeError(withArena((arena) => textAt(wasm._web_not_finite_message(arena.text(name), v))));
    }
  }
  return read;
}

export function flag(name, value) {
  if (typeof value === 'boolean' || typeof value === 'number') {
    return { values: [Boolean(value)], count: 1, shape: [] };
  }
  if (isList(value)) {
    const { flat, shape } = flatten(name, value);
    const values = Array.from(flat, (v) => {
      if (typeof v !== 'boolean' && typeof v !== 'number') {
        throw new TypeError(`${name} must be true, false or an array of booleans, not ${describe(value)}`);
      }
      return Boolean(v);
    });
    return { values, count: flat.length, shape };
  }
  throw new TypeError(`${name} must be true, false or an array of booleans, not ${describe(value)}`);
}

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;

export function clipInt32(v) {
  return Math.min(INT32_MAX, Math.max(INT32_MIN, Math.trunc(v)));
}

/** The unit systems: names or whole-number codes. */
export function unitCodes(units) {
  const code = (u) => {
    if (typeof u === 'string') {
      if (!(u in UNITS)) {
        throw new RangeError(`units must be one of ${Object.keys(UNITS).map((k) => `'${k}'`).join(', ')}, not '${u}'`);
      }
      return UNITS[u];
    }
    if (typeof u === 'number' && Number.isInteger(u)) return clipInt32(u);
    throw new TypeError(`units must be a unit system's name (${Object.keys(UNITS).join(', ')}) or its whole-number `
      + `code, not ${typeof u === 'number' ? String(u) : describe(u)}`);
  };
  if (isList(units)) {
    const { flat, shape } = flatten('units', units);
    return { values: Int32Array.from(Array.from(flat, code)), count: flat.length, shape };
  }
  return { values: Int32Array.of(code(units)), count: 1, shape: [] };
}

/**
 * The time-zone input: hours east of Greenwich (a number or an array), or
 * one zone name of the time-zone database (its wall clock, daylight saving
 * time included).
 */
export function timeZone(value) {
  if (typeof value === 'string') {
    if (value.includes('\0')) throw new RangeError('time_zone: a zone name cannot hold a NUL character');
    return { values: Float32Array.of(0), count: 1, shape: [], zone: value };
  }
  return { ...real('time_zone', value), zone: null };
}

// The six parts of a Date's instant in UTC, for the messages' quoting.
function utcParts(date) {
  return [date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate(), date.getUTCHours(), date.getUTCMinutes(),
    date.getUTCSeconds()];
}

function partsText(p) {
  const two = (v) => String(v).padStart(2, '0');
  return `${String(p[0]).padStart(4, '0')}-${two(p[1])}-${two(p[2])}T${two(p[3])}:${two(p[4])}:${two(p[5])}`;
}

// Instants given as text and Dates: the texts are read by the module; a
// Date is its UTC seconds.
function readInstantValues(values, shape) {
  const count = values.length;
  const parts = new Int32Array(6 * count);
  const seconds = new Float64Array(count);
  const aware = new Uint8Array(count);
  const texts = new Array(count);
  const written = [];
  const at = [];
  for (let i = 0; i < count; ++i) {
    const v = values[i];
    if (typeof v === 'string') {
      if (v.includes('\0')) throw new RangeError('time: an instant\'s text cannot hold a NUL character');
      written.push(v);
      at.push(i);
      texts[i] = v;
    } else if (v instanceof Date) {
      const ms = v.getTime();
      aware[i] = 1;
      if (Number.isNaN(ms)) {
        seconds[i] = NaN;
        parts.fill(-1, 6 * i, 6 * i + 6);
        texts[i] = 'NaT';
      } else {
        seconds[i] = Math.floor(ms / 1000);
        const p = utcParts(v);
        parts.set(p, 6 * i);
        texts[i] = `${partsText(p)}Z`;
      }
    } else {
      throw new TypeError(`time: an array of instants cannot hold ${describe(v)}`);
    }
  }
  if (written.length > 0) {
    withArena((arena) => {
      const m = written.length;
      const p = arena.take(24 * m);
      const s = arena.take(8 * m);
      const a = arena.take(m);
      const why = textAt(wasm._web_read_instants(m, arena.texts(written), p, s, a));
      if (why !== '') throw new RangeError(why);
      const readParts = wasm.HEAP32.subarray(p >> 2, (p >> 2) + 6 * m);
      for (let k = 0; k < m; ++k) {
        const i = at[k];
        parts.set(readParts.subarray(6 * k, 6 * k + 6), 6 * i);
        aware[i] = wasm.HEAPU8[a + k];
        seconds[i] = wasm.HEAPF64[(s >> 3) + k];
      }
    });
  }
  return {
    parts, seconds, aware: aware.some(Boolean) ? aware : null, texts, count, shape,
    columns: ['parts', 'seconds', 'aware', 'texts'], widths: { parts: 6 },
  };
}

/**
 * The time input: instants as text (with or without an offset) or Dates
 * (one, or an array of any shape), or the six whole-number parts of each
 * instant (an array of six, an array of arrays with a last axis of six, or
 * a flat list of 6 x count whole numbers). `parts` holds six per instant
 * (as given; a Date's and an offset's in UTC), `aware` marks the instants
 * that carry their own offset (their UTC `seconds`), `texts` what the
 * messages quote (null: the parts).
 */
export function readTime(value) {
  if (typeof value === 'string' || value instanceof Date) return readInstantValues([value], []);
  if (isList(value)) {
    const { flat, shape } = flatten('time', value);
    if (flat.length > 0 && (typeof flat[0] === 'string' || flat[0] instanceof Date)) {
      return readInstantValues(Array.from(flat), shape);
    }
    for (let i = 0; i < flat.length; ++i) {
      const v = flat[i];
      if (typeof v !== 'number' || !Number.isFinite(v)) {
        throw new TypeError('time must be instants (ISO-8601 strings or Dates) or whole numbers, six per instant');
      }
      if (!Number.isInteger(v)) {
        throw new TypeError(`time given as numbers must be whole numbers (year, month, day, hour, minute, second), not ${v}`);
      }
    }
    const nested = shape.length > 1;
    if ((nested && shape[shape.length - 1] !== 6) || flat.length % 6 !== 0 || flat.length === 0) {
      throw new RangeError('time given as integers must have six per instant (year, month, day, hour, minute, '
        + `second), as a last axis of 6; this one has ${nested ? `shape (${shape.join(', ')})` : flat.length}`);
    }
    const count = flat.length / 6;
    const parts = flat instanceof Int32Array ? flat : Int32Array.from(flat, clipInt32);
    const single = !nested && count === 1 && !(ArrayBuffer.isView(value) && value.length > 6);
    return {
      parts, seconds: null, aware: null, texts: null, count,
      shape: single ? [] : nested ? shape.slice(0, -1) : [count], columns: ['parts'], widths: { parts: 6 },
    };
  }
  throw new TypeError('time must be instants (ISO-8601 strings or Dates) or whole numbers with six per instant, '
    + `not ${describe(value)}`);
}

/** The text a message quotes for element i's instant. */
export function instantText(time, i) {
  const k = time.count === 1 ? 0 : i;
  if (time.texts) return time.texts[k];
  return partsText(time.parts.subarray(6 * k, 6 * k + 6));
}

function sixEach(name, value) {
  if (!isList(value)) throw new RangeError(`with reflectance_wavelength, ${name} must have a last axis of 6 values`);
  const { flat, shape } = flatten(name, value);
  if (shape[shape.length - 1] !== 6 && !(shape.length === 1 && flat.length % 6 === 0 && flat.length > 0)) {
    throw new RangeError(`with reflectance_wavelength, ${name} must have a last axis of 6 values; it has shape `
      + shapeText(shape));
  }
  const read = real(name, Array.from(flat));
  const elementShape = shape.length > 1 ? shape.slice(0, -1) : flat.length === 6 ? [] : [flat.length / 6];
  return { values: read.values, shape: elementShape };
}

// Each row of twelve (six wavelengths, six values) checked as the commands
// check a ground reflectance: RangeError with their words.
function checkGround(ground, rows) {
  withArena((arena) => {
    const why = textAt(wasm._web_check_ground(rows, arena.floats(ground)));
    if (why !== '') throw new RangeError(why);
  });
}

/** The library's twelve ground-reflectance values per element. */
export function groundColumn(reflectance, wavelengths) {
  if (reflectance === null || reflectance === undefined) {
    if (wavelengths !== null && wavelengths !== undefined) {
      throw new RangeError('reflectance_wavelength needs the six reflectance values as reflectance');
    }
    const ground = new Float32Array(12);
    ground[0] = -1; // the library's built-in table
    return { values: ground, count: 1, shape: [], width: 12 };
  }
  if (wavelengths === null || wavelengths === undefined) {
    const values = real('reflectance', reflectance);
    const rows = values.values.length;
    const ground = new Float32Array(12 * rows);
    for (let r = 0; r < rows; ++r) {
      ground.set(REFLECTANCE_WAVELENGTHS, 12 * r);
      ground.fill(values.values[r], 12 * r + 6, 12 * r + 12);
    }
    checkGround(ground, rows);
    return { values: ground, count: rows, shape: values.shape, width: 12 };
  }
  const v = sixEach('reflectance', reflectance);
  const w = sixEach('reflectance_wavelength', wavelengths);
  let shape;
  try {
    shape = batchShape([['reflectance', v], ['reflectance_wavelength', w]]);
  } catch {
    throw new RangeError(`reflectance ${shapeText(v.shape)} and reflectance_wavelength ${shapeText(w.shape)} do not `
      + 'broadcast together');
  }
  const vm = sourceIndex(v.values.length === 6 ? [] : v.shape, shape);
  const wm = sourceIndex(w.values.length === 6 ? [] : w.shape, shape);
  const rows = sizeOf(shape);
  const ground = new Float32Array(12 * rows);
  for (let r = 0; r < rows; ++r) {
    ground.set(w.values.subarray(6 * wm[r], 6 * wm[r] + 6), 12 * r);
    ground.set(v.values.subarray(6 * vm[r], 6 * vm[r] + 6), 12 * r + 6);
  }
  checkGround(ground, rows);
  return { values: ground, count: rows, shape, width: 12 };
}
