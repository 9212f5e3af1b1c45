// The page: reads the marlux command's inputs from the form, computes with
// the package (the libraries in WebAssembly), and shows the sun's position,
// the broadband totals, the spectra, the day's course and its events. Layout
// and events only: every number and instant is the package's.
import * as sky from 'kestrum-web';
import { clockOf, dayInstants, readClock } from './clock.js';
import { forgetAddress, form, loadPermalink, permalink, placeMessages, readForm, showErrors, showRanges }
  from './form.js';
import { clearPlots, drawDay, drawSpectra } from './plots.js';
import { csvText, eventsText, shownTime, summaryText } from './texts.js';

const results = document.getElementById('results');
const csvLink = document.getElementById('csv');
let csvUrl = null;

function modelInputs(v, pressure) {
  return {
    latitude: v.latitude, longitude: v.longitude, pressure, temperature: v.temperature, tilt: v.tilt,
    aspect: v.aspect, tracking: v.tracking, aerosol_depth: v.aerosol_depth, angstrom: v.angstrom,
    asymmetry: v.asymmetry, ozone: v.ozone, water: v.water, reflectance: v.reflectance,
    reflectance_wavelength: v.reflectance_wavelength,
  };
}

// The CSV download of the spectrum shown, or none: a link without an
// address cannot be followed (it would download the page itself).
function setCsv(text) {
  if (csvUrl) URL.revokeObjectURL(csvUrl);
  csvUrl = text === null ? null : URL.createObjectURL(new Blob([text], { type: 'text/csv' }));
  if (csvUrl) {
    csvLink.href = csvUrl;
    csvLink.removeAttribute('aria-disabled');
  } else {
    csvLink.removeAttribute('href');
    csvLink.setAttribute('aria-disabled', 'true');
  }
}

// Nothing of an earlier computation stays on the page once inputs are refused.
function clearResults(state, note) {
  document.getElementById('summary').textContent = '';
  document.getElementById('events').textContent = '';
  clearPlots();
  setCsv(null);
  const status = document.getElementById('status');
  status.textContent = [status.textContent, note].filter((t) => t !== '').join('\n');
  results.dataset.state = state;
}

function refuse(errors) {
  showErrors(errors);
  clearResults('rejected', 'Nothing is computed until the marked inputs are corrected.');
}

function compute() {
  document.getElementById('permalink').href = permalink();
  results.dataset.state = 'computing';
  try {
    const { v, errors, address } = readForm(readClock);
    if (Object.keys(errors).length > 0) {
      refuse({ ...errors, ...address });
      return;
    }
    const pressure = v.elevation !== null ? sky.standardPressure(v.elevation) : v.pressure;
    const { instant } = v;
    const inputs = { ...modelInputs(v, pressure), time_zone: instant.time_zone, time: instant.library };
    const result = sky.spectrum({ ...inputs, units: v.units });
    if (result.status[0] !== 0) {
      const message = sky.spectrumStatusMessage(result.status[0],
        { ...inputs, units: v.units, tilt: v.tracking ? -1 : v.tilt }, { frontEnd: 'command' });
      refuse({ ...address, ...placeMessages(message.split('\n'), v) });
      return;
    }
    // The libraries' checks passed on the fields as the form holds them.
    if (Object.keys(address).length > 0) {
      refuse(address);
      return;
    }
    showErrors({});
    const energy = v.units === 'energy' ? result : sky.spectrum({ ...inputs, units: 'energy' });
    const totals = sky.broadband(energy);
    document.getElementById('summary').textContent = summaryText(result, totals, { ...v, pressure }, pressure, instant);
    document.getElementById('events').textContent = eventsText({ ...v, pressure }, instant);
    drawSpectra(result, v);
    // The day on the clock shown: a wall time its clocks skip or repeat is
    // refused by the time layer, and left out of the course.
    const day = dayInstants(v);
    const spectra = sky.spectrum({ ...modelInputs(v, pressure), time_zone: clockOf(v), time: day.times,
      units: 'energy' });
    const course = sky.broadband(spectra);
    const kept = (values) => Array.from(values, (value, i) => (spectra.status[i] === 0 ? value : null));
    drawDay({ hours: day.hours, global: kept(course.global), direct: kept(course.direct),
      diffuse: kept(course.diffuse), clock: instant.clock, date: shownTime(v.parts).slice(0, 10),
      missing: spectra.status.some((status) => status !== 0) });
    setCsv(csvText(result, sky.UNITS[v.units]));
    results.dataset.state = 'done';
  } catch (error) {
    showErrors({ status: `The page failed: ${error.message}` });
    clearResults('failed', '');
  }
}

// On a narrow screen the results lie below the form: after an explicit
// computation they are brought into view, and the focus moves to them.
const narrow = window.matchMedia('(max-width: 900px)');
function showResults() {
  const heading = document.getElementById('results-heading');
  heading.scrollIntoView({ block: 'start' });
  heading.focus({ preventScroll: true });
}
document.getElementById('to-results').addEventListener('click', showResults);

form.addEventListener('submit', (event) => {
  event.preventDefault();
  forgetAddress();
  history.replaceState(null, '', permalink());
  compute();
  if (narrow.matches && results.dataset.state === 'done') showResults();
});
form.addEventListener('change', (event) => {
  if (event.target?.name) forgetAddress(event.target.name);
  compute();
});
window.addEventListener('hashchange', () => { loadPermalink(); compute(); });
showRanges();
loadPermalink();
compute();
