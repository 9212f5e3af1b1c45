// The page in headless chromium, served from this machine: the sun's
// position and the broadband totals it shows against the marlux command's
// summary for the same inputs, both plots drawn, a rejected input marked at
// its field with the command's message, the CSV download against the
// command's CSV, and the page computing with the network cut off; and the
// page as a reader sees it: readable axis numbers, plots that follow their
// box on a resized or zoomed page, a refused address, the CSV link and the
// earlier results gone while inputs are refused, text for every plot, and
// the results brought into view on a phone.
//
// KESTRUM_WEB_SCREENS=DIR saves screenshots of the page on a phone and at
// 200 % zoom there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const repository = fileURLToPath(new URL('../..', import.meta.url));
const pageDir = process.env.KESTRUM_WEB_PAGE ?? join(repository, 'build-web/page');
const nativeDir = process.env.KESTRUM_NATIVE_BUILD || join(repository, 'build');
const marluxCommand = join(nativeDir, 'bin/marlux');
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };

let server;
let origin;
let browser;
let page;
let profile;
const outsideRequests = [];
const pageErrors = [];

function serve(directory) {
  return createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(directory, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(directory) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
}

before(async () => {
  server = serve(pageDir);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  profile = mkdtempSync(join(tmpdir(), 'kestrum-web-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args, userDataDir: profile });
  page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1500 });
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    if (url.startsWith(origin) || url.startsWith('blob:') || url.startsWith('data:')) {
      request.continue();
    } else {
      outsideRequests.push(url);
      request.abort();
    }
  });
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  await page.waitForSelector('#results[data-state="done"]', { timeout: 20000 });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// Sets the form's fields and waits for the page to compute them.
async function setInputs(values, state = 'done') {
  await page.evaluate((entries) => {
    const form = document.getElementById('inputs');
    for (const [name, value] of entries) {
      const element = form.elements.namedItem(name);
      if (element.type === 'checkbox') element.checked = Boolean(value);
      else element.value = String(value);
    }
    document.getElementById('results').dataset.state = 'stale';
    form.dispatchEvent(new Event('change'));
  }, Object.entries(values));
  try {
    await page.waitForSelector(`#results[data-state="${state}"]`, { timeout: 20000 });
  } catch (error) {
    throw new Error(`${JSON.stringify(values)}: the page did not reach '${state}' (${pageErrors.join('; ')})`);
  }
}

const text = (selector) => page.$eval(selector, (element) => element.textContent);

function marlux(args) {
  return spawnSync(marluxCommand, args, { encoding: 'utf8' });
}

// The command's options for the page's fields.
const cases = [
  { fields: { latitude: 47.5, longitude: 8.75, time: '2026-06-21T13:30', tilt: 30 },
    args: ['--latitude', '47.5', '--longitude', '8.75', '--time', '2026-06-21T13:30', '--tilt', '30'] },
  { fields: { latitude: -33.9, longitude: 18.4, time_zone: 2, time: '2026-03-20T08:15', tracking: true,
    aerosol_depth: 0.3, water: 1.2, reflectance: '0.35' },
    args: ['--latitude', '-33.9', '--longitude', '18.4', '--time-zone', '2', '--time', '2026-03-20T08:15', '--track',
      '--aerosol-depth', '0.3', '--water', '1.2', '--reflectance', '0.35'] },
  { fields: { latitude: 64.1, longitude: -21.9, time_zone: 0, time: '2026-12-21T23:00', elevation: 800 },
    args: ['--latitude', '64.1', '--longitude', '-21.9', '--time-zone', '0', '--time', '2026-12-21T23:00',
      '--elevation', '800'] },
  // A zone's wall clock, summer time included.
  { fields: { time_zone: 'Europe/Paris', time: '2026-07-14T16:20:00', tilt: 45, aspect: 225 },
    args: ['--time-zone', 'Europe/Paris', '--time', '2026-07-14T16:20:00', '--tilt', '45', '--aspect', '225'] },
  { fields: { latitude: 40.7, longitude: -74.0, time_zone: 'America/New_York', time: '2026-01-15T09:00' },
    args: ['--latitude', '40.7', '--longitude', '-74.0', '--time-zone', 'America/New_York', '--time',
      '2026-01-15T09:00'] },
  // The day the clocks go forward, before the switch: the day's events on the day's own offsets.
  { fields: { latitude: 47.37, longitude: 8.54, time_zone: 'Europe/Zurich', time: '2026-03-29T01:00' },
    args: ['--latitude', '47.37', '--longitude', '8.54', '--time-zone', 'Europe/Zurich', '--time',
      '2026-03-29T01:00'] },
  // Beyond 12 hours east.
  { fields: { latitude: 1.87, longitude: -157.4, time_zone: 14, time: '2026-06-21T12:00' },
    args: ['--latitude', '1.87', '--longitude', '-157.4', '--time-zone', '14', '--time', '2026-06-21T12:00'] },
];

const defaults = { latitude: 43.61, longitude: 3.88, time_zone: 1, time: '2026-06-21T13:00:00', tilt: 0, aspect: 180,
  tracking: false, aerosol_depth: 0.08, angstrom: 1.14, asymmetry: 0.65, ozone: 'estimate', water: 2, reflectance: '',
  elevation: '', units: 'energy', log_scale: false, pressure: 1012, temperature: 25 };

test('the sun and the broadband totals on the page are the marlux command\'s summary', async (t) => {
  if (!existsSync(marluxCommand)) return t.skip(`no native build at ${nativeDir}`);
  for (const { fields, args } of cases) {
    await setInputs({ ...defaults, ...fields });
    const shown = (await text('#summary')).split('\n');
    const summary = marlux(['--summary', ...args]).stdout.split('\n');
    const from = summary.findIndex((line) => line.startsWith('Sun: '));
    const to = summary.findIndex((line) => line.startsWith('  global'));
    assert.ok(from >= 0 && to > from, `the command's summary: ${summary.join('\n')}`);
    assert.deepEqual(shown, [summary[0], '', ...summary.slice(from, to + 1)], args.join(' '));
    // The day's events, as kestrum --events gives them for the instant's day.
    const kestrumArgs = args.filter((a, i) => !['--tilt', '--aspect', '--track', '--aerosol-depth', '--water',
      '--reflectance'].includes(a) && !['--tilt', '--aspect', '--aerosol-depth', '--water', '--reflectance']
      .includes(args[i - 1]));
    const events = spawnSync(join(nativeDir, 'bin/kestrum'), ['--events', '--summary', ...kestrumArgs],
      { encoding: 'utf8' }).stdout;
    assert.equal(`${await text('#events')}\n`, events, kestrumArgs.join(' '));
  }
});

test('both plots drew, in every unit system and on either axis', async () => {
  for (const [units, log_scale] of [['energy', false], ['photons', true], ['photon-energy', false]]) {
    await setInputs({ ...defaults, units, log_scale });
    await assertPlotsDrawn(`${units}${log_scale ? ', log axis' : ''}`);
  }
  await setInputs(defaults);
});

async function assertPlotsDrawn(what) {
  const drawn = await page.evaluate(() => Array.from(document.querySelectorAll('.plot'), (plot) => {
    const canvas = plot.querySelector('canvas');
    if (!canvas) return 0;
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let painted = 0;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) painted += 1;
    return painted;
  }));
  assert.equal(drawn.length, 2);
  for (const painted of drawn) assert.ok(painted > 1000, `${what}: a plot has only ${painted} painted pixels`);
}

test('a rejected input is marked at its field with the command\'s message', async (t) => {
  const rejected = [
    [{ latitude: 95 }, 'latitude', ['--latitude', '95']],
    [{ aerosol_depth: 12 }, 'aerosol_depth', ['--aerosol-depth', '12']],
    [{ time: '2026-02-30T10:00' }, 'time', ['--time', '2026-02-30T10:00']],
    [{ time_zone: 15 }, 'time_zone', ['--time-zone', '15']],
    [{ latitude: 'north' }, 'latitude', ['--latitude', 'north']],
    [{ time: 'foo' }, 'time', ['--time', 'foo']],
    [{ time_zone: 'Foo/Bar' }, 'time_zone', ['--time-zone', 'Foo/Bar']],
    [{ elevation: 20000 }, 'elevation', ['--elevation', '20000']],
    [{ tilt: 200 }, 'tilt', ['--tilt', '200']],
    [{ asymmetry: 1 }, 'asymmetry', ['--asymmetry', '1']],
    [{ water: 200 }, 'water', ['--water', '200']],
    [{ ozone: '-3' }, 'ozone', ['--ozone', '-3']],
    [{ reflectance: '2' }, 'reflectance', ['--reflectance', '2']],
    [{ reflectance: '0.3=0.1,0.2=0.1' }, 'reflectance', ['--reflectance', '0.3=0.1,0.2=0.1']],
    [{ reflectance: '0.3=0.1,0.7=0.1,0.8=0.1,1.3=0.1,2.5=0.1,far=0.1' }, 'reflectance',
      ['--reflectance', '0.3=0.1,0.7=0.1,0.8=0.1,1.3=0.1,2.5=0.1,far=0.1']],
    [{ reflectance: '0.3=0.1,0.8=0.1,0.7=0.1,1.3=0.1,2.5=0.1,4.0=0.1' }, 'reflectance',
      ['--reflectance', '0.3=0.1,0.8=0.1,0.7=0.1,1.3=0.1,2.5=0.1,4.0=0.1']],
    [{ elevation: 'high' }, 'elevation', ['--elevation', 'high']],
    // Wall times the zone's clocks skip, and repeat.
    [{ time_zone: 'Europe/Zurich', time: '2026-03-29T02:30' }, 'time',
      ['--time-zone', 'Europe/Zurich', '--time', '2026-03-29T02:30']],
    [{ time_zone: 'Europe/Zurich', time: '2026-10-25T02:30' }, 'time',
      ['--time-zone', 'Europe/Zurich', '--time', '2026-10-25T02:30']],
  ];
  for (const [fields, name, args] of rejected) {
    await setInputs({ ...defaults, ...fields }, 'rejected');
    const shown = await text(`label[data-field="${name}"] output.message`);
    const invalid = await page.$eval(`label[data-field="${name}"]`, (label) => label.classList.contains('invalid'));
    assert.ok(invalid, name);
    // The field itself is marked for assistive technology, its message as its description.
    const marked = await page.$eval(`label[data-field="${name}"]`, (label) => {
      const control = label.querySelector('input, select');
      const described = document.getElementById(control.getAttribute('aria-describedby'));
      return [control.getAttribute('aria-invalid'), described?.textContent];
    });
    assert.deepEqual(marked, ['true', shown], name);
    assert.equal(await page.$eval('#csv', (a) => [a.hasAttribute('href'), a.getAttribute('aria-disabled')].join()),
      'false,true', `${name}: the CSV link is still live`);
    if (existsSync(marluxCommand)) {
      const said = marlux(['--summary', ...args]).stderr.split('\n')[0].replace(/^marlux: /, '');
      assert.equal(shown, said);
    } else {
      // Without the native command, the message names one of its options.
      assert.ok(args.some((arg) => arg.startsWith('--') && shown.includes(arg)), `${name}: ${shown}`);
    }
  }
  await setInputs(defaults);
  assert.equal(await text('label[data-field="latitude"] output.message'), '');
  assert.equal(await page.$$eval('[aria-invalid]', (marked) => marked.length), 0);
  assert.match(await page.$eval('#csv', (a) => a.href), /^blob:/);
});

test('an instant written with its own offset is taken in the hour the clocks repeat', async () => {
  // 02:30 happens twice in Paris on 25 October: at 00:30 UTC and at 01:30 UTC.
  const suns = [];
  for (const time of ['2026-10-25T00:30Z', '2026-10-25T02:30+01:00']) {
    await setInputs({ ...defaults, time_zone: 'Europe/Paris', time });
    const summary = (await text('#summary')).split('\n');
    assert.match(summary[0], /, 2026-10-25T02:30:00 local time \(Europe\/Paris\)$/, time);
    suns.push(summary.find((line) => line.startsWith('Sun: ')));
  }
  // An hour apart: not the same sun.
  assert.notEqual(suns[0], suns[1]);
  const atUtc = async (time) => {
    await setInputs({ ...defaults, time_zone: 0, time });
    return (await text('#summary')).split('\n').find((line) => line.startsWith('Sun: '));
  };
  assert.deepEqual(suns, [await atUtc('2026-10-25T00:30'), await atUtc('2026-10-25T01:30')]);
  await setInputs(defaults);
});

test('the day\'s course leaves out the wall times the clocks skip or repeat, and no others', async () => {
  // In Zurich the clocks go from 02:00 to 03:00 on 29 March 2026 and from 03:00 back to 02:00 on
  // 25 October: 02:00 to 02:50 do not exist in spring and happen twice in autumn.
  for (const day of ['2026-03-29', '2026-10-25', '2026-06-21']) {
    await setInputs({ ...defaults, time_zone: 'Europe/Zurich', time: `${day}T12:00` });
    const course = await page.$eval('#day-plot', (box) => ({ hours: box.plot.data[0], global: box.plot.data[1],
      caption: document.getElementById('day-caption').textContent }));
    const left = course.hours.filter((_, i) => course.global[i] === null);
    assert.deepEqual(left, day === '2026-06-21' ? [] : [2, 2 + 1 / 6, 2 + 2 / 6, 2.5, 2 + 4 / 6, 2 + 5 / 6], day);
    assert.equal(/left out/.test(course.caption), left.length > 0, course.caption);
  }
  await setInputs(defaults);
});

// What the page shows of its results: '' for each part that is empty.
function shownResults(on = page) {
  return on.evaluate(() => ({
    state: document.getElementById('results').dataset.state,
    summary: document.getElementById('summary').textContent,
    events: document.getElementById('events').textContent,
    canvases: document.querySelectorAll('.plot canvas').length,
    captions: Array.from(document.querySelectorAll('figcaption'), (c) => c.textContent).join(''),
    csv: document.getElementById('csv').hasAttribute('href'),
  }));
}

test('an address the form cannot hold is refused at its field, and nothing of the last results stays', async (t) => {
  const bad = [
    ['units=bogus', 'units', ['--units', 'bogus']],
    ['latitude=95&tilt=20', 'latitude', ['--latitude', '95', '--tilt', '20']],
    ['time_zone=Europe%2FNowhere', 'time_zone', ['--time-zone', 'Europe/Nowhere']],
    ['lattitude=50', 'status', null],
  ];
  // An address of the defaults, then the one to refuse.
  const goTo = async (hash, state) => {
    await page.evaluate((h) => {
      document.getElementById('results').dataset.state = 'stale';
      location.hash = h;
    }, hash);
    await page.waitForSelector(`#results[data-state="${state}"]`, { timeout: 20000 });
  };
  for (const [hash, name, args] of bad) {
    await goTo('tilt=10', 'done');
    assert.notEqual((await shownResults()).summary, '');
    await page.evaluate((h) => { location.hash = h; }, hash);
    await page.waitForSelector('#results[data-state="rejected"]', { timeout: 20000 });
    assert.deepEqual(await shownResults(), { state: 'rejected', summary: '', events: '', canvases: 0, captions: '',
      csv: false }, hash);
    const where = name === 'status' ? '#status' : `label[data-field="${name}"] output.message`;
    const shown = await text(where);
    if (args === null) assert.match(shown, /'lattitude'/);
    else if (existsSync(marluxCommand)) {
      assert.equal(shown.split('\n')[0], marlux(['--summary', ...args]).stderr.split('\n')[0].replace(/^marlux: /, ''));
    }
  }
  // Every refusal of one address at once: the list's and the libraries'.
  await goTo('units=bogus&latitude=95&aerosol_depth=12', 'rejected');
  const marked = await page.$$eval('[aria-invalid="true"]', (fields) => fields.map((f) => f.name).sort());
  assert.deepEqual(marked, ['aerosol_depth', 'latitude', 'units']);
  // Choosing in the refused list takes its refusal back.
  await goTo('units=bogus', 'rejected');
  await page.evaluate(() => { document.getElementById('results').dataset.state = 'stale'; });
  await page.select('select[name="units"]', 'photons');
  await page.waitForSelector('#results[data-state="done"]', { timeout: 20000 });
  assert.equal(await text('label[data-field="units"] output.message'), '');
  await goTo('', 'done');
  await setInputs(defaults);
});

// The numbers of the spectrum plot's irradiance axis.
async function spectrumTicks() {
  // uPlot lays its axes out when it first draws.
  const values = await page.waitForFunction(() => document.getElementById('spectrum-plot').plot?.axes[1]._values,
    { timeout: 5000 });
  return (await values.jsonValue()).filter((v) => v !== '');
}

test('the irradiance axis reads in every unit system and on a log axis', async () => {
  for (const [units, log_scale, label] of [['energy', false, /^W\/m²\/µm$/], ['photons', false, /^10¹⁷ photons/],
    ['photon-energy', false, /^10¹⁷ photons\/cm²\/s\/eV$/], ['photons', true, /^photons/],
    ['energy', true, /^W\/m²\/µm$/]]) {
    await setInputs({ ...defaults, time: '2026-06-21T08:00', units, log_scale });
    const what = `${units}${log_scale ? ', log axis' : ''}`;
    assert.match(await text('#spectrum-plot .plot-unit'), label, what);
    const ticks = await spectrumTicks();
    assert.ok(ticks.length >= 3, `${what}: ${ticks}`);
    for (const tick of ticks) assert.ok(tick.length <= 5, `${what}: the tick '${tick}' is too long`);
    // Every number differs from the others: none is rounded to 0 beside another 0.
    assert.equal(new Set(ticks).size, ticks.length, `${what}: ${ticks}`);
  }
  // Through a thick haze at sunrise the spectra lie far below 0.001 W/m2/um.
  await setInputs({ ...defaults, time: '2026-06-21T05:10', aerosol_depth: 5, log_scale: true });
  // (The global spectrum peaks at 0.0013: five decades up to 0.01.)
  assert.deepEqual(await spectrumTicks(), ['10⁻⁷', '10⁻⁶', '10⁻⁵', '10⁻⁴', '0.001', '0.01']);
  await setInputs(defaults);
});

test('each plot has a text alternative that says what it shows', async () => {
  await setInputs(defaults);
  const plots = await page.$$eval('.plot', (boxes) => boxes.map((box) => [box.getAttribute('role'),
    box.getAttribute('aria-label'), document.getElementById(box.getAttribute('aria-describedby')).textContent]));
  assert.equal(plots.length, 2);
  for (const [role, label, caption] of plots) {
    assert.equal(role, 'img');
    assert.notEqual(label, '');
    assert.match(caption, /peaks at \d/);
  }
  // The peak named is the summary's sun: the global spectrum's largest value in the CSV.
  const csv = await page.evaluate(async () => (await fetch(document.getElementById('csv').href)).text());
  const rows = csv.trim().split('\n').slice(1).map((line) => line.split(',').map(Number));
  const top = rows.reduce((best, row) => (row[4] > best[4] ? row : best));
  assert.match(plots[0][2], new RegExp(`peaks at ${top[4].toFixed(1)} W/m²/µm at ${top[0]} µm`));
});

// Each plot's canvas lies inside its box, the box inside the page's width.
async function assertPlotsFit(what) {
  const fits = await page.evaluate(() => Array.from(document.querySelectorAll('.plot'), (box) => {
    const canvas = box.querySelector('canvas').getBoundingClientRect();
    const frame = box.getBoundingClientRect();
    return [canvas.left >= frame.left - 0.5 && canvas.right <= frame.right + 0.5,
      frame.right <= document.documentElement.clientWidth + 0.5, canvas.width > 100];
  }));
  for (const fit of fits) assert.deepEqual(fit, [true, true, true], what);
}

test('the plots follow their box when the window is resized or the page zoomed', async () => {
  await setInputs(defaults);
  await assertPlotsFit('at 1280 px');
  try {
    // 200 % of a 1280 px window: 640 CSS pixels, two device pixels each.
    // A phone at 200 %: 188 CSS pixels.
    for (const [width, height, scale] of [[640, 750, 2], [375, 667, 1], [375, 667, 2], [188, 334, 4], [1280, 1500, 1]]) {
      await page.setViewport({ width, height, deviceScaleFactor: scale });
      await page.waitForFunction(() => Array.from(document.querySelectorAll('.plot'), (box) =>
        box.querySelector('canvas').getBoundingClientRect().right <= box.getBoundingClientRect().right + 0.5)
        .every(Boolean), { timeout: 5000 }).catch(() => {});
      await assertPlotsFit(`at ${width} px, ${scale * 100} %`);
    }
  } finally {
    await page.setViewport({ width: 1280, height: 1500 });
  }
});

test('on a phone the results come into view after computing', async () => {
  const phone = await browser.newPage();
  try {
    await phone.setViewport({ width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await phone.goto(`${origin}/`, { waitUntil: 'load' });
    await phone.waitForSelector('#results[data-state="done"]', { timeout: 20000 });
    const below = await phone.$eval('#results-heading', (h) => h.getBoundingClientRect().top);
    assert.ok(below > 667, 'the results start on the first screen: nothing to test');
    await phone.click('button[type="submit"]');
    await phone.waitForSelector('#results[data-state="done"]', { timeout: 20000 });
    const top = await phone.$eval('#results-heading', (h) => h.getBoundingClientRect().top);
    assert.ok(top > -2 && top < 100, `the results begin ${top} px down the screen`);
    assert.equal(await phone.evaluate(() => document.activeElement.id), 'results-heading');
    const screens = process.env.KESTRUM_WEB_SCREENS;
    if (screens) {
      await phone.screenshot({ path: join(screens, 'phone_375x667_results.png') });
      await phone.evaluate(() => window.scrollTo(0, 0));
      await phone.screenshot({ path: join(screens, 'phone_375x667_top.png') });
      await phone.screenshot({ path: join(screens, 'phone_375x667_full.png'), fullPage: true });
      // 200 % zoom on the phone: half the CSS pixels, each twice the size.
      await phone.setViewport({ width: 188, height: 334, deviceScaleFactor: 4, isMobile: true, hasTouch: true });
      await phone.click('button[type="submit"]');
      await phone.waitForSelector('#results[data-state="done"]', { timeout: 20000 });
      await phone.screenshot({ path: join(screens, 'phone_375x667_zoom200_results.png') });
      await phone.evaluate(() => document.getElementById('spectrum-plot').scrollIntoView());
      await phone.screenshot({ path: join(screens, 'phone_375x667_zoom200_plot.png') });
      await phone.setViewport({ width: 640, height: 750, deviceScaleFactor: 2 });
      await phone.evaluate(() => document.getElementById('spectrum-plot').scrollIntoView());
      await phone.screenshot({ path: join(screens, 'desktop_1280_zoom200_plots.png') });
      await phone.goto(`${origin}/#units=bogus&latitude=95`, { waitUntil: 'load' });
      await phone.waitForSelector('#results[data-state="rejected"]', { timeout: 20000 });
      await phone.screenshot({ path: join(screens, 'desktop_1280_zoom200_bad_address.png'), fullPage: true });
    }
  } finally {
    await phone.close();
  }
});

test('the form shows the accepted ranges the command\'s help gives', async (t) => {
  const shown = await page.evaluate(() => Array.from(document.querySelectorAll('span[data-range]'),
    (span) => [span.dataset.range, span.textContent]));
  assert.ok(shown.length >= 10);
  for (const [, range] of shown) assert.match(range, /^-?\d+(\.\d+)?\.\.-?\d+(\.\d+)?$/);
  if (!existsSync(marluxCommand)) return t.skip(`no native build at ${nativeDir}`);
  const help = marlux(['--help']).stdout;
  const options = { latitude: '--latitude', longitude: '--longitude', time_zone_offset: '--time-zone', year: '--time',
    pressure: '--pressure', elevation: '--elevation', temperature: '--temperature', tilt: '--tilt',
    aspect: '--aspect', aerosol_depth: '--aerosol-depth', water_vapour: '--water' };
  for (const [key, range] of shown) {
    const from = help.search(new RegExp(`[ ,]${options[key]}[ ,]`));
    assert.ok(from >= 0, key);
    const said = /\((?:years )?(-?[\d.]+\.\.-?[\d.]+)/.exec(help.slice(from));
    assert.equal(range, said[1], key);
  }
});

test('the CSV download holds the command\'s 122 rows', async (t) => {
  for (const units of ['energy', 'photon-energy']) {
    await setInputs({ ...defaults, ...cases[0].fields, units });
    const csv = await page.evaluate(async () => (await fetch(document.getElementById('csv').href)).text());
    const lines = csv.trimEnd().split('\n');
    assert.equal(lines.length, 123);
    if (!existsSync(marluxCommand)) return t.skip(`no native build at ${nativeDir}`);
    assert.equal(csv, marlux(['--csv', '--units', units, ...cases[0].args]).stdout);
  }
});

test('the page computes with the network cut off, and asked for nothing outside this machine', async () => {
  await page.setOfflineMode(true);
  try {
    await setInputs({ ...defaults, latitude: 10 });
    assert.match(await text('#summary'), /^Clear-sky spectrum at 10.00 N, /m);
    await setInputs(defaults);
  } finally {
    await page.setOfflineMode(false);
  }
  assert.deepEqual(outsideRequests, []);
  if (process.env.KESTRUM_WEB_SCREENSHOT) {
    await page.screenshot({ path: process.env.KESTRUM_WEB_SCREENSHOT, fullPage: true });
  }
});

test('the permalink brings back the inputs', async () => {
  await setInputs({ ...defaults, latitude: 51.5, tilt: 20 });
  const link = await page.$eval('#permalink', (a) => a.href);
  assert.match(link, /latitude=51.5/);
  const fresh = await browser.newPage();
  try {
    await fresh.goto(link, { waitUntil: 'load' });
    await fresh.waitForSelector('#results[data-state="done"]', { timeout: 20000 });
    assert.equal(await fresh.$eval('input[name="latitude"]', (e) => e.value), '51.5');
    assert.equal(await fresh.$eval('#summary', (e) => e.textContent), await text('#summary'));
  } finally {
    await fresh.close();
  }
  await setInputs(defaults);
});
