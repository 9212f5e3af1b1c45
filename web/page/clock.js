// The clock of the form: its time zone and instant read by the package's
// time layer (the commands' reading, zone rules included), and the instants
// of the instant's day. The page counts no hours and no days of its own.
import * as sky from 'kestrum-web';

/**
 * The time zone and the instant of the form: { values: { zone, hours,
 * instant, parts }, errors } with the commands' words for what cannot be
 * read, a wall time the zone's clocks skip or repeat included. `instant` is
 * the package's reading (the libraries' six parts and offset, the clock's
 * name), `parts` the instant as shown.
 */
export function readClock(zoneText, timeText) {
  const values = { zone: null, hours: null, instant: null, parts: null };
  const errors = {};
  const zone = sky.readTimeZone(zoneText);
  if (zone.error) {
    errors.time_zone = zone.error;
    // The instant's own faults, on any clock.
    const alone = sky.readInstant(timeText);
    if (alone.error) errors.time = `--time: ${alone.error}`;
    return { values, errors };
  }
  values.zone = zone.zone ?? null;
  values.hours = zone.hours ?? null;
  const instant = sky.readWallTime(timeText, values.zone ?? values.hours);
  if (instant.error) errors.time = `--time: ${instant.error}`;
  else Object.assign(values, { instant, parts: instant.shown });
  return { values, errors };
}

/** The clock as the package takes it: a zone's name or hours. */
export const clockOf = (v) => v.zone ?? v.hours;

/**
 * Every 10 minutes of the instant's day on its clock, midnight to midnight:
 * { hours, times } with the hour of each on the plot's axis and their six
 * parts, 145 instants.
 */
export function dayInstants(v) {
  const midnight = [v.parts[0], v.parts[1], v.parts[2], 0, 0, 0];
  const count = 145;
  const times = new Int32Array(6 * count);
  const hours = [];
  for (let k = 0; k < count; ++k) {
    times.set(sky.instantAfter(midnight, 600 * k), 6 * k);
    hours.push(k / 6);
  }
  return { hours, times };
}
