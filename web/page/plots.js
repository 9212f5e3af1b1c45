// The page's two plots: the spectra on the surface and the day's course,
// drawn with uPlot at the width of their box, drawn again whenever the box
// changes size (a resized window, a zoomed page, a turned phone), with
// numbers on their axes that read in every unit system and on a log axis,
// and a caption that says in words what each plot shows.
import uPlot from 'uplot';
import * as sky from 'kestrum-web';

const SUPERSCRIPT = { '-': '⁻', 0: '⁰', 1: '¹', 2: '²', 3: '³', 4: '⁴', 5: '⁵', 6: '⁶', 7: '⁷', 8: '⁸', 9: '⁹' };
const superscript = (power) => String(power).replace(/[-0-9]/g, (c) => SUPERSCRIPT[c]);

// The power of ten an axis over values up to `peak` is labelled in, so that
// its numbers stay short (photon fluxes are some 10^17): 0 below 10^4.
function axisPower(peak) {
  return peak >= 1e4 ? Math.floor(Math.log10(peak)) : 0;
}

// A tick's number with at most six significant digits, without trailing zeros.
const tickText = (value) => String(Number(value.toPrecision(6)));

// The numbers of a linear axis in units of 10^power.
function linearValues(power) {
  const scale = 10 ** power;
  return (u, splits) => splits.map((v) => (v == null ? '' : tickText(v / scale)));
}

// The numbers of a log axis: the decades only, as decimals from 0.001 to
// 10000 and as powers of ten beyond.
function logValues(u, splits) {
  return splits.map((v) => {
    if (v == null || !(v > 0)) return '';
    const power = Math.round(Math.log10(v));
    if (Math.abs(Math.log10(v) - power) > 1e-9) return '';
    return power >= -3 && power <= 4 ? tickText(10 ** power) : `10${superscript(power)}`;
  });
}

// A value under the cursor in the plot's legend.
function readout(power) {
  return (u, v) => {
    if (v == null) return '–';
    if (power === 0) return sky.fixed(v, 1);
    const [mantissa, exponent] = v.toExponential(3).split('e');
    return `${mantissa}×10${superscript(Number(exponent))}`;
  };
}

// The width of a plot in its box.
function widthIn(element) {
  return Math.max(120, element.clientWidth - 12);
}

const drawn = new Map(); // box -> { plot, height }

// Each box's plot follows the box's width.
const resizing = new ResizeObserver((entries) => {
  for (const entry of entries) {
    const shown = drawn.get(entry.target);
    if (!shown) continue;
    const width = widthIn(entry.target);
    if (width !== shown.plot.width) shown.plot.setSize({ width, height: shown.height });
  }
});

// The unit of the vertical axis stands above the plot, where it takes no
// width from a narrow one.
function show(box, options, data, caption, unit) {
  forget(box);
  const line = document.createElement('div');
  line.className = 'plot-unit';
  line.textContent = unit;
  box.append(line);
  const plot = new uPlot({ ...options, width: widthIn(box) }, data, box);
  drawn.set(box, { plot, height: options.height });
  box.plot = plot; // for the page's tests
  resizing.observe(box);
  document.getElementById(box.getAttribute('aria-describedby')).textContent = caption;
}

function forget(box) {
  const shown = drawn.get(box);
  if (shown) {
    resizing.unobserve(box);
    shown.plot.destroy();
    drawn.delete(box);
  }
  box.textContent = '';
}

/** Removes both plots and their captions (the inputs were refused). */
export function clearPlots() {
  for (const box of document.querySelectorAll('.plot')) {
    forget(box);
    document.getElementById(box.getAttribute('aria-describedby')).textContent = '';
  }
}

// The largest value of a curve, and where it is.
function peakOf(xs, ys) {
  let at = -1;
  ys.forEach((y, i) => { if (y != null && (at < 0 || y > ys[at])) at = i; });
  return at < 0 ? null : { x: xs[at], y: ys[at] };
}

// "photons/cm²/s/µm" for "photons cm-2 s-1 um-1".
function unitText(units) {
  return sky.SPECTRUM_UNITS[units].replace(' m-2', '/m²').replace(' cm-2', '/cm²').replace(' s-1', '/s')
    .replace(' um-1', '/µm').replace(' eV-1', '/eV');
}

/** The direct normal, diffuse and global spectra of `result` in the unit system chosen. */
export function drawSpectra(result, { units: name, log_scale: logScale }) {
  const units = sky.UNITS[name];
  const axis = Array.from(result.spectral_axis);
  const order = axis.map((_, i) => i);
  if (units === sky.UNITS['photon-energy']) order.reverse(); // photon energy falls along the bands
  const xs = order.map((i) => axis[i]);
  const curves = [result.direct, result.diffuse, result.global].map((array) => order.map((i) => array[i]));
  const peak = Math.max(0, ...curves.flat());
  // A log axis spans five decades up to the whole decade above the peak, as
  // the marlux command draws it; a curve breaks where it falls below.
  const top = peak > 0 ? Math.ceil(Math.log10(peak) + 0.05) : 0;
  const floor = 10 ** (top - 5);
  const data = [xs, ...curves.map((ys) => (logScale ? ys.map((y) => (y >= floor ? y : null)) : ys))];
  const power = logScale ? 0 : axisPower(peak);
  const unit = unitText(units);
  const xUnit = units === sky.UNITS['photon-energy'] ? 'eV' : 'µm';
  const options = {
    height: 320,
    scales: { x: { time: false }, y: logScale ? { distr: 3, range: [floor, 10 ** top] } : {} },
    axes: [
      { label: units === sky.UNITS['photon-energy'] ? 'photon energy, eV' : 'wavelength, µm' },
      { size: 50, values: logScale ? logValues : linearValues(power) },
    ],
    series: [{ label: xUnit },
      { label: 'direct normal', stroke: '#d9822b', width: 1.5, value: readout(axisPower(peak)) },
      { label: 'diffuse', stroke: '#2b7bd9', width: 1.5, value: readout(axisPower(peak)) },
      { label: 'global', stroke: '#2f9e44', width: 1.5, value: readout(axisPower(peak)) }],
  };
  const global = peakOf(xs, data[3]);
  const first = sky.general(Math.min(xs[0], xs[xs.length - 1]));
  const last = sky.general(Math.max(xs[0], xs[xs.length - 1]));
  let caption = `The direct normal, diffuse and global spectra from ${first} to ${last} ${xUnit}, in ${unit}`
    + `${logScale ? ' on a logarithmic axis' : ''}.`;
  if (global && global.y > 0) {
    caption += ` The global spectrum peaks at ${readout(axisPower(peak))(null, global.y)} ${unit} at`
      + ` ${sky.general(global.x)} ${xUnit}.`;
  } else {
    caption += ' The sun is down: every spectrum is zero.';
  }
  show(document.getElementById('spectrum-plot'), options, data, `${caption} The values are in the CSV download.`,
    power === 0 ? unit : `10${superscript(power)} ${unit}`);
}

/**
 * The day's course: the hours of its instants on the clock shown (`clock`),
 * and their global, direct normal and diffuse irradiances (null where an
 * instant was left out, `missing`).
 */
export function drawDay({ hours, global, direct, diffuse, clock, date, missing }) {
  const options = {
    height: 280,
    scales: { x: { time: false } },
    // Whole hours on the time axis.
    axes: [{ label: `hour of the day (${clock})`, incrs: [1, 2, 3, 4, 6, 12] }, { size: 50, values: linearValues(0) }],
    series: [{ label: 'hour' },
      { label: 'global', stroke: '#2f9e44', width: 1.5, value: readout(0) },
      { label: 'direct normal', stroke: '#d9822b', width: 1.5, value: readout(0) },
      { label: 'diffuse', stroke: '#2b7bd9', width: 1.5, value: readout(0) }],
  };
  const peak = peakOf(hours, global);
  let caption = `Global, direct normal and diffuse irradiance in W/m² every 10 minutes of ${date} (${clock}).`;
  caption += peak && peak.y > 0 ? ` The global irradiance peaks at ${sky.fixed(peak.y, 0)} W/m².`
    : ' The sun does not rise: every value is zero.';
  if (missing) caption += ' The wall times the clocks skip or repeat on this day are left out.';
  show(document.getElementById('day-plot'), options, [hours, global, direct, diffuse], caption, 'W/m²');
}
