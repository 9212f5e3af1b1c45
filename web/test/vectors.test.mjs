// The committed conformance vectors through the package: every input word
// handed over as the typed arrays a caller would pass, every output word
// compared bit for bit with what the native libraries returned.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const pkg = await import(process.env.KESTRUM_WEB_PACKAGE ?? '../../build-web/package/index.js');
const vectorsPath = fileURLToPath(new URL('../../tests/conformance/vectors.txt', import.meta.url));

const words = new ArrayBuffer(4);
const asFloat = new Float32Array(words);
const asInt = new Int32Array(words);
const asWord = new Uint32Array(words);
const floatOf = (w) => { asWord[0] = w; return asFloat[0]; };
const intOf = (w) => { asWord[0] = w; return asInt[0]; };
const wordOfFloat = (f) => { asFloat[0] = f; return asWord[0]; };
const wordOfInt = (i) => { asInt[0] = i; return asWord[0]; };

function readVectors() {
  const kestrum = [];
  const marlux = [];
  readFileSync(vectorsPath, 'utf8').split('\n').forEach((line, index) => {
    if (line === '' || line.startsWith('#')) return;
    const [head, tail] = line.split(' -> ');
    const input = head.split(' ');
    const tag = input.shift();
    const inputs = input.map((w) => parseInt(w, 16) >>> 0);
    const output = tail.split(' ');
    const outputs = output.slice(0, 12).map((w) => parseInt(w, 16) >>> 0);
    const rest = output.slice(12);
    const entry = { line: index + 1, inputs, outputs };
    if (tag === 'K') kestrum.push(entry);
    else if (tag === 'M') marlux.push({ ...entry, hashes: rest.map((h) => BigInt(`0x${h}`)) });
    else if (tag === 'F') marlux.push({ ...entry, spectra: rest.map((w) => parseInt(w, 16) >>> 0) });
    else throw new Error(`line ${index + 1}: unknown tag ${tag}`);
  });
  return { kestrum, marlux };
}

// 64-bit FNV-1a over the four little-endian bytes of each word.
function spectrumHash(spectrumWords) {
  let hash = 0xcbf29ce484222325n;
  for (const w of spectrumWords) {
    for (let b = 0; b < 4; ++b) {
      hash ^= BigInt((w >>> (8 * b)) & 0xff);
      hash = BigInt.asUintN(64, hash * 0x100000001b3n);
    }
  }
  return hash;
}

const vectors = readVectors();
const NOT_COMPUTED = wordOfFloat(NaN); // the package's NaN for a rejected element

// What the package gives for an element whose export returned `outputs`:
// the export's values, or NaN and day -999 when the status is not 0.
function expectedPosition(outputs) {
  const ok = outputs[0] === 0;
  return {
    status: outputs[0],
    zenith: ok ? outputs[1] : NOT_COMPUTED,
    azimuth: ok ? outputs[2] : NOT_COMPUTED,
    air_mass: ok ? outputs[3] : NOT_COMPUTED,
    air_mass_pressure_corrected: ok ? outputs[4] : NOT_COMPUTED,
    day_of_year: ok ? outputs[5] : wordOfInt(-999),
  };
}

function positionWords(result, i) {
  return {
    status: wordOfInt(result.status[i]),
    zenith: wordOfFloat(result.zenith[i]),
    azimuth: wordOfFloat(result.azimuth[i]),
    air_mass: wordOfFloat(result.air_mass[i]),
    air_mass_pressure_corrected: wordOfFloat(result.air_mass_pressure_corrected[i]),
    day_of_year: wordOfInt(result.day_of_year[i]),
  };
}

// An offset beyond +-12 h, up to +-14, is moved by whole hours into the
// libraries' range before the call, as the commands move it: the vectors
// hold the export's answer to the offset unmoved. The time layer's tests
// check such offsets against the commands.
const movedOffset = (w) => Math.abs(floatOf(w)) > 12 && Math.abs(floatOf(w)) <= 14;

// Inputs the commands refuse (and the package with them): an Angstrom
// exponent or ozone column that is NaN or infinite, a ground reflectance
// outside 0..1 or NaN, or reflectance wavelengths that are not positive and
// ascending (a first wavelength below 0 is the library's built-in table).
function refusedModelInputs(v) {
  if (!Number.isFinite(floatOf(v.inputs[14])) || !Number.isFinite(floatOf(v.inputs[16]))) return true;
  const wavelengths = Array.from({ length: 6 }, (_, p) => floatOf(v.inputs[19 + p]));
  const values = Array.from({ length: 6 }, (_, p) => floatOf(v.inputs[25 + p]));
  if (wavelengths[0] < 0) return false;
  if (!values.every((x) => x >= 0 && x <= 1)) return true;
  return !wavelengths.every((x, p) => x > 0 && Number.isFinite(x) && (p === 0 || x > wavelengths[p - 1]));
}

test('every kestrum vector: one batch call gives the native output words', () => {
  const k = vectors.kestrum.filter((v) => !movedOffset(v.inputs[2]));
  assert.ok(k.length > 1000);
  const column = (w) => Float32Array.from(k, (v) => floatOf(v.inputs[w]));
  const time = new Int32Array(6 * k.length);
  k.forEach((v, i) => { for (let p = 0; p < 6; ++p) time[6 * i + p] = intOf(v.inputs[3 + p]); });
  const result = pkg.sunPosition({ latitude: column(0), longitude: column(1), time_zone: column(2), time,
    pressure: column(9), temperature: column(10) });
  const differing = [];
  k.forEach((v, i) => {
    const expected = expectedPosition(v.outputs);
    const got = positionWords(result, i);
    if (JSON.stringify(expected) !== JSON.stringify(got)) differing.push(`line ${v.line}`);
  });
  assert.deepEqual(differing.slice(0, 10), [], `${differing.length} of ${k.length} kestrum vectors differ`);
});

test('every marlux vector: one batch call gives the native output words and spectra', () => {
  const m = vectors.marlux.filter((v) => !movedOffset(v.inputs[3]) && !refusedModelInputs(v));
  assert.ok(m.length > 1000);
  // A refused input refuses the call, naming it.
  for (const v of vectors.marlux.filter(refusedModelInputs).slice(0, 40)) {
    const six = (at) => Float32Array.from({ length: 6 }, (_, p) => floatOf(v.inputs[at + p]));
    assert.throws(() => pkg.spectrum({ latitude: 40, longitude: 0, time_zone: 0, time: '2026-06-21T12:00',
      angstrom: floatOf(v.inputs[14]), ozone: floatOf(v.inputs[16]), reflectance: six(25),
      reflectance_wavelength: six(19) }), /^RangeError: (reflectance|angstrom|ozone)/, `line ${v.line}`);
  }
  const column = (w) => Float32Array.from(m, (v) => floatOf(v.inputs[w]));
  const time = new Int32Array(6 * m.length);
  const wavelengths = new Float32Array(6 * m.length);
  const reflectance = new Float32Array(6 * m.length);
  m.forEach((v, i) => {
    for (let p = 0; p < 6; ++p) time[6 * i + p] = intOf(v.inputs[4 + p]);
    for (let p = 0; p < 6; ++p) wavelengths[6 * i + p] = floatOf(v.inputs[19 + p]);
    for (let p = 0; p < 6; ++p) reflectance[6 * i + p] = floatOf(v.inputs[25 + p]);
  });
  const result = pkg.spectrum({
    units: Int32Array.from(m, (v) => intOf(v.inputs[0])),
    latitude: column(1), longitude: column(2), time_zone: column(3), time,
    pressure: column(10), temperature: column(11), tilt: column(12), aspect: column(13),
    angstrom: column(14), asymmetry: column(15), ozone: column(16), aerosol_depth: column(17), water: column(18),
    reflectance, reflectance_wavelength: wavelengths,
  });
  const names = ['diffuse', 'direct', 'extraterrestrial', 'global', 'spectral_axis'];
  const spectrumWords = new Uint32Array(122);
  const differing = [];
  m.forEach((v, i) => {
    const expected = expectedPosition(v.outputs);
    let same = JSON.stringify(expected) === JSON.stringify(positionWords(result, i));
    names.forEach((name, s) => {
      const row = result[name].subarray(122 * i, 122 * i + 122);
      for (let b = 0; b < 122; ++b) spectrumWords[b] = wordOfFloat(row[b]);
      if (v.outputs[0] !== 0) {
        same &&= spectrumWords.every((w) => w === NOT_COMPUTED);
      } else if (v.spectra) {
        same &&= spectrumWords.every((w, b) => w === v.spectra[122 * s + b]);
      } else {
        same &&= spectrumHash(spectrumWords) === v.hashes[s];
      }
    });
    if (!same) differing.push(`line ${v.line}`);
  });
  assert.deepEqual(differing.slice(0, 10), [], `${differing.length} of ${m.length} marlux vectors differ`);
});
