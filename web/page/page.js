// The page: reads the marlux command's inputs from the form, computes with
// the package (the libraries in WebAssembly), and shows the sun's position,
// the broadband totals, the spectra, the day's course and its events.
import uPlot from 'uplot';
import * as sky from 'kestrum-web';

const form = document.getElementById('inputs');
const field = (name) => form.elements.namedItem(name);

// The inputs and their defaults, as the marlux command has them.
const DEFAULTS = {
  latitude: '43.61', longitude: '3.88', time_zone: '1', time: '2026-06-21T13:00:00', pressure: '1012', elevation: '',
  temperature: '25', tracking: false, tilt: '0', aspect: '180', aerosol_depth: '0.08', angstrom: '1.14',
  asymmetry: '0.65', water: '2', ozone: 'estimate', reflectance: '', units: 'energy', log_scale: false,
};
const OPTIONS = {
  latitude: '--latitude', longitude: '--longitude', time_zone: '--time-zone', time: '--time', pressure: '--pressure',
  elevation: '--elevation', temperature: '--temperature', tilt: '--tilt', aspect: '--aspect',
  aerosol_depth: '--aerosol-depth', angstrom: '--angstrom', asymmetry: '--asymmetry', water: '--water',
  ozone: '--ozone', reflectance: '--reflectance',
};
const FIELD_OF_OPTION = Object.fromEntries(Object.entries(OPTIONS).map(([k, v]) => [v, k]));

// The accepted ranges the form shows, from the libraries' table of limits
// and the ranges the front ends accept beyond it.
function showRanges() {
  const ranges = Object.fromEntries(sky.LIMITS.filter((l) => l.range !== '').map((l) => [l.field, l.range]));
  ranges.elevation = sky.ELEVATION_RANGE.join('..');
  ranges.time_zone_offset = sky.TIME_ZONE_RANGE.join('..');
  for (const span of document.querySelectorAll('span[data-range]')) span.textContent = ranges[span.dataset.range];
}

// ---------------------------------------------------------------------------
// Reading the form, with the commands' words for what cannot be read.

const decimal = (text) => sky.readDecimal(text.trim());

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

function readForm() {
  const text = (name) => field(name).value.trim();
  const errors = {};
  const v = {};
  for (const name of ['latitude', 'longitude', 'pressure', 'temperature', 'tilt', 'aspect', 'aerosol_depth',
    'angstrom', 'asymmetry', 'water']) {
    const value = decimal(text(name));
    if (value === null) errors[name] = sky.notANumberMessage(OPTIONS[name], text(name));
    v[name] = value;
  }
  v.tracking = field('tracking').checked;
  field('tilt').disabled = v.tracking; // a sun-following surface takes no tilt
  v.units = field('units').value;
  v.log_scale = field('log_scale').checked;

  const elevation = text('elevation');
  v.elevation = null;
  if (elevation !== '') {
    v.elevation = decimal(elevation);
    const [lowest, highest] = sky.ELEVATION_RANGE;
    if (v.elevation === null) errors.elevation = sky.notANumberMessage('--elevation', elevation);
    else if (!(v.elevation >= lowest && v.elevation <= highest)) errors.elevation = sky.elevationRangeMessage(v.elevation);
  }

  const zone = text('time_zone');
  const hours = decimal(zone);
  if (hours !== null) {
    v.zone = null;
    v.hours = Math.fround(hours);
    const [lowest, highest] = sky.TIME_ZONE_RANGE;
    if (!(v.hours >= lowest && v.hours <= highest)) errors.time_zone = sky.timeZoneRangeMessage(zone);
  } else if (isZone(zone)) {
    v.zone = zone;
  } else {
    errors.time_zone = sky.timeZoneTextMessage(zone);
  }

  v.time_text = text('time');
  const instant = sky.readInstant(v.time_text);
  if (instant.error) errors.time = `--time: ${instant.error}`;
  v.parts = instant.parts ?? null;

  const ozone = text('ozone');
  if (ozone === 'estimate' || ozone === '') {
    v.ozone = null;
  } else {
    const value = decimal(ozone);
    if (value === null || value < 0) errors.ozone = sky.ozoneTextMessage(ozone);
    v.ozone = value;
  }

  v.reflectance = null;
  v.reflectance_wavelength = null;
  const ground = text('reflectance');
  if (ground !== '' && ground !== 'built-in') {
    const read = sky.readReflectance(ground);
    if (read.error) errors.reflectance = read.error;
    else ({ reflectance: v.reflectance, reflectance_wavelength: v.reflectance_wavelength } = read);
  }
  return { v, errors };
}

// ---------------------------------------------------------------------------
// The instant as the libraries receive it.

// { parts, hours, shownOffsetMinutes, clock }: the libraries' six parts and
// offset (-12..12), and the offset of the clock the instant was given on.
function libraryInstant(v, parts) {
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

function modelInputs(v, pressure) {
  return {
    latitude: v.latitude, longitude: v.longitude, pressure, temperature: v.temperature, tilt: v.tilt,
    aspect: v.aspect, tracking: v.tracking, aerosol_depth: v.aerosol_depth, angstrom: v.angstrom,
    asymmetry: v.asymmetry, ozone: v.ozone, water: v.water, reflectance: v.reflectance,
    reflectance_wavelength: v.reflectance_wavelength,
  };
}

// ---------------------------------------------------------------------------
// What is shown.

let spectrumPlot = null;
let dayPlot = null;
let csvUrl = null;

function showErrors(errors) {
  for (const label of form.querySelectorAll('label[data-field]')) {
    const name = label.dataset.field;
    const message = errors[name] ?? '';
    label.classList.toggle('invalid', message !== '');
    const output = label.querySelector('output.message');
    if (output) output.textContent = message;
  }
  const unplaced = Object.entries(errors).filter(([name]) => !form.querySelector(`label[data-field="${name}"] output`));
  document.getElementById('status').textContent = unplaced.map(([, m]) => m).join('\n');
}

// Each of the libraries' lines to the field of the option it names.
function placeMessages(lines, v) {
  const errors = {};
  const unnamed = sky.LIMITS.filter((l) => l.option === '' && l.keyword !== '');
  for (const line of lines) {
    const option = /\((--[a-z-]+)/.exec(line);
    const quoted = unnamed.find((l) => line.startsWith(`${l.what} `));
    let name = option ? FIELD_OF_OPTION[option[1]] : quoted ? quoted.keyword : 'status';
    if (name === 'pressure' && v.elevation !== null) name = 'elevation';
    errors[name] = errors[name] ? `${errors[name]}\n${line}` : line;
  }
  return errors;
}

function plotWidth(element) {
  return Math.max(320, element.clientWidth - 12);
}

function drawSpectra(result, v) {
  const units = sky.UNITS[v.units];
  const axis = Array.from(result.spectral_axis);
  const order = axis.map((_, i) => i);
  if (units === sky.UNITS['photon-energy']) order.reverse(); // photon energy falls along the bands
  const pick = (array) => order.map((i) => {
    const value = array[i];
    return v.log_scale && !(value > 0) ? null : value;
  });
  const data = [order.map((i) => axis[i]), pick(result.direct), pick(result.diffuse), pick(result.global)];
  const element = document.getElementById('spectrum-plot');
  const yLabel = sky.SPECTRUM_UNITS[units].replace(' m-2', '/m²').replace(' cm-2', '/cm²').replace(' s-1', '/s')
    .replace(' um-1', '/µm').replace(' eV-1', '/eV');
  const options = {
    width: plotWidth(element), height: 320,
    scales: { x: { time: false }, y: v.log_scale ? { distr: 3 } : {} },
    axes: [{ label: units === 3 ? 'photon energy, eV' : 'wavelength, µm' }, { label: yLabel, size: 80 }],
    series: [{ label: units === 3 ? 'eV' : 'µm' },
      { label: 'direct normal', stroke: '#d9822b', width: 1.5 },
      { label: 'diffuse', stroke: '#2b7bd9', width: 1.5 },
      { label: 'global', stroke: '#2f9e44', width: 1.5 }],
  };
  if (spectrumPlot) spectrumPlot.destroy();
  spectrumPlot = new uPlot(options, data, element);
}

function drawDay(v, pressure, instant) {
  // Every 10 minutes of the day on the clock the instant was given on.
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
  const result = sky.spectrum({ ...modelInputs(v, pressure), time_zone: hours, time: times, units: 'energy' });
  const totals = sky.broadband(result);
  const data = [minutes.map((m) => m / 60), Array.from(totals.global), Array.from(totals.direct),
    Array.from(totals.diffuse)];
  const element = document.getElementById('day-plot');
  const options = {
    width: plotWidth(element), height: 280,
    scales: { x: { time: false } },
    axes: [{ label: `hour of the day (${instant.clock})` }, { label: 'W/m²', size: 60 }],
    series: [{ label: 'hour' },
      { label: 'global', stroke: '#2f9e44', width: 1.5 },
      { label: 'direct normal', stroke: '#d9822b', width: 1.5 },
      { label: 'diffuse', stroke: '#2b7bd9', width: 1.5 }],
  };
  if (dayPlot) dayPlot.destroy();
  dayPlot = new uPlot(options, data, element);
}

// "43.61 N, 3.88 E, UTC+1", as the commands head their summaries.
function describeSite(v) {
  const f = (value) => sky.fixed(Math.abs(Math.fround(value)), 2);
  let reference = v.zone;
  if (reference === null) {
    const sign = v.hours < 0 ? '-' : '+';
    reference = Math.abs(v.hours) <= 12 && Number.isInteger(v.hours) ? `UTC${sign}${Math.abs(v.hours)}`
      : `UTC${sign}${sky.general(Math.abs(v.hours))}`;
  }
  return `${f(v.latitude)} ${v.latitude < 0 ? 'S' : 'N'}, ${f(v.longitude)} ${v.longitude < 0 ? 'W' : 'E'}, ${reference}`;
}

function shownTime(parts) {
  const two = (x) => String(x).padStart(2, '0');
  return `${String(parts[0]).padStart(4, '0')}-${two(parts[1])}-${two(parts[2])}T${two(parts[3])}:${two(parts[4])}:${two(parts[5])}`;
}

function summaryText(result, totals, v, pressure, instant) {
  const f = (value, digits) => sky.fixed(value, digits);
  const lines = [`Clear-sky spectrum at ${describeSite(v)}, ${shownTime(v.parts)} ${instant.clock}`, ''];
  lines.push(`Sun: zenith ${f(result.zenith[0], 2)} deg, azimuth ${f(result.azimuth[0], 2)} deg, day of year ${result.day_of_year[0]}`);
  if (result.air_mass[0] >= 0) {
    lines.push(`Air mass ${f(result.air_mass[0], 4)}, pressure-corrected ${f(result.air_mass_pressure_corrected[0], 4)}`);
  } else {
    lines.push('Air mass: not defined (sun more than 3 deg below the horizon)');
  }
  if (result.zenith[0] >= 90) {
    lines.push('', 'The sun is below the horizon: there is no direct, diffuse or global irradiance.');
  }
  if (result.zenith[0] === sky.cappedZenith(pressure, v.temperature)) lines.push(sky.CAPPED_SUN_SENTENCE);
  lines.push('', 'Broadband totals, 0.3 to 4.0 um (W/m2):');
  for (const [name, value] of [['extraterrestrial', totals.extraterrestrial[0]], ['direct normal', totals.direct[0]],
    ['diffuse', totals.diffuse[0]], ['global', totals.global[0]]]) {
    lines.push(`  ${name.padEnd(17)} ${f(value, 1).padStart(8)}`);
  }
  return lines.join('\n');
}

function eventsText(v, instant) {
  const day = sky.solarDay({ latitude: v.latitude, longitude: v.longitude, time_zone: instant.shownOffsetMinutes / 60,
    date: v.time_text.slice(0, 10), pressure: v.pressure, temperature: v.temperature }, { frontEnd: 'command' });
  if (day.status !== 0) return day.message;
  const f = (value, digits) => sky.fixed(value, digits);
  const lines = [`The sun at ${describeSite(v)} on ${day.date} (${instant.clock})`];
  if (day.sun === 'does not rise') lines.push('  The sun does not rise on this day (polar night).');
  else if (day.sun === 'does not set') lines.push('  The sun does not set on this day (midnight sun).');
  else lines.push(`  sunrise          ${day.sunrise}`, `  sunset           ${day.sunset}`);
  lines.push(`  solar noon       ${day.solar_noon}`, `  day length       ${f(day.day_length_h, 2)} h`,
    `  equation of time ${f(day.equation_of_time_min, 2)} min`, `  declination      ${f(day.declination_deg, 3)} deg`,
    'Sunrise and sunset: the sun\'s centre on the horizon, without refraction; all at noon\'s ephemeris.');
  return lines.join('\n');
}

// The 122 rows of the marlux command's CSV.
function csvText(result, units) {
  const names = {
    1: 'wavelength_um,extraterrestrial_W_m2_um,direct_normal_W_m2_um,diffuse_W_m2_um,global_W_m2_um',
    2: 'wavelength_um,extraterrestrial_W_m2_um,direct_normal_photons_cm2_s_um,diffuse_photons_cm2_s_um,global_photons_cm2_s_um',
    3: 'photon_energy_eV,extraterrestrial_W_m2_um,direct_normal_photons_cm2_s_eV,diffuse_photons_cm2_s_eV,global_photons_cm2_s_eV',
  };
  const rows = [names[units]];
  for (let i = 0; i < sky.BANDS; ++i) {
    rows.push([result.spectral_axis[i], result.extraterrestrial[i], result.direct[i], result.diffuse[i],
      result.global[i]].map(sky.floatText).join(','));
  }
  return `${rows.join('\n')}\n`;
}

function setCsv(text) {
  const link = document.getElementById('csv');
  if (csvUrl) URL.revokeObjectURL(csvUrl);
  csvUrl = text === null ? null : URL.createObjectURL(new Blob([text], { type: 'text/csv' }));
  link.href = csvUrl ?? '#';
  link.toggleAttribute('aria-disabled', text === null);
}

// ---------------------------------------------------------------------------
// The permalink: the inputs that differ from their defaults, in the address.

function formState() {
  const state = {};
  for (const name of Object.keys(DEFAULTS)) {
    const element = field(name);
    state[name] = element.type === 'checkbox' ? element.checked : element.value;
  }
  return state;
}

function permalink() {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(formState())) {
    if (value !== DEFAULTS[name]) params.set(name, typeof value === 'boolean' ? (value ? '1' : '0') : value);
  }
  const query = params.toString();
  return `${location.pathname}${query ? `#${query}` : ''}`;
}

function loadPermalink() {
  const params = new URLSearchParams(location.hash.slice(1));
  for (const name of Object.keys(DEFAULTS)) {
    const element = field(name);
    const value = params.has(name) ? params.get(name) : DEFAULTS[name];
    if (element.type === 'checkbox') element.checked = value === true || value === '1';
    else element.value = value;
  }
}

// ---------------------------------------------------------------------------

function compute() {
  const { v, errors } = readForm();
  document.getElementById('permalink').href = permalink();
  const results = document.getElementById('results');
  results.dataset.state = 'computing';
  if (Object.keys(errors).length > 0) {
    showErrors(errors);
    setCsv(null);
    results.dataset.state = 'rejected';
    return;
  }
  const pressure = v.elevation !== null ? sky.standardPressure(v.elevation) : v.pressure;
  const instant = libraryInstant(v, v.parts);
  const inputs = { ...modelInputs(v, pressure), time_zone: instant.hours,
    time: instant.shifted ? instant.parts : v.time_text };
  const result = sky.spectrum({ ...inputs, units: v.units });
  if (result.status[0] !== 0) {
    const message = sky.spectrumStatusMessage(result.status[0],
      { ...inputs, units: v.units, tilt: v.tracking ? -1 : v.tilt }, { frontEnd: 'command' });
    showErrors(placeMessages(message.split('\n'), v));
    setCsv(null);
    results.dataset.state = 'rejected';
    return;
  }
  showErrors({});
  const energy = v.units === 'energy' ? result : sky.spectrum({ ...inputs, units: 'energy' });
  const totals = sky.broadband(energy);
  document.getElementById('summary').textContent = summaryText(result, totals, { ...v, pressure }, pressure, instant);
  document.getElementById('events').textContent = eventsText({ ...v, pressure }, instant);
  drawSpectra(result, v);
  drawDay(v, pressure, instant);
  setCsv(csvText(result, sky.UNITS[v.units]));
  results.dataset.state = 'done';
}

form.addEventListener('submit', (event) => {
  event.preventDefault();
  history.replaceState(null, '', permalink());
  compute();
});
form.addEventListener('change', () => compute());
window.addEventListener('hashchange', () => { loadPermalink(); compute(); });
showRanges();
loadPermalink();
compute();
