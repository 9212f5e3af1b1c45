// The package's own behaviour: broadcasting, rejected inputs with the
// Python package's and the commands' messages, option values read as the
// commands read them, the day's events, numbers as the commands write them,
// and memory handed back. Expected texts are the Python package's words and
// the kestrum and marlux commands' output for the same inputs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const pkg = await import(process.env.KESTRUM_WEB_PACKAGE ?? '../../build-web/package/index.js');

const site = { latitude: 43.61, longitude: 3.88, time_zone: 1, time: '2026-06-21T13:00' };
const repository = fileURLToPath(new URL('../..', import.meta.url));
const marluxCommand = join(process.env.KESTRUM_NATIVE_BUILD || join(repository, 'build'), 'bin/marlux');

test('inputs of one value are broadcast over the others, each element computed alone', () => {
  const tilts = [0, 30, 60];
  const batch = pkg.spectrum({ ...site, tilt: Float32Array.from(tilts), tracking: [false, false, true] });
  assert.deepEqual(batch.shape, [3]);
  assert.equal(batch.global.length, 3 * 122);
  tilts.forEach((tilt, i) => {
    const one = pkg.spectrum({ ...site, tilt, tracking: i === 2 });
    assert.deepEqual(one.shape, []);
    assert.deepEqual(batch.global.subarray(122 * i, 122 * i + 122), one.global);
    assert.equal(batch.zenith[i], one.zenith[0]);
  });
  // A sun-following surface takes no tilt: the same as tilt -1.
  assert.deepEqual(batch.global.subarray(244), pkg.spectrum({ ...site, tilt: -1 }).global);
});

test('the model\'s defaults the package exports are the values the library takes when none is given', () => {
  // A negative exponent and an asymmetry of exactly -1 ask the library for its own values.
  const own = pkg.spectrum({ ...site, angstrom: -1, asymmetry: -1 });
  const given = pkg.spectrum({ ...site, angstrom: pkg.DEFAULT_ANGSTROM_EXPONENT, asymmetry: pkg.DEFAULT_ASYMMETRY });
  assert.deepEqual(given.global, own.global);
  assert.notDeepEqual(pkg.spectrum({ ...site, angstrom: 1.3, asymmetry: -1 }).global, own.global);
  assert.notDeepEqual(pkg.spectrum({ ...site, angstrom: -1, asymmetry: 0.7 }).global, own.global);
});

test('inputs of different lengths are refused before anything is computed', () => {
  assert.throws(() => pkg.sunPosition({ ...site, latitude: [40, 50, 60], time: ['2026-06-21T12:00', '2026-06-21T13:00'] }),
    { name: 'RangeError', message: 'the inputs do not broadcast together: latitude (3,), time (2,)' });
  assert.throws(() => pkg.sunPosition({ ...site, latitude: 'north' }), TypeError);
  assert.throws(() => pkg.sunPosition({ ...site, time: '21 June 2026' }), RangeError);
  assert.throws(() => pkg.spectrum({ ...site, units: 'lumens' }), RangeError);
  assert.throws(() => pkg.spectrum({ ...site, reflectance: [0.1, 0.2], reflectance_wavelength: [0.3, 0.7] }), RangeError);
});

test('the ways of giving an instant give the same instant', () => {
  const zenith = (time) => pkg.sunPosition({ ...site, time }).zenith[0];
  const expected = zenith('2026-06-21T13:00:00');
  assert.equal(zenith('2026-06-21T13:00'), expected);
  assert.equal(zenith([2026, 6, 21, 13, 0, 0]), expected);
  assert.equal(zenith(Int32Array.of(2026, 6, 21, 13, 0, 0)), expected);
  // A Date is an absolute instant: 12:00 UTC is 13:00 at UTC+1.
  assert.equal(zenith(new Date(Date.UTC(2026, 5, 21, 12, 0, 0))), expected);
  const rows = pkg.sunPosition({ ...site, time: [[2026, 6, 21, 13, 0, 0], [2026, 6, 21, 14, 0, 0]] });
  assert.equal(rows.zenith[0], expected);
  assert.equal(rows.zenith[1], zenith('2026-06-21T14:00'));
});

// Each rejected input: its status, the Python package's lines (the
// package's own) and the marlux command's.
const rejected = [
  [{ latitude: 95 }, 0x200, ['latitude=95 is outside the accepted range -90..90 degrees'],
    ['latitude (--latitude) 95 is outside the accepted range -90..90 degrees']],
  [{ time: '2051-01-01T00:00' }, 0x1, ['year 2051 of time=2051-01-01T00:00 is outside the accepted range 1950..2050'],
    ['year (--time 2051-01-01T00:00) 2051 is outside the accepted range 1950..2050']],
  [{ aerosol_depth: 12, latitude: 95, water: 200 }, -2, [
    'aerosol_depth=12 is outside the accepted range 0..10',
    'water=200 is outside the accepted range 0..100 cm',
    'latitude=95 is outside the accepted range -90..90 degrees'], [
    'aerosol optical depth (--aerosol-depth) 12 is outside the accepted range 0..10',
    'precipitable water (--water) 200 is outside the accepted range 0..100 cm',
    'latitude (--latitude) 95 is outside the accepted range -90..90 degrees']],
  [{ asymmetry: 1, tilt: 200, pressure: 3000 }, -4, [
    'asymmetry=1 is outside the accepted range: strictly between 0 and 1',
    'pressure=3000 is outside the accepted range 0..2000 mbar',
    'tilt=200 is outside the accepted range -180..180 degrees'], [
    'aerosol asymmetry factor (--asymmetry) 1 is outside the accepted range: strictly between 0 and 1',
    'pressure (--pressure) 3000 is outside the accepted range 0..2000 mbar',
    'tilt (--tilt) 200 is outside the accepted range -180..180 degrees']],
  [{ units: 7 }, -1, ['units=7 is not one of energy, photons or photon-energy'],
    ['unit system 7 is not one of energy, photons or photon-energy']],
  [{ temperature: NaN }, 0x800, ['temperature=nan is outside the accepted range -100..100 degrees Celsius'],
    ['temperature (--temperature) nan is outside the accepted range -100..100 degrees Celsius']],
];

test('a rejected input gives its status and every rejected input\'s message, never an exception', () => {
  for (const [change, status, python, command] of rejected) {
    const what = JSON.stringify(change);
    const result = pkg.spectrum({ ...site, ...change });
    assert.equal(result.status[0], status, what);
    assert.equal(result.messages[0], python.join('\n'), what);
    assert.ok(Number.isNaN(result.global[0]) && Number.isNaN(result.zenith[0]));
    assert.equal(result.day_of_year[0], -999);
    assert.equal(pkg.spectrumStatusMessage(status, { ...site, ...change }), python.join('\n'), what);
    assert.equal(pkg.spectrumStatusMessage(status, { ...site, ...change }, { frontEnd: 'command' }),
      command.join('\n'), what);
  }
  // In a batch only the rejected element is marked.
  const batch = pkg.sunPosition({ ...site, latitude: [43.61, 95] });
  assert.deepEqual(Array.from(batch.status), [0, 0x200]);
  assert.deepEqual(batch.messages, ['', 'latitude=95 is outside the accepted range -90..90 degrees']);
  assert.equal(pkg.statusMessage(0x200, { latitude: 95 }, { frontEnd: 'command' }),
    'latitude (--latitude) 95 is outside the accepted range -90..90 degrees');
  assert.throws(() => pkg.statusMessage(0x200, { latitude: 95 }, { frontEnd: 'shell' }), RangeError);
});

// Inputs the libraries would take and turn into nonsense, refused before
// any element is computed, naming the input.
const refusedInputs = [
  [{ angstrom: NaN }, RangeError, /^angstrom=nan: NaN and infinity have no meaning here; give a finite number$/],
  [{ ozone: Infinity }, RangeError, /^ozone=inf: /],
  [{ angstrom: [1.3, -Infinity] }, RangeError, /^angstrom=-inf: /],
  [{ reflectance: NaN }, RangeError, /^reflectance=nan: NaN and infinity have no meaning here/],
  [{ reflectance: 2 }, RangeError, /^reflectance 2 lies outside 0\.\.1$/],
  [{ reflectance: -0.5 }, RangeError, /^reflectance -0\.5 lies outside 0\.\.1$/],
  [{ reflectance: 1e30 }, RangeError, /^reflectance 1e\+30 lies outside 0\.\.1$/],
  [{ reflectance: [0.1, 0.2, 0.3, 0.4, 0.5, 0.6], reflectance_wavelength: [0.3, 0.8, 0.7, 1.3, 2.5, 4.0] }, RangeError,
    /^reflectance_wavelength: the wavelengths are not in ascending order \(0\.7 follows 0\.8\)$/],
  [{ reflectance: [0.1, 0.2, 0.3, 0.4, 0.5, 0.6], reflectance_wavelength: [0, 0.7, 0.8, 1.3, 2.5, 4.0] }, RangeError,
    /^reflectance_wavelength 0 is not a positive wavelength$/],
  [{ time: [2026, 6, 21, 12.5, 0, 0] }, TypeError, /whole numbers.*not 12\.5$/],
  [{ units: 1.5 }, TypeError, /whole-number code, not 1\.5$/],
];

test('inputs without a meaning are refused naming them, as the commands refuse them', () => {
  for (const [change, type, message] of refusedInputs) {
    assert.throws(() => pkg.spectrum({ ...site, ...change }), (error) => error instanceof type && message.test(error.message),
      JSON.stringify(change));
  }
  // The commands' refusal of the same reflectance carries the same words.
  const command = spawnSync(marluxCommand, ['--reflectance', '2'], { encoding: 'utf8' });
  if (command.status !== null) assert.ok(command.stderr.includes('reflectance 2 lies outside 0..1'), command.stderr);
  // Time zones 13 and 14 are zones on Earth: accepted as the commands accept them.
  for (const time_zone of [13, 14, -14]) {
    assert.equal(pkg.sunPosition({ ...site, time_zone }).status[0], 0, String(time_zone));
    assert.equal(pkg.spectrum({ ...site, time_zone }).status[0], 0, String(time_zone));
  }
});

// The shared table of rejected inputs and their messages
// (tests/cases/messages.tsv): the Python package's words and the commands'.
test('a status gives the message of the shared table in each front end\'s words', () => {
  const table = readFileSync(join(repository, 'tests/cases/messages.tsv'), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#')).slice(1);
  assert.ok(table.length > 5);
  for (const line of table) {
    const [library, status, field, value, python, command] = line.split('\t');
    const given = value === '-' ? {} : { [field]: Number(value) };
    const message = library === 'kestrum' ? pkg.statusMessage : pkg.spectrumStatusMessage;
    assert.equal(message(Number(status), given), python, line);
    if (command !== '-') assert.equal(message(Number(status), given, { frontEnd: 'command' }), command, line);
  }
});

// Option values the commands refuse before the libraries see them, and what
// the package says of the same text.
const refusedOptions = [
  [['--reflectance', '0.3=0.1,0.2=0.1'], () => pkg.readReflectance('0.3=0.1,0.2=0.1').error],
  [['--reflectance', '1.5'], () => pkg.readReflectance('1.5').error],
  [['--reflectance', '0.3=0.05,0.7=0.08,0.8=0.3,1.3=x,2.5=0.2,4.0=0.1'],
    () => pkg.readReflectance('0.3=0.05,0.7=0.08,0.8=0.3,1.3=x,2.5=0.2,4.0=0.1').error],
  [['--reflectance', '0.3=0.05,0.8=0.08,0.7=0.3,1.3=0.3,2.5=0.2,4.0=0.1'],
    () => pkg.readReflectance('0.3=0.05,0.8=0.08,0.7=0.3,1.3=0.3,2.5=0.2,4.0=0.1').error],
  [['--ozone', '-1'], () => pkg.ozoneTextMessage('-1')],
  [['--elevation', '20000'], () => pkg.elevationRangeMessage(20000)],
  [['--time-zone', '15'], () => pkg.timeZoneRangeMessage('15')],
  [['--time-zone', 'Mars/Olympus'], () => pkg.timeZoneTextMessage('Mars/Olympus')],
  [['--latitude', '1e99'], () => (pkg.readDecimal('1e99') === null ? pkg.notANumberMessage('--latitude', '1e99') : '')],
];

test('option values are refused with the marlux command\'s words', (t) => {
  if (!existsSync(marluxCommand)) return t.skip(`no native marlux at ${marluxCommand}`);
  for (const [args, refusal] of refusedOptions) {
    const run = spawnSync(marluxCommand, args, { encoding: 'utf8' });
    assert.notEqual(run.status, 0, args.join(' '));
    assert.equal(`marlux: ${refusal()}`, run.stderr.split('\n')[0], args.join(' '));
  }
  // What is read is what the command hands the library: one value at the
  // wavelengths of the built-in table.
  const one = pkg.readReflectance('0.25');
  assert.deepEqual(one.reflectance, [0.25, 0.25, 0.25, 0.25, 0.25, 0.25]);
  assert.deepEqual(one.reflectance_wavelength, Array.from(Float32Array.of(0.3, 0.7, 0.8, 1.3, 2.5, 4.0)));
  assert.equal(pkg.readDecimal('3.4e38'), Math.fround(3.4e38));
  for (const text of ['0x10', '1,5', ' 1', 'inf', '3.5e38', '']) assert.equal(pkg.readDecimal(text), null, text);
});

// The kestrum command's --events rows for the same days.
const days = [
  [{ date: '2026-06-21' }, ['05:08:44', '20:23:51', '12:46:18', '15.2519', 'rises and sets']],
  [{ date: '2026-12-21', latitude: 75 }, [null, null, '12:42:31', '0.0000', 'does not rise']],
  [{ date: '2026-06-21', time_zone: 13.5 }, ['17:38:38', '08:53:44+1d', '01:16:11+1d', '15.2518', 'rises and sets']],
];

test('the day\'s events are the kestrum command\'s', () => {
  for (const [change, expected] of days) {
    const day = pkg.solarDay({ ...site, ...change });
    assert.equal(day.status, 0);
    assert.deepEqual([day.sunrise, day.sunset, day.solar_noon, pkg.fixed(day.day_length_h, 4), day.sun], expected,
      JSON.stringify(change));
  }
  assert.equal(pkg.solarDay({ ...site, date: '2051-06-21' }).message,
    'year 2051 of date=2051-06-21 is outside the accepted range 1950..2050');
  assert.equal(pkg.solarDay({ ...site, date: '2051-06-21' }, { frontEnd: 'command' }).message,
    'year (day 2051-06-21) 2051 is outside the accepted range 1950..2050');
});

// The shared table of decimal numbers (tests/cases/numbers.tsv): what every
// front end reads from each text, and the shortest text of the float read.
test('numbers are read and written by the one grammar and formatter of every front end', () => {
  const table = readFileSync(join(repository, 'tests/cases/numbers.tsv'), 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#')).slice(1);
  assert.ok(table.length > 40);
  for (const line of table) {
    const [text, expected] = line.split('\t');
    const given = text.replaceAll('\\t', '\t').replaceAll('\\s', ' ');
    const read = pkg.readDecimal(given);
    if (expected === 'refused') assert.equal(read, null, JSON.stringify(given));
    else assert.equal(read === null ? 'refused' : pkg.floatText(read), expected, JSON.stringify(given));
  }
  // Ties of the shortest digits go to the even digit, as the commands' CSV files write them.
  assert.equal(pkg.floatText(363.078125), '363.07812');
});

test('numbers are written as the commands write them', () => {
  const cases = [[0.3, '0.3'], [4, '4'], [3.1365602e-07, '3.1365602e-07'], [4.470088e-10, '4.470088e-10'],
    [1295.7, '1295.7'], [67109112, '67109112'], [1e10, '1e+10'], [-0.0, '-0'], [NaN, 'nan'], [0.0001, '1e-04'], [0.001, '0.001'],
    [123456789, '123456792'], [1.5e-5, '1.5e-05'], [-2.5, '-2.5'], [3.4028235e38, '3.4028235e+38']];
  for (const [value, text] of cases) assert.equal(pkg.floatText(value), text, String(value));
  assert.equal(pkg.fixed(20.365, 2), '20.36'); // the double nearest 20.365 lies below it
  assert.equal(pkg.fixed(0.125, 2), '0.12');   // an exact tie goes to the even digit
});

test('memory handed to the module is given back', () => {
  const batch = { ...site, time: Array.from({ length: 200 }, (_, h) => `2026-06-21T${String(5 + (h % 15)).padStart(2, '0')}:00`) };
  const first = pkg.spectrum(batch);
  const before = first.global.length;
  // 400 batches of 200 spectra would take some 400 MB if any call kept its blocks.
  for (let k = 0; k < 400; ++k) pkg.spectrum(batch);
  const probe = pkg.spectrum(batch);
  assert.equal(probe.global.length, before);
  assert.ok(pkg.memoryBytes() < 64 * 1024 * 1024, `the module's memory grew to ${pkg.memoryBytes()} bytes`);
});
