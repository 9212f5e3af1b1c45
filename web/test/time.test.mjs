// The time layer in the module, on the shared table of instants
// (tests/cases/instants.tsv, which the derived library's tests and pytest
// read too): the instant the libraries receive for a text read on a clock of
// hours, UTC or a zone's, the refusals of wall-clock times that the zone's
// clocks skip or repeat, and the kestrum command's answers to the same rows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const pkg = await import(process.env.KESTRUM_WEB_PACKAGE ?? '../../build-web/package/index.js');
const repository = fileURLToPath(new URL('../..', import.meta.url));
const kestrumCommand = join(process.env.KESTRUM_NATIVE_BUILD || join(repository, 'build'), 'bin/kestrum');

// Each row: the clock as the package takes it (hours, or a zone's name; the
// table's "utc" is the zone UTC), the text, the UTC instant or null for a
// refusal, and a piece of the refusal's words.
const rows = readFileSync(join(repository, 'tests/cases/instants.tsv'), 'utf8').split('\n')
  .filter((line) => line !== '' && !line.startsWith('#')).slice(1)
  .map((line) => {
    const [clock, time, utc, message] = line.split('\t');
    const given = clock === 'utc' ? 'UTC' : clock.startsWith('hours:') ? Number(clock.slice(6)) : clock;
    return { clock: given, table: clock, time, utc: utc === 'refused' ? null : utc, message };
  });
const site = { latitude: 47.37, longitude: 8.54 };
const what = (row) => `${row.table} ${row.time}`;
const secondsOf = (parts) => Date.UTC(parts[0], parts[1] - 1, parts[2], parts[3], parts[4], parts[5]) / 1000;

test('an instant read on a clock reaches the libraries as the same instant, or is refused as the table says', () => {
  assert.ok(rows.length > 40);
  for (const row of rows) {
    const read = pkg.readWallTime(row.time, row.clock);
    if (row.utc === null) {
      assert.ok((read.error ?? '').includes(row.message), `${what(row)}: ${read.error}`);
      continue;
    }
    assert.equal(read.error, undefined, what(row));
    assert.ok(Math.abs(read.time_zone) <= 12, what(row));
    // The libraries' local standard time less its offset is the instant.
    assert.equal(secondsOf(read.library) - Math.round(3600 * read.time_zone), Date.parse(row.utc) / 1000, what(row));
  }
});

test('a batch takes the same instants: one status for a skipped or repeated time, a refusal for unreadable text', () => {
  for (const row of rows) {
    const inputs = { ...site, time_zone: row.clock, time: [row.time, row.time] };
    const skippedOrRepeated = /does not exist in|happens twice in/.test(row.message);
    if (row.utc === null && !skippedOrRepeated) {
      assert.throws(() => pkg.sunPosition(inputs), RangeError, what(row));
      continue;
    }
    const batch = pkg.sunPosition(inputs);
    if (row.utc === null) {
      assert.deepEqual(Array.from(batch.status), [pkg.UNCLEAR_TIME, pkg.UNCLEAR_TIME], what(row));
      assert.ok(Number.isNaN(batch.zenith[0]), what(row));
      assert.equal(batch.messages[0], `time=${row.time} is a wall-clock time that time zone ${row.clock} skips or `
        + 'repeats when its clocks change: give the instant with its offset (such as +02:00) or in UTC', what(row));
      continue;
    }
    const read = pkg.readWallTime(row.time, row.clock);
    const library = pkg.sunPosition({ ...site, time_zone: read.time_zone, time: read.library });
    assert.deepEqual(Array.from(batch.status), [0, 0], what(row));
    assert.equal(batch.zenith[1], library.zenith[0], what(row));
    assert.equal(batch.azimuth[1], library.azimuth[0], what(row));
  }
  // A Date is an absolute instant on any clock: 00:30 UTC in the hour that
  // Paris repeats.
  const date = pkg.sunPosition({ ...site, time_zone: 'Europe/Paris', time: new Date(Date.UTC(2026, 9, 25, 0, 30)) });
  const standard = pkg.sunPosition({ ...site, time_zone: 1, time: '2026-10-25T01:30' });
  assert.equal(date.status[0], 0);
  assert.equal(date.zenith[0], standard.zenith[0]);
  // The end of a day, as the commands take it, stays the end of that day.
  assert.deepEqual(pkg.readWallTime('2050-12-31T24:00', 1).library, [2050, 12, 31, 24, 0, 0]);
  assert.equal(pkg.sunPosition({ ...site, time_zone: 1, time: '2050-12-31T24:00' }).status[0], 0);
  // Offsets beyond any zone on Earth reach the libraries unmoved, which refuse them.
  assert.equal(pkg.sunPosition({ ...site, time_zone: 14.5, time: '2026-06-21T12:00' }).status[0], 0x80);
  assert.throws(() => pkg.sunPosition({ ...site, time_zone: 'Mars/Olympus', time: '2026-06-21T12:00' }),
    /^RangeError: time_zone: 'Mars\/Olympus' is not a time-zone name/);
});

test('the kestrum command gives the same sun on the same clock, and the same refusals', (t) => {
  if (!existsSync(kestrumCommand)) return t.skip(`no native kestrum at ${kestrumCommand}`);
  for (const row of rows) {
    const clock = row.table === 'utc' ? ['--utc'] : row.table.startsWith('hours:')
      ? ['--time-zone', String(row.clock)] : ['--tz', row.clock];
    const command = spawnSync(kestrumCommand, ['--latitude', '47.37', '--longitude', '8.54', ...clock, '--time', row.time,
      '--json'], { encoding: 'utf8' });
    if (row.utc === null) {
      assert.notEqual(command.status, 0, what(row));
      assert.equal(command.stderr.split('\n')[0], `kestrum: --time: ${pkg.readWallTime(row.time, row.clock).error}`,
        what(row));
      continue;
    }
    assert.equal(command.status, 0, `${what(row)}: ${command.stderr}`);
    const json = JSON.parse(command.stdout);
    const ours = pkg.sunPosition({ ...site, time_zone: row.clock, time: row.time });
    assert.equal(ours.zenith[0], Math.fround(json.zenith_deg), what(row));
    assert.equal(ours.azimuth[0], Math.fround(json.azimuth_deg), what(row));
  }
});

// The day's events on a zone's clock are on the day's own offset: before the
// clocks go forward on the day they change, sunrise is on summer time.
test('the day\'s events for a zone name are the kestrum command\'s', (t) => {
  const days = [['Europe/Zurich', '2026-03-29'], ['Europe/Zurich', '2026-10-25'], ['America/New_York', '2026-07-04'],
    ['Australia/Lord_Howe', '2026-01-15'], ['Pacific/Kiritimati', '2026-06-21']];
  if (!existsSync(kestrumCommand)) return t.skip(`no native kestrum at ${kestrumCommand}`);
  for (const [zone, date] of days) {
    const command = spawnSync(kestrumCommand, ['--latitude', '47.37', '--longitude', '8.54', '--tz', zone, '--time',
      `${date}T01:00`, '--events', '--csv'], { encoding: 'utf8' });
    assert.equal(command.status, 0, `${zone} ${date}: ${command.stderr}`);
    const fields = command.stdout.trim().split('\n')[1].split(',');
    const day = pkg.solarDay({ ...site, time_zone: zone, date });
    assert.deepEqual([day.date, day.sunrise, day.sunset, day.solar_noon], fields.slice(0, 4), `${zone} ${date}`);
  }
  assert.throws(() => pkg.solarDay({ ...site, time_zone: 'Mars/Olympus', date: '2026-06-21' }), RangeError);
});

test('a time zone is read as the commands read --time-zone: one limit, hours or a zone name', () => {
  assert.deepEqual(pkg.TIME_ZONE_RANGE, [-14, 14]);
  for (const [text, expected] of [['13', { hours: 13 }], ['-14', { hours: -14 }], ['5.75', { hours: 5.75 }],
    ['Europe/Zurich', { zone: 'Europe/Zurich' }], ['UTC', { zone: 'UTC' }]]) {
    assert.deepEqual(pkg.readTimeZone(text), expected, text);
  }
  assert.equal(pkg.readTimeZone('14.5').error, pkg.timeZoneRangeMessage('14.5'));
  assert.equal(pkg.readTimeZone('Mars/Olympus').error, pkg.timeZoneTextMessage('Mars/Olympus'));
  assert.equal(pkg.readTimeZone('../../etc/passwd').error, pkg.timeZoneTextMessage('../../etc/passwd'));
  assert.deepEqual(pkg.libraryTimeZone(13.5), [11.5, 2]);
  assert.deepEqual(pkg.libraryTimeZone(-12), [-12, 0]);
});

// Every zone of the system's database (the one the commands read) is in the
// module's copy of it.
test('the module knows every zone the commands know', (t) => {
  const root = '/usr/share/zoneinfo';
  if (!existsSync(join(root, 'Europe/Zurich'))) return t.skip(`no zone database at ${root}`);
  const names = [];
  const walk = (folder) => {
    for (const entry of readdirSync(join(root, folder))) {
      const name = folder === '' ? entry : `${folder}/${entry}`;
      // localtime is the build machine's own zone, not a name of the database.
      if (folder === '' && ['right', 'posix', 'Factory', 'posixrules', 'localtime'].includes(entry)) continue;
      const path = join(root, name);
      if (statSync(path).isDirectory()) walk(name);
      else if (readFileSync(path).subarray(0, 4).toString() === 'TZif') names.push(name);
    }
  };
  walk('');
  assert.ok(names.length > 300);
  const unknown = names.filter((name) => pkg.readTimeZone(name).zone !== name);
  assert.deepEqual(unknown, []);
});
