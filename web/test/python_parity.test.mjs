// The package against the Python package of the native build on the same
// named inputs: the same broadcasting, every output bit and the same
// messages. Skipped when the native build has no Python package.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const pkg = await import(process.env.KESTRUM_WEB_PACKAGE ?? '../../build-web/package/index.js');
const repository = fileURLToPath(new URL('../..', import.meta.url));
const pythonDir = join(process.env.KESTRUM_NATIVE_BUILD || join(repository, 'build'), 'python');

// Each case: the inputs, as Python and as JavaScript take them.
const cases = [
  { kind: 'sun', inputs: { latitude: [40, 50, 95], longitude: 3.88, time_zone: 1, time: '2026-06-21T13:00' } },
  { kind: 'sun', inputs: { latitude: -33.9, longitude: 18.4, time_zone: 2,
    time: ['2026-03-20T06:00', '2026-03-20T12:00', '2051-01-01T00:00'], pressure: [1012, 2500, 900] } },
  { kind: 'spectrum', inputs: { latitude: 43.61, longitude: 3.88, time_zone: 1,
    time: ['2026-06-21T09:00', '2026-06-21T13:00'], tilt: 30, tracking: [false, true], reflectance: 0.3 } },
  { kind: 'spectrum', inputs: { latitude: 47.5, longitude: 8.75, time_zone: 1, time: '2026-06-21T10:30',
    units: 'photons', aerosol_depth: [0.1, 12, 0.2], water: [2, 2, 200], asymmetry: 0.7, ozone: 0.3 } },
  { kind: 'spectrum', inputs: { latitude: 60, longitude: 10, time_zone: 1, time: '2026-12-21T12:00',
    reflectance: [[0.1, 0.2, 0.3, 0.4, 0.5, 0.6]], reflectance_wavelength: [0.3, 0.7, 0.8, 1.3, 2.5, 4.0],
    tilt: [0, 200] } },
  // Clocks: a zone's wall clock (a skipped and a repeated time among them),
  // instants with their own offset, offsets beyond 12 hours.
  { kind: 'sun', inputs: { latitude: 47.37, longitude: 8.54, time_zone: 'Europe/Zurich',
    time: ['2026-03-29T01:00', '2026-03-29T02:30', '2026-03-29T03:30', '2026-10-25T02:30', '2026-10-25T01:30'] } },
  { kind: 'sun', inputs: { latitude: 48.85, longitude: 2.35, time_zone: 'Europe/Paris',
    time: ['2026-10-25T00:30Z', '2026-10-25T02:30+01:00', '2026-10-25T02:30+02:00'] } },
  { kind: 'sun', inputs: { latitude: -43.9, longitude: -176.5, time_zone: [12.75, 13.75, 14, -14],
    time: '2026-01-15T12:00' } },
  { kind: 'spectrum', inputs: { latitude: 47.37, longitude: 8.54, time_zone: 'Europe/Zurich',
    time: ['2026-07-01T12:00', '2026-03-29T02:30'], tilt: 30 } },
  // Arrays of arrays broadcast as NumPy broadcasts them: (2, 1) with (3,) is (2, 3).
  { kind: 'sun', inputs: { latitude: [[40], [95]], longitude: [0, 10, 20], time_zone: 1, time: '2026-03-20T12:00' } },
  { kind: 'spectrum', inputs: { latitude: [[40], [50]], longitude: 3.88, time_zone: 1,
    time: [['2026-06-21T08:00', '2026-06-21T12:00', '2026-06-21T16:00']], tilt: [[0], [30]],
    reflectance: [[[0.1, 0.2, 0.3, 0.4, 0.5, 0.6]], [[0.2, 0.2, 0.2, 0.2, 0.2, 0.2]]],
    reflectance_wavelength: [0.3, 0.7, 0.8, 1.3, 2.5, 4.0] } },
];

const script = `
import json, sys
import numpy as np
import kestrum, marlux

def bits(a):
    return [int(x) for x in np.asarray(a, np.float32).reshape(-1).view(np.uint32)]

def listed(value, i, shape):
    # The element's own value of an input broadcast to the batch's shape.
    if isinstance(value, list) and not (np.asarray(value).dtype.kind in "iu" and np.asarray(value).shape[-1:] == (6,)):
        return np.broadcast_to(np.asarray(value), shape).reshape(-1)[i].item()
    return value

out = []
for case in json.load(sys.stdin):
    k = case["inputs"]
    if case["kind"] == "sun":
        r = kestrum.sun_position(**k)
        shape = np.shape(r.status)
        status = np.atleast_1d(r.status).reshape(-1)
        n = status.size
        messages = [kestrum.status_message(int(status[i]), **{name: listed(v, i, shape) for name, v in k.items()})
                    for i in range(n)]
        out.append({"zenith": bits(r.zenith), "azimuth": bits(r.azimuth), "air_mass": bits(r.air_mass),
                    "day_of_year": [int(x) for x in np.atleast_1d(r.day_of_year).reshape(-1)],
                    "status": [int(x) for x in status], "messages": messages, "shape": list(shape)})
    else:
        r = marlux.spectrum(**k)
        shape = np.shape(r.status)
        status = np.atleast_1d(r.status).reshape(-1)
        n = status.size
        keep = ("units", "latitude", "longitude", "time_zone", "time", "pressure", "temperature", "tilt", "aspect",
                "aerosol_depth", "water", "asymmetry")
        messages = [marlux.status_message(int(status[i]), **{name: listed(v, i, shape) for name, v in k.items()
                                                              if name in keep}) for i in range(n)]
        totals = marlux.broadband(r)
        out.append({"global": bits(r.global_), "diffuse": bits(r.diffuse), "direct": bits(r.direct),
                    "extraterrestrial": bits(r.extraterrestrial), "spectral_axis": bits(r.spectral_axis),
                    "zenith": bits(r.zenith), "status": [int(x) for x in status], "messages": messages,
                    "shape": list(shape),
                    "totals": [None if np.isnan(x) else float(x) for x in np.atleast_1d(totals.global_).reshape(-1)]})
print(json.dumps(out))
`;

const floatWords = (array) => Array.from(new Uint32Array(Float32Array.from(array).buffer));

test('the same inputs give what the Python package gives, bit for bit, with its messages', (t) => {
  if (!existsSync(join(pythonDir, 'marlux'))) return t.skip(`no Python package in ${pythonDir}`);
  const run = spawnSync('/usr/bin/python3', ['-c', script], { input: JSON.stringify(cases), encoding: 'utf8',
    env: { ...process.env, PYTHONPATH: pythonDir, PYTHONDONTWRITEBYTECODE: '1' } });
  assert.equal(run.status, 0, run.stderr);
  const expected = JSON.parse(run.stdout);
  const messages = [];
  cases.forEach((c, k) => {
    const want = expected[k];
    const what = JSON.stringify(c.inputs);
    if (c.kind === 'sun') {
      const got = pkg.sunPosition(c.inputs);
      assert.deepEqual(got.shape, want.shape, what);
      assert.deepEqual(Array.from(got.status), want.status, what);
      assert.deepEqual(floatWords(got.zenith), want.zenith, what);
      assert.deepEqual(floatWords(got.azimuth), want.azimuth, what);
      assert.deepEqual(floatWords(got.air_mass), want.air_mass, what);
      assert.deepEqual(Array.from(got.day_of_year), want.day_of_year, what);
      messages.push([got.messages, want.messages, what]);
    } else {
      const got = pkg.spectrum(c.inputs);
      assert.deepEqual(got.shape, want.shape, what);
      assert.deepEqual(Array.from(got.status), want.status, what);
      for (const name of ['global', 'diffuse', 'direct', 'extraterrestrial', 'spectral_axis', 'zenith']) {
        assert.deepEqual(floatWords(got[name]), want[name], `${what}: ${name}`);
      }
      messages.push([got.messages, want.messages, what]);
      const totals = Array.from(pkg.broadband(got).global, (x) => (Number.isNaN(x) ? null : x));
      assert.deepEqual(totals, want.totals, `${what}: totals`);
    }
  });
  // The messages name the Python arguments (latitude=95 ...), from the one
  // table of limits both packages use.
  t.test('with the same messages', (st) => {
    if (messages.some(([, want]) => want.some((m) => m.includes('(--')))) {
      return st.skip('the Python package of this build still quotes the commands\' options');
    }
    for (const [got, want, what] of messages) assert.deepEqual(got, want, what);
  });
});
