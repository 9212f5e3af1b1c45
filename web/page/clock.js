// The instant of the form on the libraries' clock, and the day's instants.
import * as sky from 'kestrum-web';

function zoneOffsetMinutes(zone, ms) {
  // The zone's offset from UTC at the instant, minutes, from the browser's zone rules.
  const parts = new Intl.DateTimeFormat('en-US', {
    timeZone: zone, hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric',
    minute: 'numeric', second: 'numeric',
  }).formatToParts(new Date(ms));
  const get = (type) => Number(parts.find((p) => p.type === type).value);
  const wall = Date.UTC(get('year'), get('month') - 1, get('day'), get('hour'), get('minute'), get('second'));
  return Math.round((wall - Math.floor(ms / 1000) * 1000) / 60000);
}

function isZone(name) {
  try {
    new Intl.DateTimeFormat('en-US', { timeZone: name });
    return /\//.test(name) || name === 'UTC';
  } catch {
    return false;
  }
}

// { parts, hours, shownOffsetMinutes, clock }: the libraries' six parts and
// offset (-12..12), and the offset of the clock the instant was given on.
export function libraryInstant(v, parts) {
  if (v.zone === null) {
    const [hours, shift] = sky.libraryTimeZone(v.hours);
    return { parts: shift === 0 ? parts : sky.instantAfter(parts, -3600 * shift), hours,
      shownOffsetMinutes: Math.round(60 * v.hours), clock: 'local standard time', shifted: shift !== 0 };
  }
  // A zone's wall clock: its UTC instant, then the zone's standard time there.
  const wall = Date.UTC(parts[0], parts[1] - 1, parts[2], parts[3], parts[4], parts[5]);
  let offset = zoneOffsetMinutes(v.zone, wall);
  offset = zoneOffsetMinutes(v.zone, wall - offset * 60000);
  const utc = wall - offset * 60000;
  const year = parts[0];
  const standard = Math.min(zoneOffsetMinutes(v.zone, Date.UTC(year, 0, 1)), zoneOffsetMinutes(v.zone, Date.UTC(year, 6, 1)));
  const [hours, shift] = sky.libraryTimeZone(standard / 60);
  const local = new Date(utc + (standard - 60 * shift) * 60000);
  return {
    parts: [local.getUTCFullYear(), local.getUTCMonth() + 1, local.getUTCDate(), local.getUTCHours(),
      local.getUTCMinutes(), local.getUTCSeconds()],
    hours, shownOffsetMinutes: offset, clock: `local time (${v.zone})`, shifted: true,
  };
}


/**
 * The time zone and the instant of the form: { values: { zone, hours, parts },
 * errors } with the commands' words for what cannot be read.
 */
export function readClock(zoneText, timeText) {
  const values = {};
  const errors = {};
  const hours = sky.readDecimal(zoneText);
  if (hours !== null) {
    values.zone = null;
    values.hours = Math.fround(hours);
    const [lowest, highest] = sky.TIME_ZONE_RANGE;
    if (!(values.hours >= lowest && values.hours <= highest)) errors.time_zone = sky.timeZoneRangeMessage(zoneText);
  } else if (isZone(zoneText)) {
    values.zone = zoneText;
  } else {
    errors.time_zone = sky.timeZoneTextMessage(zoneText);
  }
  const instant = sky.readInstant(timeText);
  if (instant.error) errors.time = `--time: ${instant.error}`;
  values.parts = instant.parts ?? null;
  return { values, errors };
}

/**
 * Every 10 minutes of the instant's day on the clock it was given on:
 * { hours, times, time_zone } with the hours shown on the plot's axis and
 * the six parts of each instant and the offset as the libraries take them.
 */
export function dayInstants(v, instant) {
  const [year, month, day] = v.parts;
  const minutes = Array.from({ length: 145 }, (_, k) => 10 * k);
  const times = new Int32Array(6 * minutes.length);
  let hours = instant.hours;
  minutes.forEach((m, k) => {
    const shown = [year, month, day, Math.floor(m / 60), m % 60, 0];
    const at = libraryInstant(v, m === 1440 ? [year, month, day, 24, 0, 0] : shown);
    hours = at.hours;
    times.set(at.parts, 6 * k);
  });
  return { hours: minutes.map((m) => m / 60), times, time_zone: hours };
}
