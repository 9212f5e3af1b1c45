// The form: its fields read with the package's readers and refused with the
// commands' words, each refusal shown at its field (and told to assistive
// technology), and the permalink that keeps the inputs in the address.
import * as sky from 'kestrum-web';

export const form = document.getElementById('inputs');
const field = (name) => form.elements.namedItem(name);

// The inputs and their defaults, as the marlux command has them.
const DEFAULTS = {
  latitude: '43.61', longitude: '3.88', time_zone: '1', time: '2026-06-21T13:00:00', pressure: '1012', elevation: '',
  temperature: '25', tracking: false, tilt: '0', aspect: '180', aerosol_depth: '0.08',
  angstrom: String(sky.DEFAULT_ANGSTROM_EXPONENT), asymmetry: String(sky.DEFAULT_ASYMMETRY), water: '2',
  ozone: 'estimate', reflectance: '', units: 'energy', log_scale: false,
};
const OPTIONS = {
  latitude: '--latitude', longitude: '--longitude', time_zone: '--time-zone', time: '--time', pressure: '--pressure',
  elevation: '--elevation', temperature: '--temperature', tilt: '--tilt', aspect: '--aspect',
  aerosol_depth: '--aerosol-depth', angstrom: '--angstrom', asymmetry: '--asymmetry', water: '--water',
  ozone: '--ozone', reflectance: '--reflectance', units: '--units', tracking: '--track', log_scale: '--log-scale',
};
const FIELD_OF_OPTION = Object.fromEntries(Object.entries(OPTIONS).map(([k, v]) => [v, k]));

/** The accepted ranges beside the fields, from the libraries' table of limits and the front ends' own. */
export function showRanges() {
  const ranges = Object.fromEntries(sky.LIMITS.filter((l) => l.range !== '').map((l) => [l.field, l.range]));
  ranges.elevation = sky.ELEVATION_RANGE.join('..');
  ranges.time_zone_offset = sky.TIME_ZONE_RANGE.join('..');
  for (const span of document.querySelectorAll('span[data-range]')) span.textContent = ranges[span.dataset.range];
}

// Every field's message box is named by its field, for assistive technology.
for (const label of form.querySelectorAll('label[data-field]')) {
  const output = label.querySelector('output.message');
  const control = label.querySelector('input, select');
  if (!output || !control) continue;
  output.id = `message-${label.dataset.field}`;
  control.setAttribute('aria-describedby', output.id);
}

// ---------------------------------------------------------------------------
// Reading the form.

const decimal = (text) => sky.readDecimal(text.trim());

// What the address asked for and the form cannot hold (a unit system it does
// not know, a name of no input): refused until the field is changed or the
// form is computed again.
let addressErrors = {};

/** Forgets what the address asked for at `name`, or everywhere. */
export function forgetAddress(name = null) {
  if (name === null) addressErrors = {};
  else delete addressErrors[name];
}

/**
 * The form's values ({ v }), the refusals of what the fields hold by field
 * ({ errors }), and those of what the address asked for ({ address }).
 */
export function readForm(zoneReader) {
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

  v.time_zone_text = text('time_zone');
  v.time_text = text('time');
  const clock = zoneReader(v.time_zone_text, v.time_text);
  Object.assign(errors, clock.errors);
  Object.assign(v, clock.values);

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
  return { v, errors, address: { ...addressErrors } };
}

// ---------------------------------------------------------------------------
// Messages at the fields.

/**
 * Shows each message at its field (`aria-invalid` on the field, the message
 * as its description) and those of no field in the status line; clears the
 * rest.
 */
export function showErrors(errors) {
  for (const label of form.querySelectorAll('label[data-field]')) {
    const name = label.dataset.field;
    const message = errors[name] ?? '';
    label.classList.toggle('invalid', message !== '');
    const control = label.querySelector('input, select');
    if (control) {
      if (message === '') control.removeAttribute('aria-invalid');
      else control.setAttribute('aria-invalid', 'true');
    }
    const output = label.querySelector('output.message');
    if (output) output.textContent = message;
  }
  const unplaced = Object.entries(errors).filter(([name]) => !form.querySelector(`label[data-field="${name}"] output`));
  document.getElementById('status').textContent = unplaced.map(([, m]) => m).join('\n');
}

/** The libraries' message lines, each to the field of the option it names. */
export function placeMessages(lines, v) {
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

/** The address of the form's inputs. */
export function permalink() {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(formState())) {
    if (value !== DEFAULTS[name]) params.set(name, typeof value === 'boolean' ? (value ? '1' : '0') : value);
  }
  const query = params.toString();
  return `${location.pathname}${query ? `#${query}` : ''}`;
}

const SWITCH_VALUES = { 1: true, 0: false, true: true, false: false, '': true };

/**
 * Puts the address's inputs into the form, the defaults for the others. A
 * value a list or a switch cannot take, or a name of no input, is refused
 * with the commands' words, at its field or in the status line.
 */
export function loadPermalink() {
  const params = new URLSearchParams(location.hash.slice(1));
  addressErrors = {};
  for (const name of Object.keys(DEFAULTS)) {
    const element = field(name);
    const given = params.has(name);
    const value = given ? params.get(name) : DEFAULTS[name];
    if (element.type === 'checkbox') {
      element.checked = given ? SWITCH_VALUES[value] === true : value;
      if (given && !(value in SWITCH_VALUES)) {
        addressErrors[name] = `${OPTIONS[name]}: '${value}' is not one of 1, 0 (on, off)`;
      }
    } else if (element.tagName === 'SELECT') {
      const choices = Array.from(element.options, (o) => o.value);
      element.value = choices.includes(value) ? value : DEFAULTS[name];
      if (!choices.includes(value)) addressErrors[name] = `${OPTIONS[name]}: '${value}' is not one of ${choices.join(', ')}`;
    } else {
      element.value = value;
    }
  }
  const unknown = [...params.keys()].filter((name) => !(name in DEFAULTS));
  if (unknown.length > 0) {
    addressErrors.address = `the address names no input ${unknown.map((n) => `'${n}'`).join(', ')} of this page`
      + ` (the inputs are ${Object.keys(DEFAULTS).join(', ')})`;
  }
}
