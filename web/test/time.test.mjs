// The time layer in the module, on the shared table of instants
// (tests/cases/instants.tsv, whose expectations come from Python's
// zoneinfo): what the libraries receive for an instant read on a clock of
// hours or a zone's, the refusals of wall-clock times that the zone's clocks
// skip or repeat, and the kestrum command's answers to the same instants.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const pkg = await import(process.env.KESTRUM_WEB_PACKAGE ?? '../../build-web/package/index.js');
const repository = fileURLToPath(new URL('../..', import.meta.url));
const kestrumCommand = join(process.env.KESTRUM_NATIVE_BUILD || join(repository, 'build'), 'bin/kestrum');

const rows = readFileSync(join(repository, 'tests/cases/instants.tsv'), 'utf8').split('\n')
  .filter((line) => line !== '' && !line.startsWith('#')).slice(1)
  .map((line) => {
    const [clock, time, libraryTime, libraryZone, refusal] = line.split('\t');
    const hours = Number(clock);
    return { clock: Number.isNaN(hours) ? clock : hours, time, libraryTime, libraryZone: Number(libraryZone), refusal };
  });
const partsOf = (text) => text.match(/\d+/g).map(Number);
const site = { latitude: 47.37, longitude: 8.54 };

const refusals = {
  skipped: /does not exist in .* \(the clocks skip it when they go forward\)/,
  repeated: /happens twice in .* \(the clocks go back over it\)/,
  unreadable: /^'.*' (is not a date and time|names a day that does not exist|ends in an offset)/,
  'unknown zone': /is not a time-zone name/,
};

test('an instant read on a clock goes to the libraries as the table says, or is refused as it says', () => {
  assert.ok(rows.length > 20);
  for (const row of rows) {
    const what = `${row.clock} ${row.time}`;
    const read = pkg.readWallTime(row.time, row.clock);
    if (row.refusal === '') {
      assert.equal(read.error, undefined, what);
      assert.deepEqual(read.library, partsOf(row.libraryTime), what);
      assert.equal(read.time_zone, Math.fround(row.libraryZone), what);
    } else {
      assert.match(read.error ?? '', refusals[row.refusal], what);
    }
  }
});

test('a batch takes the same instants: the sun where the libraries take it, a status for a skipped or repeated time', () => {
  for (const row of rows) {
    const what = `${row.clock} ${row.time}`;
    const inputs = { ...site, time_zone: row.clock, time: [row.time, row.time] };
    if (row.refusal === 'unreadable' || row.refusal === 'unknown zone') {
      assert.throws(() => pkg.sunPosition(inputs), RangeError, what);
      continue;
    }
    const batch = pkg.sunPosition(inputs);
    if (row.refusal !== '') {
      assert.deepEqual(Array.from(batch.status), [pkg.UNCLEAR_TIME, pkg.UNCLEAR_TIME], what);
      assert.ok(Number.isNaN(batch.zenith[0]), what);
      assert.equal(batch.messages[0], `time=${row.time} is a wall-clock time that time zone ${row.clock} skips or `
        + 'repeats when its clocks change: give the instant with its offset (such as +02:00) or in UTC', what);
      continue;
    }
    const library = pkg.sunPosition({ ...site, time_zone: row.libraryZone, time: partsOf(row.libraryTime) });
    assert.equal(library.status[0], 0, what);
    assert.deepEqual(Array.from(batch.status), [0, 0], what);
    assert.equal(batch.zenith[1], library.zenith[0], what);
    assert.equal(batch.azimuth[1], library.azimuth[0], what);
  }
  // A Date is an absolute instant on any clock: 00:30 UTC in the hour that
  // Paris repeats.
  const date = pkg.sunPosition({ ...site, time_zone: 'Europe/Paris', time: new Date(Date.UTC(2026, 9, 25, 0, 30)) });
  const standard = pkg.sunPosition({ ...site, time_zone: 1, time: '2026-10-25T01:30' });
  assert.equal(date.status[0], 0);
  assert.equal(date.zenith[0], standard.zenith[0]);
  // Offsets beyond any zone on Earth reach the libraries unmoved, which refuse them.
  assert.equal(pkg.sunPosition({ ...site, time_zone: 14.5, time: '2026-06-21T12:00' }).status[0], 0x80);
});

test('the kestrum command gives the same sun for the libraries\' instant, and the same refusals', (t) => {
  if (!existsSync(kestrumCommand)) return t.skip(`no native kestrum at ${kestrumCommand}`);
  const run = (args) => spawnSync(kestrumCommand, ['--latitude', '47.37', '--longitude', '8.54', ...args, '--json'],
    { encoding: 'utf8' });
  for (const row of rows) {
    const what = `${row.clock} ${row.time}`;
    if (row.refusal === '') {
      const command = run(['--time-zone', String(row.libraryZone), '--time', row.libraryTime]);
      assert.equal(command.status, 0, what);
      const json = JSON.parse(command.stdout);
      const ours = pkg.sunPosition({ ...site, time_zone: row.clock, time: row.time });
      assert.equal(ours.zenith[0], Math.fround(json.zenith_deg), what);
      assert.equal(ours.azimuth[0], Math.fround(json.azimuth_deg), what);
    } else if (typeof row.clock === 'string' && row.refusal !== 'unknown zone' && !/(Z|[+-]\d\d:\d\d)$/.test(row.time)) {
      const command = run(['--tz', row.clock, '--time', row.time]);
      assert.notEqual(command.status, 0, what);
      assert.equal(command.stderr.split('\n')[0], `kestrum: --time: ${pkg.readWallTime(row.time, row.clock).error}`, what);
    }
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
      if (folder === '' && ['right', 'posix', 'Factory', 'posixrules'].includes(entry)) continue;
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
