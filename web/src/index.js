// The sun's position and clear-sky spectra in 122 bands, computed by the
// kestrum and marlux libraries compiled to WebAssembly: every value is the
// libraries' own result, bit for bit.
//
// Inputs are named as in the Python package (latitude, longitude, time_zone,
// time, pressure, temperature, tilt, aspect, tracking, aerosol_depth,
// angstrom, asymmetry, ozone, water, reflectance, reflectance_wavelength,
// units); each is a number or an array (plain or typed; arrays of arrays
// for more axes), and they are broadcast together as NumPy broadcasts them.
// Results are flat typed arrays in C order over the batch's shape, one value
// (or one row of 122 bands) per element.
//
// The package's modules, one concern each: module.js (the WebAssembly
// module and its memory), tables.js (the derived library's tables),
// inputs.js (reading the inputs), broadcasting.js, time.js (the time layer
// in the module), calls.js (the batch calls), results.js, messages.js and
// numbers.js (numbers as the commands read and write them).
export {
  LIMITS, ELEVATION_RANGE, TIME_ZONE_RANGE, BANDS, UNITS, SPECTRUM_UNITS, AXIS_UNITS, DEFAULT_PRESSURE,
  DEFAULT_TEMPERATURE, DEFAULT_AEROSOL_DEPTH, DEFAULT_WATER, DEFAULT_ANGSTROM_EXPONENT, DEFAULT_ASYMMETRY,
} from './tables.js';
export { memoryBytes } from './module.js';
export { sunPosition, spectrum, solarDay, clockText } from './calls.js';
export { broadband } from './results.js';
export {
  statusMessage, spectrumStatusMessage, notANumberMessage, timeZoneTextMessage, timeZoneRangeMessage,
  elevationRangeMessage, ozoneTextMessage, CAPPED_SUN_SENTENCE,
} from './messages.js';
export {
  libraryTimeZone, instantAfter, readInstant, readTimeZone, readWallTime, clockName, MISSING_TIME, UNCLEAR_TIME,
} from './time.js';
export {
  readDecimal, fixed, general, floatText, standardPressure, cappedZenith, bandAxis, readReflectance,
} from './numbers.js';
