// The calls: the inputs read, broadcast and laid out in the module's
// memory, the batch loop run there, the results copied out and each
// rejected element's message composed.
import { wasm, withArena } from './module.js';
import {
  DEFAULT_AEROSOL_DEPTH, DEFAULT_PRESSURE, DEFAULT_TEMPERATURE, DEFAULT_WATER,
} from './tables.js';
import {
  finiteReal, flag, groundColumn, instantText, option, readTime, real, required, timeZone, unitCodes,
} from './inputs.js';
import { batchShape, pick, spread } from './broadcasting.js';
import { libraryTimes, readWallTime } from './time.js';
import { FRONT_ENDS, frontEndCode, positionMessage, spectralMessage, timeArgument } from './messages.js';
import { markTimeProblems, resultBlock, sameAxis } from './results.js';

// The columns of the module's batch loops: data and step (0 one value for
// every element, 1 one per element).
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
  const step = read.count === 1 ? 0 : 1;
  return [read.values instanceof Int32Array ? arena.ints(read.values) : arena.floats(read.values), step];
}

function checkObject(inputs, name) {
  if (inputs === null || typeof inputs !== 'object') throw new TypeError(`${name} takes an object of named inputs`);
}

const value = (read, i) => read.values[pick(read, i)];

// One element of plain numbers, hours within -12..12 and six whole
// numbers for the instant: written straight into a block of the module's
// memory kept for it, whose columns all have step 0. Null for any other
// call (and for a rejected element, whose message the batch path composes).
const ONE = wasm._malloc(128);
{
  const at = ONE >> 2;
  // latitude, longitude, time zone, pressure, temperature at 0..4, the
  // instant at 5..10, the columns at 12..23, the results at 24..29.
  [0, 1, 2, 5, 3, 4].forEach((slot, k) => {
    wasm.HEAP32[at + 12 + 2 * k] = ONE + 4 * slot;
    wasm.HEAP32[at + 13 + 2 * k] = 0;
  });
}

function onePosition(inputs) {
  const lat = inputs.latitude;
  const lon = inputs.longitude;
  const tz = inputs.time_zone ?? inputs.timeZone;
  const p = inputs.pressure ?? DEFAULT_PRESSURE;
  const t = inputs.temperature ?? DEFAULT_TEMPERATURE;
  const time = inputs.time;
  if (typeof lat !== 'number' || typeof lon !== 'number' || typeof tz !== 'number' || typeof p !== 'number'
    || typeof t !== 'number' || !(Math.abs(tz) <= 12) || !Array.isArray(time) || time.length !== 6) return null;
  for (let k = 0; k < 6; ++k) if (!Number.isInteger(time[k]) || Math.abs(time[k]) > 2147483647) return null;
  const f = wasm.HEAPF32;
  const i = wasm.HEAP32;
  const at = ONE >> 2;
  f[at] = lat;
  f[at + 1] = lon;
  f[at + 2] = tz;
  f[at + 3] = p;
  f[at + 4] = t;
  for (let k = 0; k < 6; ++k) i[at + 5 + k] = time[k];
  wasm._web_sun_positions(1, ONE + 48, ONE + 96, ONE + 100, ONE + 104, ONE + 108, ONE + 112, ONE + 116);
  if (i[at + 29] !== 0) return null;
  return {
    zenith: Float32Array.of(f[at + 24]),
    azimuth: Float32Array.of(f[at + 25]),
    air_mass: Float32Array.of(f[at + 26]),
    air_mass_pressure_corrected: Float32Array.of(f[at + 27]),
    day_of_year: Int32Array.of(i[at + 28]),
    status: Int32Array.of(0),
    messages: [''],
    shape: [],
  };
}

/**
 * The sun's position for every element of the broadcast inputs: zenith,
 * azimuth, air_mass, air_mass_pressure_corrected (Float32Array), day_of_year
 * and status (Int32Array), and messages (one string per element, "" where
 * the status is 0). Rejected elements hold NaN and day -999.
 */
export function sunPosition(inputs) {
  checkObject(inputs, 'sunPosition');
  const one = onePosition(inputs);
  if (one !== null) return one;
  const named = [
    ['latitude', real('latitude', required(inputs, 'latitude'))],
    ['longitude', real('longitude', required(inputs, 'longitude'))],
    ['time_zone', timeZone(required(inputs, 'time_zone', 'timeZone'))],
    ['time', readTime(required(inputs, 'time'))],
    ['pressure', real('pressure', option(inputs, 'pressure', null, DEFAULT_PRESSURE))],
    ['temperature', real('temperature', option(inputs, 'temperature', null, DEFAULT_TEMPERATURE))],
  ];
  const shape = batchShape(named);
  const n = spread(named, shape);
  const [lat, lon, tz, time, p, t] = named.map(([, r]) => r);
  const out = withArena((arena) => {
    const times = libraryTimes(arena, time, tz, n);
    const columns = writeColumns(arena, [column(arena, lat), column(arena, lon), times.zone, times.time,
      column(arena, p), column(arena, t)]);
    const block = resultBlock(arena, n, {
      floats: ['zenith', 'azimuth', 'air_mass', 'air_mass_pressure_corrected'], ints: ['day_of_year', 'status'],
    });
    const w = block.where;
    wasm._web_sun_positions(n, columns, w.zenith, w.azimuth, w.air_mass, w.air_mass_pressure_corrected, w.day_of_year,
      w.status);
    const result = block.copy();
    markTimeProblems(result.status, times.status);
    return result;
  });
  const messages = new Array(n);
  for (let i = 0; i < n; ++i) {
    const status = out.status[i];
    if (status === 0) {
      messages[i] = '';
      continue;
    }
    const k = pick(time, i);
    messages[i] = positionMessage(status,
      [value(lat, i), value(lon, i), tz.zone === null ? value(tz, i) : NaN, value(p, i), value(t, i)],
      time.parts.subarray(6 * k, 6 * k + 6), FRONT_ENDS.python, timeArgument(instantText(time, i), FRONT_ENDS.python),
      tz.zone);
  }
  out.messages = messages;
  out.shape = shape;
  return out;
}

// The inputs of spectrum(), read and broadcast: each by name, a
// sun-following surface's tilt the library's -1.
function spectrumInputs(inputs) {
  const named = [
    ['units', unitCodes(option(inputs, 'units', null, 'energy'))],
    ['latitude', real('latitude', required(inputs, 'latitude'))],
    ['longitude', real('longitude', required(inputs, 'longitude'))],
    ['time_zone', timeZone(required(inputs, 'time_zone', 'timeZone'))],
    ['time', readTime(required(inputs, 'time'))],
    ['pressure', real('pressure', option(inputs, 'pressure', null, DEFAULT_PRESSURE))],
    ['temperature', real('temperature', option(inputs, 'temperature', null, DEFAULT_TEMPERATURE))],
    ['tilt', real('tilt', option(inputs, 'tilt', null, 0))],
    ['aspect', real('aspect', option(inputs, 'aspect', null, 180))],
    // The library's own value where none is given (-1).
    ['angstrom', finiteReal('angstrom', option(inputs, 'angstrom', null, -1))],
    ['asymmetry', real('asymmetry', option(inputs, 'asymmetry', null, -1))],
    ['ozone', finiteReal('ozone', option(inputs, 'ozone', null, -1))],
    ['aerosol_depth', real('aerosol_depth', option(inputs, 'aerosol_depth', 'aerosolDepth', DEFAULT_AEROSOL_DEPTH))],
    ['water', real('water', option(inputs, 'water', null, DEFAULT_WATER))],
    ['tracking', flag('tracking', option(inputs, 'tracking', null, false))],
    ['reflectance', groundColumn(option(inputs, 'reflectance', null, null),
      option(inputs, 'reflectance_wavelength', 'reflectanceWavelength', null))],
  ];
  const shape = batchShape(named);
  const n = spread(named, shape);
  const get = Object.fromEntries(named);
  if (get.tracking.values.some(Boolean)) {
    const tilts = new Float32Array(n);
    for (let i = 0; i < n; ++i) tilts[i] = value(get.tracking, i) ? -1 : value(get.tilt, i);
    get.tilt = { values: tilts, count: n, shape };
  }
  return { get, shape, n };
}

// Element i's lines for its status, judged on what the library received
// (its six parts at `libraryAt` in the module's memory).
function spectrumMessage(get, i, status, libraryAt) {
  const { time, time_zone: tz } = get;
  const k = pick(time, i);
  return spectralMessage(status,
    [value(get.latitude, i), value(get.longitude, i), tz.zone === null ? value(tz, i) : NaN, value(get.pressure, i),
      value(get.temperature, i)],
    time.parts.subarray(6 * k, 6 * k + 6), wasm.HEAP32.slice(libraryAt, libraryAt + 6),
    [value(get.units, i), value(get.aerosol_depth, i), value(get.water, i), value(get.asymmetry, i),
      value(get.tilt, i), value(get.aspect, i)], FRONT_ENDS.python,
    timeArgument(instantText(time, i), FRONT_ENDS.python), tz.zone);
}

/**
 * Clear-sky spectra and the sun's position for every element of the
 * broadcast inputs. The spectra (extraterrestrial, direct, diffuse, global,
 * spectral_axis) are Float32Arrays of 122 values per element; zenith,
 * azimuth, air_mass, air_mass_pressure_corrected one per element; day_of_year,
 * status and units Int32Arrays; messages one string per element.
 */
export function spectrum(inputs) {
  checkObject(inputs, 'spectrum');
  const { get, shape, n } = spectrumInputs(inputs);
  const messages = new Array(n).fill('');
  const out = withArena((arena) => {
    const times = libraryTimes(arena, get.time, get.time_zone, n);
    const columns = writeColumns(arena, [
      column(arena, get.units), column(arena, get.latitude), column(arena, get.longitude), times.zone, times.time,
      column(arena, get.pressure), column(arena, get.temperature), column(arena, get.tilt), column(arena, get.aspect),
      column(arena, get.angstrom), column(arena, get.asymmetry), column(arena, get.ozone),
      column(arena, get.aerosol_depth), column(arena, get.water), column(arena, get.reflectance)]);
    const block = resultBlock(arena, n, {
      spectra: ['diffuse', 'direct', 'extraterrestrial', 'global', 'spectral_axis'],
      floats: ['zenith', 'azimuth', 'air_mass', 'air_mass_pressure_corrected'], ints: ['day_of_year', 'status'],
    });
    const w = block.where;
    const spectraTable = arena.ints([w.diffuse, w.direct, w.extraterrestrial, w.global, w.spectral_axis]);
    const sunTable = arena.ints([w.zenith, w.azimuth, w.air_mass, w.air_mass_pressure_corrected]);
    wasm._web_spectra(n, columns, spectraTable, sunTable, w.day_of_year, w.status);
    const result = block.copy();
    markTimeProblems(result.status, times.status);
    const [libraryTime, libraryStep] = times.time;
    for (let i = 0; i < n; ++i) {
      const status = result.status[i];
      if (status !== 0) messages[i] = spectrumMessage(get, i, status, (libraryTime >> 2) + 6 * libraryStep * i);
    }
    return result;
  });
  const units = get.units;
  const result = {
    extraterrestrial: out.extraterrestrial, direct: out.direct, diffuse: out.diffuse, global: out.global,
    spectral_axis: out.spectral_axis, zenith: out.zenith, azimuth: out.azimuth, air_mass: out.air_mass,
    air_mass_pressure_corrected: out.air_mass_pressure_corrected, day_of_year: out.day_of_year, status: out.status,
    units: units.count === 1 ? new Int32Array(n).fill(units.values[0]) : Int32Array.from(units.values),
  };
  sameAxis(result);
  result.messages = messages;
  result.shape = shape;
  return result;
}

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

// The day (year, month, day) of the `date` or `time` input, on the clock of
// `clock` (hours or a zone's name): an instant with its own offset, or a
// Date, falls on that clock's day.
function dayOf(date, clock) {
  let time;
  try {
    time = readTime(date);
  } catch (error) {
    if (typeof date === 'string') throw new RangeError(error.message.replace(/^time: /, 'date: '));
    throw error;
  }
  if (time.aware === null) return Array.from(time.parts.subarray(0, 3));
  const read = readWallTime(instantText(time, 0), clock);
  if (read.error) throw new RangeError(`date: ${read.error}`);
  return read.shown.slice(0, 3);
}

/**
 * The sun's day at a site: sunrise and sunset (the sun's centre on the
 * horizon, without refraction), solar noon, the day's length, the equation
 * of time and the declination, from the position engine's daily steps at
 * noon on the site's clock (time_zone: hours east of Greenwich, -14..14, or
 * a zone's name, whose offset at the day's noon is the clock's), as the
 * kestrum command's --events gives them.
 */
export function solarDay(inputs, { frontEnd = 'python' } = {}) {
  const who = frontEndCode(frontEnd);
  const latitude = Math.fround(required(inputs, 'latitude'));
  const longitude = Math.fround(required(inputs, 'longitude'));
  const clock = required(inputs, 'time_zone', 'timeZone');
  const zone = typeof clock === 'string' ? clock : '';
  const hours = zone === '' ? Math.fround(clock) : 0;
  const pressure = Math.fround(option(inputs, 'pressure', null, DEFAULT_PRESSURE));
  const temperature = Math.fround(option(inputs, 'temperature', null, DEFAULT_TEMPERATURE));
  const day = dayOf(option(inputs, 'date', null, null) ?? required(inputs, 'time'), zone === '' ? hours : zone);
  const result = withArena((arena) => {
    const out = arena.take(56);
    const status = wasm._web_solar_day_on(arena.floats([latitude, longitude, pressure, temperature]), arena.text(zone),
      hours, arena.ints(day), out);
    return { status, values: wasm.HEAPF64.slice(out >> 3, (out >> 3) + 7) };
  });
  if (result.status === -1) {
    throw new RangeError(withArena((arena) => wasm.UTF8ToString(wasm._web_unknown_zone_message(arena.text(zone)))));
  }
  const v = result.values;
  const kind = ['rises and sets', 'does not rise', 'does not set'][v[6]];
  const ordinary = v[6] === 0;
  const two = (x) => String(x).padStart(2, '0');
  const dateText = `${String(day[0]).padStart(4, '0')}-${two(day[1])}-${two(day[2])}`;
  return {
    status: result.status,
    message: positionMessage(result.status, [latitude, longitude, zone === '' ? hours : NaN, pressure, temperature],
      [day[0], day[1], day[2], 12, 0, 0], who, who === FRONT_ENDS.command ? `day ${dateText}` : `date=${dateText}`,
      zone === '' ? null : zone),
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

