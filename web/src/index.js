// The sun's position and clear-sky spectra in 122 bands, computed by the
// kestrum and marlux libraries compiled to WebAssembly: every value is the
// libraries' own result, bit for bit.
//
// Inputs are named as in the Python package (latitude, longitude, time_zone,
// time, pressure, temperature, tilt, aspect, tracking, aerosol_depth,
// angstrom, asymmetry, ozone, water, reflectance, reflectance_wavelength,
// units); each is a number or an array (plain or typed; arrays of arrays
// for more axes), and they are broadcast together as NumPy broadcasts them.
// Results are flat typed arrays in C order over the batch's shape, one value
// (or one row of 122 bands) per element.
import createKestrumModule from './kestrum_web.mjs';

const wasm = await createKestrumModule();
// The module reads the numbers of an option's text (a ground reflectance's
// pairs) with the package's reader.
wasm.readDecimal = readDecimal;

// The derived library's tables, as the module hands them out.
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

// The wavelengths at which one reflectance value is given to the library:
// those of its built-in table.
const REFLECTANCE_WAVELENGTHS = Float32Array.from(TABLES.reflectance_wavelengths);

// ---------------------------------------------------------------------------
// Memory of the module: every block taken for a call is given back after it.

// Small blocks of one call come out of one block of the module's memory
// (one allocation instead of one per array); large ones get their own.
const ARENA_BYTES = 16384;

class Arena {
  constructor() {
    this.blocks = [];
    this.base = 0;
    this.used = ARENA_BYTES;
  }
  take(bytes) {
    const size = (Math.max(8, bytes) + 7) & ~7;
    if (size > ARENA_BYTES / 4) return this.own(size);
    if (this.used + size > ARENA_BYTES) {
      this.base = this.own(ARENA_BYTES);
      this.used = 0;
    }
    const at = this.base + this.used;
    this.used += size;
    return at;
  }
  own(bytes) {
    const at = wasm._malloc(bytes);
    if (at === 0) throw new RangeError(`the module cannot allocate ${bytes} bytes for this batch`);
    this.blocks.push(at);
    return at;
  }
  floats(values) {
    const at = this.take(values.length * 4);
    wasm.HEAPF32.set(values, at >> 2);
    return at;
  }
  ints(values) {
    const at = this.take(values.length * 4);
    wasm.HEAP32.set(values, at >> 2);
    return at;
  }
  text(value) {
    const bytes = wasm.lengthBytesUTF8(value) + 1;
    const at = this.take(bytes);
    wasm.stringToUTF8(value, at, bytes);
    return at;
  }
  release() {
    for (const at of this.blocks) wasm._free(at);
    this.blocks = [];
    this.used = ARENA_BYTES;
  }
}

function withArena(body) {
  const arena = new Arena();
  try {
    return body(arena);
  } finally {
    arena.release();
  }
}

// ---------------------------------------------------------------------------
// Reading the inputs.

function isList(value) {
  return Array.isArray(value) || (ArrayBuffer.isView(value) && !(value instanceof DataView));
}

// An array of arrays (of any depth, rectangular) as its values in C order
// and its shape; a flat array (or typed array) has the shape [length].
function flatten(name, value) {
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

function describe(value) {
  if (value === null) return 'null';
  if (isList(value)) return `an array holding ${describe(value[0])}`;
  return `a value of type ${typeof value}`;
}

// A real input: its values as float32, their count (null for one value given
// as a number) and the shape of the array given ([] for a number).
function real(name, value) {
  if (typeof value === 'number') return { values: Float32Array.of(value), length: null, shape: [] };
  if (isList(value)) {
    const { flat, shape } = flatten(name, value);
    const values = new Float32Array(flat.length);
    for (let i = 0; i < flat.length; ++i) {
      if (typeof flat[i] !== 'number') {
        throw new TypeError(`${name} must be a real number or an array of real numbers, not ${describe(value)}`);
      }
      values[i] = flat[i];
    }
    return { values, length: flat.length, shape };
  }
  throw new TypeError(`${name} must be a real number or an array of real numbers, not ${describe(value)}`);
}

function flag(name, value) {
  if (typeof value === 'boolean' || typeof value === 'number') {
    return { values: [Boolean(value)], length: null, shape: [] };
  }
  if (isList(value)) {
    const { flat, shape } = flatten(name, value);
    const values = Array.from(flat, (v) => {
      if (typeof v !== 'boolean' && typeof v !== 'number') {
        throw new TypeError(`${name} must be true, false or an array of booleans, not ${describe(value)}`);
      }
      return Boolean(v);
    });
    return { values, length: flat.length, shape };
  }
  throw new TypeError(`${name} must be true, false or an array of booleans, not ${describe(value)}`);
}

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;

function clipInt32(v) {
  return Math.min(INT32_MAX, Math.max(INT32_MIN, Math.trunc(v)));
}

// "YYYY-MM-DDTHH:MM[:SS]" read as the commands read it (24:00:00 included),
// or with a fraction of a second (dropped), or a date alone (its midnight);
// null when the text is none of these.
function parseInstantText(text) {
  const trimmed = text.trim().replace(/(:\d{2})\.\d*$/, '$1');
  const dateOnly = /^\d{4}-\d{2}-\d{2}$/.test(trimmed);
  const read = readInstant(dateOnly ? `${trimmed}T00:00` : trimmed);
  return read.parts ?? null;
}

// The civil date and time of a count of seconds since 1970 on a clock.
function civilParts(seconds) {
  const d = new Date(seconds * 1000);
  return [d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds()];
}

function formatParts(p) {
  const two = (v) => String(v).padStart(2, '0');
  return `${String(p[0]).padStart(4, '0')}-${two(p[1])}-${two(p[2])}T${two(p[3])}:${two(p[4])}:${two(p[5])}`;
}

// One instant: { parts, utc, text } — the six parts as given (a Date's are
// UTC) and the text the messages quote.
function readOneInstant(value) {
  if (typeof value === 'string') {
    const parts = parseInstantText(value);
    if (parts === null) throw new RangeError(`time: cannot read '${value}' as an instant (YYYY-MM-DDTHH:MM[:SS])`);
    return { parts, utc: false, text: value };
  }
  if (value instanceof Date) {
    const ms = value.getTime();
    if (Number.isNaN(ms)) return { parts: [-1, -1, -1, -1, -1, -1], utc: false, text: 'NaT' };
    const parts = civilParts(Math.floor(ms / 1000));
    return { parts, utc: true, text: formatParts(parts) };
  }
  return null;
}

// The time input: instants as strings or Dates (one, or an array of any
// shape), or the six integer parts of each instant (an array of six, an
// array of arrays with a last axis of six, or a flat list of 6 x count
// integers).
function readTime(value) {
  const one = readOneInstant(value);
  if (one !== null) return { instants: [one], length: null, shape: [] };
  if (isList(value)) {
    const { flat, shape } = flatten('time', value);
    if (flat.length > 0 && (typeof flat[0] === 'string' || flat[0] instanceof Date)) {
      const instants = Array.from(flat, (v) => {
        const read = readOneInstant(v);
        if (read === null) throw new TypeError(`time: an array of instants cannot hold ${describe(v)}`);
        return read;
      });
      return { instants, length: instants.length, shape };
    }
    if (Array.from(flat).some((v) => typeof v !== 'number' || !Number.isFinite(v))) {
      throw new TypeError('time must be instants (ISO-8601 strings or Dates) or whole numbers, six per instant');
    }
    const nested = shape.length > 1;
    if ((nested && shape[shape.length - 1] !== 6) || flat.length % 6 !== 0 || flat.length === 0) {
      throw new RangeError('time given as integers must have six per instant (year, month, day, hour, minute, '
        + `second), as a last axis of 6; this one has ${nested ? `shape (${shape.join(', ')})` : flat.length}`);
    }
    const count = flat.length / 6;
    const instants = [];
    for (let i = 0; i < count; ++i) {
      const parts = Array.from(flat.slice(6 * i, 6 * i + 6), clipInt32);
      instants.push({ parts, utc: false, text: formatParts(parts) });
    }
    const single = !nested && count === 1 && !(ArrayBuffer.isView(value) && value.length > 6);
    return { instants, length: single ? null : count, shape: single ? [] : nested ? shape.slice(0, -1) : [count] };
  }
  throw new TypeError('time must be instants (ISO-8601 strings or Dates) or whole numbers with six per instant, '
    + `not ${describe(value)}`);
}

function shapeText(shape) {
  return `(${shape.join(', ')}${shape.length === 1 ? ',' : ''})`;
}

// The shape the inputs broadcast to, as NumPy broadcasts them (axes matched
// from the last; each of one length or 1), or RangeError naming them.
function batchShape(named) {
  const shape = [];
  for (const [, read] of named) {
    const s = read.shape;
    for (let k = 1; k <= s.length; ++k) {
      const at = shape.length - k;
      if (at < 0) shape.unshift(s[s.length - k]);
      else if (shape[at] === 1) shape[at] = s[s.length - k];
      else if (s[s.length - k] !== 1 && s[s.length - k] !== shape[at]) {
        const listed = named.filter(([, r]) => r.shape.length > 0).map(([n, r]) => `${n} ${shapeText(r.shape)}`);
        throw new RangeError(`the inputs do not broadcast together: ${listed.join(', ')}`);
      }
    }
  }
  return shape;
}

function sizeOf(shape) {
  return shape.reduce((a, b) => a * b, 1);
}

// For each element of `shape`, in C order, the index of its value in an
// input of shape `from` broadcast to it.
function sourceIndex(from, shape) {
  const n = sizeOf(shape);
  const map = new Int32Array(n);
  const offset = shape.length - from.length;
  const strides = new Array(from.length).fill(0);
  for (let k = from.length - 1, step = 1; k >= 0; --k) {
    strides[k] = from[k] === 1 ? 0 : step;
    step *= from[k];
  }
  const at = new Array(shape.length).fill(0);
  for (let i = 0; i < n; ++i) {
    let j = 0;
    for (let k = 0; k < from.length; ++k) j += at[offset + k] * strides[k];
    map[i] = j;
    for (let k = shape.length - 1; k >= 0; --k) {
      if (++at[k] < shape[k]) break;
      at[k] = 0;
    }
  }
  return map;
}

// Each input laid out for the module: one value for every element, or one
// per element of the batch in C order (`width` numbers each for `field`).
function spread(named, shape) {
  const n = sizeOf(shape);
  for (const [, read] of named) {
    const count = read.instants ? read.instants.length : read.values.length / (read.width ?? 1);
    const same = read.shape.length === shape.length && read.shape.every((d, k) => d === shape[k]);
    if (count === 1 || same) continue;
    const map = sourceIndex(read.shape, shape);
    if (read.instants) {
      read.instants = Array.from(map, (j) => read.instants[j]);
    } else {
      const width = read.width ?? 1;
      const values = new read.values.constructor(n * width);
      for (let i = 0; i < n; ++i) {
        for (let k = 0; k < width; ++k) values[i * width + k] = read.values[map[i] * width + k];
      }
      read.values = values;
      if (read.rows !== undefined) read.rows = n;
    }
    read.length = n;
  }
  return n;
}

// The value of input `read` for element i (a broadcast input has one).
function pick(read, i) {
  return read.values.length === 1 ? 0 : i;
}

// The libraries' six parts of element i's instant: a UTC instant goes to
// the local standard time of its element's time zone.
function libraryParts(time, i, hours) {
  const instant = time.instants[time.instants.length === 1 ? 0 : i];
  if (!instant.utc) return instant.parts;
  const offset = Number.isFinite(hours) ? Math.round(hours * 3600) : 0;
  const seconds = Date.UTC(instant.parts[0], instant.parts[1] - 1, instant.parts[2], instant.parts[3],
    instant.parts[4], instant.parts[5]) / 1000;
  return civilParts(seconds + offset);
}

// A column of the module's batch loops: data and step (0 broadcast, 1 per element).
function writeColumns(arena, columns) {
  const at = arena.take(columns.length * 8);
  const heap = wasm.HEAP32;
  columns.forEach(([data, step], k) => {
    heap[(at >> 2) + 2 * k] = data;
    heap[(at >> 2) + 2 * k + 1] = step;
  });
  return at;
}

function column(arena, read) {
  return [arena.floats(read.values), read.values.length === 1 ? 0 : 1];
}

function copyFloats(at, count) {
  const out = new Float32Array(count);
  out.set(wasm.HEAPF32.subarray(at >> 2, (at >> 2) + count));
  return out;
}

function copyInts(at, count) {
  const out = new Int32Array(count);
  out.set(wasm.HEAP32.subarray(at >> 2, (at >> 2) + count));
  return out;
}

// The sun's position of `n` elements out of the module: `sun` holds the
// zenith, azimuth and the two air masses.
function copySun(sun, dayOfYear, status, n) {
  return {
    zenith: copyFloats(sun[0], n),
    azimuth: copyFloats(sun[1], n),
    air_mass: copyFloats(sun[2], n),
    air_mass_pressure_corrected: copyFloats(sun[3], n),
    day_of_year: copyInts(dayOfYear, n),
    status: copyInts(status, n),
  };
}

function option(inputs, snake, camel, fallback) {
  if (inputs[snake] !== undefined && inputs[snake] !== null) return inputs[snake];
  if (camel && inputs[camel] !== undefined && inputs[camel] !== null) return inputs[camel];
  return fallback;
}

function required(inputs, snake, camel) {
  const value = option(inputs, snake, camel, undefined);
  if (value === undefined) throw new TypeError(`${snake} is required`);
  return value;
}

// ---------------------------------------------------------------------------
// Messages, from the derived library's table of limits in the module: in the
// words of the Python package (latitude=95 ...) unless the commands' are
// asked for (latitude (--latitude) 95 ...).

const FRONT_ENDS = Object.freeze({ command: 0, python: 1 });

function frontEndCode(frontEnd = 'python') {
  if (!(frontEnd in FRONT_ENDS)) {
    throw new RangeError(`frontEnd must be one of ${Object.keys(FRONT_ENDS).map((k) => `'${k}'`).join(', ')}, `
      + `not '${frontEnd}'`);
  }
  return FRONT_ENDS[frontEnd];
}

// What names the instant in a message: the command's option with the text
// given, or the keyword with it.
function timeArgument(instant, who, name = 'time') {
  const text = instant && instant.text ? instant.text : null;
  if (who === FRONT_ENDS.command) return text === null ? `--${name}` : `--${name} ${text}`;
  return text === null ? name : `${name}=${text}`;
}

function positionMessage(status, site, instant, who, argument = timeArgument(instant, who)) {
  if (status === 0) return '';
  return withArena((arena) => {
    const text = wasm._web_position_messages(status, arena.floats(site), arena.ints(instant.parts), who,
      arena.text(argument));
    return wasm.UTF8ToString(text);
  });
}

function spectralMessage(status, site, instant, libraryTime, model, who) {
  if (status === 0) return '';
  return withArena((arena) => {
    const text = wasm._web_spectral_messages(status, arena.floats(site), arena.ints(instant.parts),
      arena.ints(libraryTime), arena.floats(model), who, arena.text(timeArgument(instant, who)));
    return wasm.UTF8ToString(text);
  });
}

/**
 * The message for a status of the kestrum export, for one element's inputs;
 * "" for 0. In the Python package's words, or the kestrum command's (without
 * its "kestrum: " prefix) with `{ frontEnd: 'command' }`.
 */
export function statusMessage(status, inputs = {}, { frontEnd = 'python' } = {}) {
  const who = frontEndCode(frontEnd);
  const site = [option(inputs, 'latitude', null, NaN), option(inputs, 'longitude', null, NaN),
    option(inputs, 'time_zone', 'timeZone', NaN), option(inputs, 'pressure', null, NaN),
    option(inputs, 'temperature', null, NaN)];
  const time = inputs.time === undefined ? null : readTime(inputs.time).instants[0];
  return positionMessage(status | 0, site, time ?? { parts: [0, 0, 0, 0, 0, 0], text: null }, who);
}

/**
 * The message for a status of the marlux export, naming every rejected input
 * at once; "" for 0. In the Python package's words, or the marlux command's
 * with `{ frontEnd: 'command' }`.
 */
export function spectrumStatusMessage(status, inputs = {}, { frontEnd = 'python' } = {}) {
  const who = frontEndCode(frontEnd);
  const hours = option(inputs, 'time_zone', 'timeZone', NaN);
  const site = [option(inputs, 'latitude', null, NaN), option(inputs, 'longitude', null, NaN), hours,
    option(inputs, 'pressure', null, DEFAULT_PRESSURE), option(inputs, 'temperature', null, DEFAULT_TEMPERATURE)];
  const time = inputs.time === undefined ? { instants: [{ parts: [0, 0, 0, 0, 0, 0], utc: false, text: null }] }
    : readTime(inputs.time);
  const units = unitCodes(option(inputs, 'units', null, 'energy')).values[0];
  const model = [units, option(inputs, 'aerosol_depth', 'aerosolDepth', DEFAULT_AEROSOL_DEPTH),
    option(inputs, 'water', null, DEFAULT_WATER), option(inputs, 'asymmetry', null, -1),
    option(inputs, 'tilt', null, 0), option(inputs, 'aspect', null, 180)];
  return spectralMessage(status | 0, site, time.instants[0], libraryParts(time, 0, hours), model, who);
}

// ---------------------------------------------------------------------------
// Option values read from text, with the commands' words for what is refused.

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

function optionMessage(kind, what, text, value = 0) {
  return withArena((arena) => wasm.UTF8ToString(wasm._web_option_message(kind, arena.text(what), arena.text(text),
    value)));
}

/** "WHAT: 'TEXT' is not a number (...)", as the commands refuse a number. */
export function notANumberMessage(what, text) {
  return optionMessage(0, String(what), String(text));
}

/** The commands' words for a time zone that is neither hours nor a zone's name. */
export function timeZoneTextMessage(text) {
  return optionMessage(1, '', String(text));
}

/** The commands' words for an offset beyond any zone on Earth, quoting its text. */
export function timeZoneRangeMessage(text) {
  return optionMessage(2, '', String(text));
}

/** The commands' words for an elevation outside the accepted range. */
export function elevationRangeMessage(elevation) {
  return optionMessage(3, '', '', elevation);
}

/** The commands' words for an ozone column that is neither a number of 0 or more nor 'estimate'. */
export function ozoneTextMessage(text) {
  return optionMessage(4, '', String(text));
}

/**
 * A ground reflectance written as the commands take it: one value 0..1 for
 * all wavelengths, or six wavelength=value pairs in ascending wavelength,
 * comma-separated (spaces around an item are ignored). { reflectance,
 * reflectance_wavelength } (six values each)
 * or { error } with the commands' words.
 */
export function readReflectance(text) {
  const items = String(text).split(',').map((item) => item.trim());
  return withArena((arena) => {
    const joined = arena.text(items.join('\0'));
    const ground = arena.take(48);
    const why = wasm.UTF8ToString(wasm._web_read_reflectance(items.length, joined, ground));
    if (why !== '') return { error: why };
    const values = copyFloats(ground, 12);
    return { reflectance_wavelength: Array.from(values.subarray(0, 6)), reflectance: Array.from(values.subarray(6)) };
  });
}

// ---------------------------------------------------------------------------
// The sun's position.

/**
 * The sun's position for every element of the broadcast inputs: zenith,
 * azimuth, air_mass, air_mass_pressure_corrected (Float32Array), day_of_year
 * and status (Int32Array), and messages (one string per element, "" where
 * the status is 0). Rejected elements hold NaN and day -999.
 */
export function sunPosition(inputs) {
  if (inputs === null || typeof inputs !== 'object') throw new TypeError('sunPosition takes an object of named inputs');
  const named = [
    ['latitude', real('latitude', required(inputs, 'latitude'))],
    ['longitude', real('longitude', required(inputs, 'longitude'))],
    ['time_zone', real('time_zone', required(inputs, 'time_zone', 'timeZone'))],
    ['time', readTime(required(inputs, 'time'))],
    ['pressure', real('pressure', option(inputs, 'pressure', null, DEFAULT_PRESSURE))],
    ['temperature', real('temperature', option(inputs, 'temperature', null, DEFAULT_TEMPERATURE))],
  ];
  const shape = batchShape(named);
  const n = spread(named, shape);
  const [lat, lon, tz, time, p, t] = named.map(([, r]) => r);
  const dateTime = new Int32Array(6 * n);
  for (let i = 0; i < n; ++i) dateTime.set(libraryParts(time, i, tz.values[pick(tz, i)]), 6 * i);

  const out = withArena((arena) => {
    const columns = writeColumns(arena, [column(arena, lat), column(arena, lon), column(arena, tz),
      [arena.ints(dateTime), 1], column(arena, p), column(arena, t)]);
    const results = Array.from({ length: 6 }, () => arena.take(4 * n));
    wasm._web_sun_positions(n, columns, ...results);
    return copySun(results.slice(0, 4), results[4], results[5], n);
  });
  out.messages = Array.from(out.status, (status, i) => positionMessage(status,
    [lat.values[pick(lat, i)], lon.values[pick(lon, i)], tz.values[pick(tz, i)], p.values[pick(p, i)],
      t.values[pick(t, i)]], time.instants[time.instants.length === 1 ? 0 : i], FRONT_ENDS.python));
  out.shape = shape;
  return out;
}

// ---------------------------------------------------------------------------
// Spectra.

function unitCodes(units) {
  const code = (u) => {
    if (typeof u === 'string') {
      if (!(u in UNITS)) {
        throw new RangeError(`units must be one of ${Object.keys(UNITS).map((k) => `'${k}'`).join(', ')}, not '${u}'`);
      }
      return UNITS[u];
    }
    if (typeof u === 'number' && Number.isFinite(u)) return clipInt32(u);
    throw new TypeError(`units must be a unit system's name (${Object.keys(UNITS).join(', ')}) or code, not ${describe(u)}`);
  };
  if (isList(units)) {
    const { flat, shape } = flatten('units', units);
    return { values: Int32Array.from(Array.from(flat, code)), length: flat.length, shape };
  }
  return { values: Int32Array.of(code(units)), length: null, shape: [] };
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

// The library's twelve ground-reflectance values per element.
function groundColumn(reflectance, wavelengths) {
  if (reflectance === null || reflectance === undefined) {
    if (wavelengths !== null && wavelengths !== undefined) {
      throw new RangeError('reflectance_wavelength needs the six reflectance values as reflectance');
    }
    const ground = new Float32Array(12);
    ground[0] = -1; // the library's built-in table
    return { values: ground, length: null, shape: [], width: 12, rows: 1 };
  }
  if (wavelengths === null || wavelengths === undefined) {
    const values = real('reflectance', reflectance);
    const rows = values.values.length;
    const ground = new Float32Array(12 * rows);
    for (let r = 0; r < rows; ++r) {
      ground.set(REFLECTANCE_WAVELENGTHS, 12 * r);
      ground.fill(values.values[r], 12 * r + 6, 12 * r + 12);
    }
    return { values: ground, length: values.length, shape: values.shape, width: 12, rows };
  }
  const v = sixEach('reflectance', reflectance);
  const w = sixEach('reflectance_wavelength', wavelengths);
  const pair = [['reflectance', v], ['reflectance_wavelength', w]];
  let shape;
  try {
    shape = batchShape(pair);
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
  return { values: ground, length: shape.length === 0 ? null : rows, shape, width: 12, rows };
}

/**
 * Clear-sky spectra and the sun's position for every element of the
 * broadcast inputs. The spectra (extraterrestrial, direct, diffuse, global,
 * spectral_axis) are Float32Arrays of 122 values per element; zenith,
 * azimuth, air_mass, air_mass_pressure_corrected one per element; day_of_year,
 * status and units Int32Arrays; messages one string per element.
 */
export function spectrum(inputs) {
  if (inputs === null || typeof inputs !== 'object') throw new TypeError('spectrum takes an object of named inputs');
  const angstrom = option(inputs, 'angstrom', null, -1);
  const asymmetry = option(inputs, 'asymmetry', null, -1);
  const ozone = option(inputs, 'ozone', null, -1);
  const ground = groundColumn(option(inputs, 'reflectance', null, null),
    option(inputs, 'reflectance_wavelength', 'reflectanceWavelength', null));
  const named = [
    ['units', unitCodes(option(inputs, 'units', null, 'energy'))],
    ['latitude', real('latitude', required(inputs, 'latitude'))],
    ['longitude', real('longitude', required(inputs, 'longitude'))],
    ['time_zone', real('time_zone', required(inputs, 'time_zone', 'timeZone'))],
    ['time', readTime(required(inputs, 'time'))],
    ['pressure', real('pressure', option(inputs, 'pressure', null, DEFAULT_PRESSURE))],
    ['temperature', real('temperature', option(inputs, 'temperature', null, DEFAULT_TEMPERATURE))],
    ['tilt', real('tilt', option(inputs, 'tilt', null, 0))],
    ['aspect', real('aspect', option(inputs, 'aspect', null, 180))],
    ['angstrom', real('angstrom', angstrom)],
    ['asymmetry', real('asymmetry', asymmetry)],
    ['ozone', real('ozone', ozone)],
    ['aerosol_depth', real('aerosol_depth', option(inputs, 'aerosol_depth', 'aerosolDepth', DEFAULT_AEROSOL_DEPTH))],
    ['water', real('water', option(inputs, 'water', null, DEFAULT_WATER))],
    ['tracking', flag('tracking', option(inputs, 'tracking', null, false))],
    ['reflectance', ground],
  ];
  const shape = batchShape(named);
  const n = spread(named, shape);
  const get = Object.fromEntries(named);
  // A negative tilt is the library's sun-following surface.
  const tracking = get.tracking;
  if (tracking.values.some(Boolean)) {
    const tilts = new Float32Array(n);
    for (let i = 0; i < n; ++i) {
      tilts[i] = tracking.values[pick(tracking, i)] ? -1 : get.tilt.values[pick(get.tilt, i)];
    }
    get.tilt = { values: tilts, length: n, shape };
  }
  const tz = get.time_zone;
  const dateTime = new Int32Array(6 * n);
  for (let i = 0; i < n; ++i) dateTime.set(libraryParts(get.time, i, tz.values[pick(tz, i)]), 6 * i);

  const bands = n * BANDS;
  const out = withArena((arena) => {
    const columns = writeColumns(arena, [
      [arena.ints(get.units.values), get.units.values.length === 1 ? 0 : 1],
      column(arena, get.latitude), column(arena, get.longitude), column(arena, tz), [arena.ints(dateTime), 1],
      column(arena, get.pressure), column(arena, get.temperature), column(arena, get.tilt), column(arena, get.aspect),
      column(arena, get.angstrom), column(arena, get.asymmetry), column(arena, get.ozone),
      column(arena, get.aerosol_depth), column(arena, get.water),
      [arena.floats(ground.values), ground.rows === 1 ? 0 : 1]]);
    // The five spectra in one block, copied out at once; each result is a view of its part.
    const block = arena.take(4 * 5 * bands);
    const spectra = Array.from({ length: 5 }, (_, k) => block + 4 * k * bands);
    const sun = Array.from({ length: 4 }, () => arena.take(4 * n));
    const spectraTable = arena.ints(spectra);
    const sunTable = arena.ints(sun);
    const doy = arena.take(4 * n);
    const status = arena.take(4 * n);
    wasm._web_spectra(n, columns, spectraTable, sunTable, doy, status);
    const all = copyFloats(block, 5 * bands);
    const part = (k) => all.subarray(k * bands, (k + 1) * bands);
    return {
      extraterrestrial: part(2),
      direct: part(1),
      diffuse: part(0),
      global: part(3),
      spectral_axis: part(4),
      ...copySun(sun, doy, status, n),
    };
  });
  const value = (name, i) => get[name].values[pick(get[name], i)];
  out.units = Int32Array.from({ length: n }, (_, i) => value('units', i));
  // A batch of one unit system has that system's one axis for every element,
  // a rejected one's included, as the Python package gives it.
  const code = out.units[0];
  if (n > 0 && out.units.every((u) => u === code) && code in SPECTRUM_UNITS) {
    const axis = bandAxis(code);
    for (let i = 0; i < n; ++i) out.spectral_axis.set(axis, BANDS * i);
  }
  out.messages = Array.from(out.status, (status, i) => spectralMessage(status,
    [value('latitude', i), value('longitude', i), value('time_zone', i), value('pressure', i), value('temperature', i)],
    get.time.instants[get.time.instants.length === 1 ? 0 : i], dateTime.subarray(6 * i, 6 * i + 6),
    [value('units', i), value('aerosol_depth', i), value('water', i), value('asymmetry', i), value('tilt', i),
      value('aspect', i)], FRONT_ENDS.python));
  out.shape = shape;
  return out;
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

// ---------------------------------------------------------------------------
// The day's events.

/**
 * "06:12:09", with "+1d" or "-1d" for a time on the next or previous day, as
 * the kestrum command writes the day's events.
 */
export function clockText(minutes) {
  // Rounded to the second, halves away from zero.
  const scaled = minutes * 60;
  let seconds = Math.sign(scaled) * Math.round(Math.abs(scaled));
  let day = 0;
  while (seconds < 0) { seconds += 86400; day -= 1; }
  while (seconds >= 86400) { seconds -= 86400; day += 1; }
  const two = (v) => String(v).padStart(2, '0');
  const text = `${two(Math.floor(seconds / 3600))}:${two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
  return text + (day > 0 ? '+1d' : day < 0 ? '-1d' : '');
}

/**
 * The offset beyond +-12 h (up to +-14) moved by whole hours into the
 * libraries' -12..12, as the commands do: [library hours, hours moved].
 */
export function libraryTimeZone(hours) {
  let shift = 0;
  if (hours > 12) shift = Math.ceil(hours - 12);
  else if (hours < -12) shift = -Math.ceil(-12 - hours);
  return [Math.fround(Math.fround(hours) - shift), shift];
}

/** The instant `seconds` after the six parts `parts`, as six parts. */
export function instantAfter(parts, seconds) {
  return withArena((arena) => {
    const at = arena.ints(parts);
    wasm._web_instant_after(at, seconds);
    return Array.from(copyInts(at, 6));
  });
}

/**
 * Reads "YYYY-MM-DDTHH:MM[:SS]" as the commands do: { parts } or { error }
 * with the commands' words for what is wrong.
 */
export function readInstant(text) {
  return withArena((arena) => {
    const parts = arena.take(24);
    const why = wasm.UTF8ToString(wasm._web_read_time(arena.text(String(text)), parts));
    return why === '' ? { parts: Array.from(copyInts(parts, 6)) } : { error: why };
  });
}

/**
 * The sun's day at a site: sunrise and sunset (the sun's centre on the
 * horizon, without refraction), solar noon, the day's length, the equation
 * of time and the declination, from the position engine's daily steps at
 * noon on the site's clock (time_zone hours east of Greenwich, -14..14).
 */
export function solarDay(inputs, { frontEnd = 'python' } = {}) {
  const who = frontEndCode(frontEnd);
  const latitude = Math.fround(required(inputs, 'latitude'));
  const longitude = Math.fround(required(inputs, 'longitude'));
  const hours = Math.fround(required(inputs, 'time_zone', 'timeZone'));
  const pressure = Math.fround(option(inputs, 'pressure', null, DEFAULT_PRESSURE));
  const temperature = Math.fround(option(inputs, 'temperature', null, DEFAULT_TEMPERATURE));
  const date = option(inputs, 'date', null, null) ?? required(inputs, 'time');
  const day = typeof date === 'string' ? (parseInstantText(date.length === 10 ? `${date}T00:00` : date)
    ?? (() => { throw new RangeError(`date: cannot read '${date}' as a date (YYYY-MM-DD)`); })())
    : readTime(date).instants[0].parts;
  const [libraryHours, shift] = libraryTimeZone(hours);
  const noon = instantAfter([day[0], day[1], day[2], 12, 0, 0], -3600 * shift);
  const site = [latitude, longitude, libraryHours, pressure, temperature];
  const clockShift = Math.round(60 * hours) - 60 * libraryHours;
  const result = withArena((arena) => {
    const out = arena.take(56);
    const status = wasm._web_solar_day(arena.floats(site), arena.ints(noon), clockShift, out);
    return { status, values: wasm.HEAPF64.slice(out >> 3, (out >> 3) + 7) };
  });
  const v = result.values;
  const kind = ['rises and sets', 'does not rise', 'does not set'][v[6]];
  const ordinary = v[6] === 0;
  const dateText = formatParts([day[0], day[1], day[2], 0, 0, 0]).slice(0, 10);
  return {
    status: result.status,
    message: positionMessage(result.status, site, { parts: [day[0], day[1], day[2], 12, 0, 0] }, who,
      who === FRONT_ENDS.command ? `day ${dateText}` : `date=${dateText}`),
    date: dateText,
    sun: result.status === 0 ? kind : null,
    sunrise_minutes: ordinary ? v[0] : null,
    sunset_minutes: ordinary ? v[1] : null,
    solar_noon_minutes: v[2],
    sunrise: ordinary && result.status === 0 ? clockText(v[0]) : null,
    sunset: ordinary && result.status === 0 ? clockText(v[1]) : null,
    solar_noon: result.status === 0 ? clockText(v[2]) : null,
    day_length_h: v[3],
    equation_of_time_min: v[4],
    declination_deg: v[5],
  };
}

// ---------------------------------------------------------------------------
// Numbers as the commands write them.

/** `value` with `decimals` digits after the point, as the summaries write it ("%.*f"). */
export function fixed(value, decimals) {
  return withArena(() => wasm.UTF8ToString(wasm._web_fixed(value, decimals)));
}

/** `value` as C's "%g" writes it (a float32 input widened), as the commands quote a rejected value. */
export function general(value) {
  return withArena(() => wasm.UTF8ToString(wasm._web_general(value)));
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

/** The size of the module's memory, bytes (it grows, and never shrinks). */
export function memoryBytes() {
  return wasm.HEAP8.buffer.byteLength;
}

/** The zenith angle the libraries return for a sun held 9 degrees below the horizon. */
export function cappedZenith(pressure = DEFAULT_PRESSURE, temperature = DEFAULT_TEMPERATURE) {
  return wasm._web_capped_zenith(pressure, temperature);
}

/** The commands' sentence for a sun held 9 degrees below the horizon. */
export const CAPPED_SUN_SENTENCE = wasm.UTF8ToString(wasm._web_capped_sentence());
