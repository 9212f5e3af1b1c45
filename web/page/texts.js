// The texts of the results: the summary and the day's events as the
// commands print them, and the spectrum's CSV as the marlux command writes it.
import * as sky from 'kestrum-web';

// "43.61 N, 3.88 E, UTC+1", as the commands head their summaries.
export function describeSite(v) {
  const f = (value) => sky.fixed(Math.abs(Math.fround(value)), 2);
  let reference = v.zone;
  if (reference === null) {
    const sign = v.hours < 0 ? '-' : '+';
    reference = Math.abs(v.hours) <= 12 && Number.isInteger(v.hours) ? `UTC${sign}${Math.abs(v.hours)}`
      : `UTC${sign}${sky.general(Math.abs(v.hours))}`;
  }
  return `${f(v.latitude)} ${v.latitude < 0 ? 'S' : 'N'}, ${f(v.longitude)} ${v.longitude < 0 ? 'W' : 'E'}, ${reference}`;
}

/** "2026-06-21T13:00:00" for six parts. */
export function shownTime(parts) {
  const two = (x) => String(x).padStart(2, '0');
  return `${String(parts[0]).padStart(4, '0')}-${two(parts[1])}-${two(parts[2])}T${two(parts[3])}:${two(parts[4])}:${two(parts[5])}`;
}

export function summaryText(result, totals, v, pressure, instant) {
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

export function eventsText(v, instant) {
  // The day's own offset, from the zone's rules for that day.
  const day = sky.solarDay({ latitude: v.latitude, longitude: v.longitude, time_zone: v.zone ?? v.hours,
    date: shownTime(v.parts).slice(0, 10), pressure: v.pressure, temperature: v.temperature }, { frontEnd: 'command' });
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
export function csvText(result, units) {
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

