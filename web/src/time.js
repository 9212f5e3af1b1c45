// The time layer, in the module: the commands' reading of instants, offsets
// and zone names, over the zone files embedded in it. Nothing here counts
// hours or days; it hands over what it was given and reads back what the
// libraries take.
import { wasm, withArena, copyInts, textAt } from './module.js';

// What a problem of an instant makes of an element's status: bits that
// neither library uses (as in the Python package).
export const MISSING_TIME = 0x40000000;
export const UNCLEAR_TIME = 0x20000000;
const PROBLEM_STATUS = [0, MISSING_TIME, UNCLEAR_TIME, UNCLEAR_TIME];

function zoneText(zone) {
  return zone === null || zone === undefined ? '' : String(zone);
}

/**
 * The instants and time zones of `n` elements (laid out by spread) as the
 * libraries take them, written into `arena`: the columns of their six parts
 * and of their offset ([data, step]), and the status each element's instant
 * gives it (null where none has a problem). Instants on a clock of hours
 * within -12..12 go as they are.
 */
export function libraryTimes(arena, time, tz, n) {
  const hours = tz.values;
  let plain = tz.zone === null && time.aware === null;
  for (let i = 0; plain && i < hours.length; ++i) plain = !(Math.abs(hours[i]) > 12);
  if (plain) {
    return { time: [arena.ints(time.parts), time.count === 1 ? 0 : 1], zone: [arena.floats(hours), tz.count === 1 ? 0 : 1],
      status: null };
  }
  // One result per element, or one for all where both are one.
  const m = time.count === 1 && tz.count === 1 ? 1 : n;
  const parts = arena.take(24 * m);
  const zones = arena.take(4 * m);
  const problems = arena.take(4 * m);
  const replicate = (values, width, count) => {
    if (count === m) return values;
    const out = new values.constructor(m * width);
    for (let i = 0; i < m; ++i) out.set(values.subarray(0, width), i * width);
    return out;
  };
  const givenParts = replicate(time.parts, 6, time.count);
  const seconds = time.seconds ? replicate(time.seconds, 1, time.count) : new Float64Array(m);
  const aware = time.aware ? replicate(time.aware, 1, time.count) : new Uint8Array(m);
  const why = textAt(wasm._web_library_times(m, arena.text(zoneText(tz.zone)), arena.floats(hours),
    tz.count === 1 ? 0 : 1, arena.ints(givenParts), arena.doubles(seconds), arena.bytes(aware), parts, zones, problems));
  if (why !== '') throw new RangeError(why);
  let status = null;
  const codes = wasm.HEAP32.subarray(problems >> 2, (problems >> 2) + m);
  if (codes.some((c) => c !== 0)) status = Int32Array.from(codes, (c) => PROBLEM_STATUS[c] ?? 0);
  return { time: [parts, m === 1 ? 0 : 1], zone: [zones, m === 1 ? 0 : 1], status };
}

/**
 * The offset beyond +-12 h (up to +-14) moved by whole hours into the
 * libraries' -12..12, as the commands do: [library hours, hours moved].
 */
export function libraryTimeZone(hours) {
  return withArena((arena) => {
    const shift = arena.take(4);
    const library = wasm._web_library_time_zone(hours, shift);
    return [library, wasm.HEAP32[shift >> 2]];
  });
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
  if (String(text).includes('\0')) return { error: 'a time cannot hold a NUL character' };
  return withArena((arena) => {
    const parts = arena.take(24);
    const why = textAt(wasm._web_read_time(arena.text(String(text)), parts));
    return why === '' ? { parts: Array.from(copyInts(parts, 6)) } : { error: why };
  });
}

/**
 * A time zone as the commands read --time-zone: hours east of Greenwich
 * (-14..14) or a zone name of the database. { hours } or { zone }, or
 * { error } with the commands' words.
 */
export function readTimeZone(text) {
  return withArena((arena) => {
    if (String(text).includes('\0')) {
      return { error: textAt(wasm._web_option_message(1, arena.text(''), arena.text(String(text).replaceAll('\0', '')), 0)) };
    }
    const hours = arena.take(4);
    const kind = wasm._web_read_time_zone(arena.text(String(text)), hours);
    if (kind === 1) return { hours: wasm.HEAPF32[hours >> 2] };
    if (kind === 2) return { zone: String(text).trim() };
    return { error: textAt(wasm._web_time_zone_refusal()) };
  });
}

/**
 * An instant read on a clock as a command reads --time: `timeZone` hours or
 * a zone name. A wall-clock time that the zone's clocks skip or repeat is
 * refused with the commands' words; an instant written with its own offset
 * ("Z", "+02:00") never is. { shown, library, time_zone, offset_minutes,
 * shifted, clock }: the six parts on the clock, the libraries' six parts and
 * offset (hours), the clock's offset in effect (minutes), whether the
 * libraries' clock differs from the one shown, and the clock's name
 * ("local time (Europe/Zurich)"); or { error }.
 */
export function readWallTime(text, timeZone) {
  const zone = typeof timeZone === 'string' ? timeZone : '';
  const hours = typeof timeZone === 'number' ? timeZone : 0;
  if (String(text).includes('\0') || zone.includes('\0')) return { error: 'a time or a zone name cannot hold a NUL character' };
  return withArena((arena) => {
    const out = arena.take(14 * 4);
    const tz = arena.take(4);
    const why = textAt(wasm._web_read_wall_time(arena.text(String(text)), arena.text(zone), hours, out, tz));
    if (why !== '') return { error: why };
    const v = copyInts(out, 14);
    return {
      shown: Array.from(v.subarray(0, 6)), library: Array.from(v.subarray(6, 12)), time_zone: wasm.HEAPF32[tz >> 2],
      offset_minutes: v[12], shifted: v[13] === 1, clock: clockName(timeZone),
    };
  });
}

/** What the commands call a clock: "local standard time" for hours, "local time (Europe/Zurich)" for a zone. */
export function clockName(timeZone) {
  const zone = typeof timeZone === 'string' ? timeZone : '';
  return withArena((arena) => textAt(wasm._web_clock_heading(arena.text(zone), typeof timeZone === 'number' ? timeZone : 0)));
}
