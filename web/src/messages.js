// Messages, from the derived library's table of limits and its composer in
// the module: in the words of the Python package (latitude=95 ...) unless
// the commands' are asked for (latitude (--latitude) 95 ...).
import { wasm, withArena, textAt } from './module.js';
import {
  DEFAULT_AEROSOL_DEPTH, DEFAULT_PRESSURE, DEFAULT_TEMPERATURE, DEFAULT_WATER, FIELD_NUMBERS,
} from './tables.js';
import { option, readTime, instantText, unitCodes, timeZone } from './inputs.js';
import { MISSING_TIME, UNCLEAR_TIME, libraryTimes } from './time.js';

export const FRONT_ENDS = Object.freeze({ command: 0, python: 1 });

export function frontEndCode(frontEnd = 'python') {
  if (!(frontEnd in FRONT_ENDS)) {
    throw new RangeError(`frontEnd must be one of ${Object.keys(FRONT_ENDS).map((k) => `'${k}'`).join(', ')}, `
      + `not '${frontEnd}'`);
  }
  return FRONT_ENDS[frontEnd];
}

// What names the instant in a message: the command's option with the text
// given, or the keyword with it.
export function timeArgument(text, who, name = 'time') {
  if (who === FRONT_ENDS.command) return text === null ? `--${name}` : `--${name} ${text}`;
  return text === null ? name : `${name}=${text}`;
}

// The lines of an instant that is missing or that a zone's clocks skip or
// repeat; "" for a status without those bits.
function timeProblemLines(status, zone, argument) {
  if ((status & (MISSING_TIME | UNCLEAR_TIME)) === 0) return '';
  return withArena((arena) => textAt(wasm._web_time_problem_lines(status, arena.text(zone ?? ''), arena.text(argument))));
}

/**
 * The lines for a kestrum status: `site` is latitude, longitude, time zone,
 * pressure, temperature; `parts` the six parts the message quotes.
 */
export function positionMessage(status, site, parts, who, argument, zone = null, notGiven = 0) {
  if (status === 0) return '';
  const problems = timeProblemLines(status, zone, argument);
  if (problems !== '') return problems;
  return withArena((arena) => textAt(wasm._web_position_messages(status, arena.floats(site), arena.ints(parts), who,
    arena.text(argument), notGiven)));
}

/** The lines for a marlux status, judged on the inputs the library received (`libraryParts`). */
export function spectralMessage(status, site, parts, libraryParts, model, who, argument, zone = null, notGiven = 0) {
  if (status === 0) return '';
  const problems = timeProblemLines(Math.max(status, 0), zone, argument);
  if (problems !== '') return problems;
  return withArena((arena) => textAt(wasm._web_spectral_messages(status, arena.floats(site), arena.ints(parts),
    arena.ints(libraryParts), arena.floats(model), who, arena.text(argument), notGiven)));
}

// The mask of the values a caller of statusMessage or spectrumStatusMessage
// did not give (a zone's name gives no hours to quote): the lines leave
// them out, as the Python package's do.
function notGivenMask(inputs, names) {
  let mask = 0;
  const leftOut = (field) => { mask |= 1 << FIELD_NUMBERS[field]; };
  for (const [name, camel, field] of names) {
    const value = option(inputs, name, camel, undefined);
    if (value === undefined || typeof value === 'string') leftOut(field);
  }
  if (inputs.time === undefined) for (const part of ['year', 'month', 'day', 'hour', 'minute', 'second']) leftOut(part);
  return mask;
}

const SITE_NAMES = [['latitude', null, 'latitude'], ['longitude', null, 'longitude'], ['time_zone', 'timeZone', 'time_zone'],
  ['pressure', null, 'pressure'], ['temperature', null, 'temperature']];
const MODEL_NAMES = [['units', null, 'units'], ['aerosol_depth', 'aerosolDepth', 'aerosol_depth'],
  ['water', null, 'water_vapour'], ['asymmetry', null, 'asymmetry'], ['tilt', null, 'tilt'], ['aspect', null, 'aspect']];

function statusTime(inputs) {
  if (inputs.time === undefined) return { parts: new Int32Array(6), text: null, time: null };
  const time = readTime(inputs.time);
  return { parts: time.parts.subarray(0, 6), text: instantText(time, 0), time };
}

/**
 * The message for a status of the kestrum export, for one element's inputs;
 * "" for 0. In the Python package's words, or the kestrum command's (without
 * its "kestrum: " prefix) with `{ frontEnd: 'command' }`.
 */
export function statusMessage(status, inputs = {}, { frontEnd = 'python' } = {}) {
  const who = frontEndCode(frontEnd);
  const zone = option(inputs, 'time_zone', 'timeZone', NaN);
  const named = typeof zone === 'string';
  const site = [option(inputs, 'latitude', null, NaN), option(inputs, 'longitude', null, NaN), named ? NaN : zone,
    option(inputs, 'pressure', null, NaN), option(inputs, 'temperature', null, NaN)];
  const { parts, text } = statusTime(inputs);
  return positionMessage(status | 0, site, parts, who, timeArgument(text, who), named ? zone : null,
    notGivenMask(inputs, SITE_NAMES));
}

/**
 * The message for a status of the marlux export, naming every rejected input
 * at once; "" for 0. In the Python package's words, or the marlux command's
 * with `{ frontEnd: 'command' }`.
 */
export function spectrumStatusMessage(status, inputs = {}, { frontEnd = 'python' } = {}) {
  const who = frontEndCode(frontEnd);
  const given = option(inputs, 'time_zone', 'timeZone', NaN);
  const named = typeof given === 'string';
  const site = [option(inputs, 'latitude', null, NaN), option(inputs, 'longitude', null, NaN), named ? NaN : given,
    option(inputs, 'pressure', null, DEFAULT_PRESSURE), option(inputs, 'temperature', null, DEFAULT_TEMPERATURE)];
  const { parts, text, time } = statusTime(inputs);
  let library = parts;
  if (time !== null) {
    withArena((arena) => {
      const t = libraryTimes(arena, { ...time, count: 1 }, timeZone(named ? given : Math.fround(given)), 1);
      library = wasm.HEAP32.slice(t.time[0] >> 2, (t.time[0] >> 2) + 6);
    });
  }
  const units = unitCodes(option(inputs, 'units', null, 'energy')).values[0];
  const model = [units, option(inputs, 'aerosol_depth', 'aerosolDepth', DEFAULT_AEROSOL_DEPTH),
    option(inputs, 'water', null, DEFAULT_WATER), option(inputs, 'asymmetry', null, -1),
    option(inputs, 'tilt', null, 0), option(inputs, 'aspect', null, 180)];
  return spectralMessage(status | 0, site, parts, library, model, who, timeArgument(text, who), named ? given : null,
    notGivenMask(inputs, [...SITE_NAMES, ...MODEL_NAMES]));
}

function optionMessage(kind, what, text, value = 0) {
  return withArena((arena) => textAt(wasm._web_option_message(kind, arena.text(what), arena.text(text), value)));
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

/** The commands' sentence for a sun held 9 degrees below the horizon. */
export const CAPPED_SUN_SENTENCE = textAt(wasm._web_capped_sentence());
