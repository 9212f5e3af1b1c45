// Declarations of the kestrum-web package.

/** An array, or an array of arrays of any depth (all of one shape). */
export type Nested<T> = ArrayLike<T | Nested<T>>;
/** A number, or an array of them (arrays of arrays too), broadcast as NumPy broadcasts. */
export type Values = number | Nested<number>;
/** One instant or an array of them: ISO-8601 text on the clock of `time_zone` ("2026-06-21T13:00"), or
 * with its own offset ("2026-06-21T13:00+02:00", "...Z": that instant on any clock), a Date (an absolute
 * instant), or the six whole-number parts of each (year, month, day, hour, minute, second) as a last
 * axis of 6, on the clock of `time_zone`. */
export type Instants = string | Date | Nested<string | Date> | Nested<number>;
export type UnitName = 'energy' | 'photons' | 'photon-energy';

/** Hours east of Greenwich of local standard time (-14..14; beyond +-12 moved by whole hours into the
 * libraries' -12..12, as the commands move it), or one zone name of the time-zone database
 * ("Europe/Zurich": its wall clock, summer time included; the libraries receive its standard time). */
export type TimeZone = Values | string;

export interface PositionInputs {
  latitude: Values;
  longitude: Values;
  time_zone?: TimeZone;
  timeZone?: TimeZone;
  time: Instants;
  pressure?: Values;
  temperature?: Values;
}

export interface SunPosition {
  zenith: Float32Array;
  azimuth: Float32Array;
  air_mass: Float32Array;
  air_mass_pressure_corrected: Float32Array;
  day_of_year: Int32Array;
  /** 0, or the mask of rejected inputs; MISSING_TIME for an invalid Date, UNCLEAR_TIME for a wall-clock
   * time that the zone's clocks skip or repeat. */
  status: Int32Array;
  /** The kestrum command's lines for each element's status; "" for 0. */
  messages: string[];
  /** The batch's shape: [] when every input was one value; the arrays hold its elements in C order. */
  shape: number[];
}

export interface SpectrumInputs extends PositionInputs {
  tilt?: Values;
  aspect?: Values;
  tracking?: boolean | Nested<boolean>;
  aerosol_depth?: Values;
  aerosolDepth?: Values;
  angstrom?: Values | null;
  asymmetry?: Values | null;
  ozone?: Values | null;
  water?: Values;
  reflectance?: Values | null;
  reflectance_wavelength?: Nested<number> | null;
  reflectanceWavelength?: Nested<number> | null;
  units?: UnitName | number | Nested<UnitName | number>;
}

export interface Spectrum {
  /** 122 values per element. */
  extraterrestrial: Float32Array;
  direct: Float32Array;
  diffuse: Float32Array;
  global: Float32Array;
  spectral_axis: Float32Array;
  zenith: Float32Array;
  azimuth: Float32Array;
  air_mass: Float32Array;
  air_mass_pressure_corrected: Float32Array;
  day_of_year: Int32Array;
  /** 0; -1 to -4 for a rejected unit system, aerosol depth, water or asymmetry; or a mask of rejected inputs. */
  status: Int32Array;
  units: Int32Array;
  /** The marlux command's lines for each element's status; "" for 0. */
  messages: string[];
  shape: number[];
}

export interface BroadbandTotals {
  extraterrestrial: Float64Array;
  direct: Float64Array;
  diffuse: Float64Array;
  global: Float64Array;
}

export interface SolarDayInputs {
  latitude: number;
  longitude: number;
  /** Hours, or a zone name: the day's events on the clock's offset at the day's noon. */
  time_zone?: number | string;
  timeZone?: number | string;
  /** "YYYY-MM-DD" (or an instant whose day is taken). */
  date?: string;
  time?: Instants;
  pressure?: number;
  temperature?: number;
}

export interface SolarDay {
  status: number;
  message: string;
  date: string;
  sun: 'rises and sets' | 'does not rise' | 'does not set' | null;
  sunrise_minutes: number | null;
  sunset_minutes: number | null;
  solar_noon_minutes: number;
  sunrise: string | null;
  sunset: string | null;
  solar_noon: string | null;
  day_length_h: number;
  equation_of_time_min: number;
  declination_deg: number;
}

export const BANDS: 122;
export const UNITS: Readonly<Record<UnitName, number>>;
export const SPECTRUM_UNITS: Readonly<Record<number, string>>;
export const AXIS_UNITS: Readonly<Record<number, string>>;
export const DEFAULT_PRESSURE: number;
export const DEFAULT_TEMPERATURE: number;
export const DEFAULT_AEROSOL_DEPTH: number;
export const DEFAULT_WATER: number;
/** The model's own Angstrom exponent and asymmetry factor (1.14 and 0.65). */
export const DEFAULT_ANGSTROM_EXPONENT: number;
export const DEFAULT_ASYMMETRY: number;
export const CAPPED_SUN_SENTENCE: string;

export function sunPosition(inputs: PositionInputs): SunPosition;
export function spectrum(inputs: SpectrumInputs): Spectrum;
export function broadband(result: Spectrum): BroadbandTotals;
/** Whose words a message is in: the Python package's (the default) or the commands'. */
export interface MessageOptions {
  frontEnd?: 'python' | 'command';
}
export function solarDay(inputs: SolarDayInputs, options?: MessageOptions): SolarDay;
export function statusMessage(status: number, inputs?: Partial<PositionInputs>, options?: MessageOptions): string;
export function spectrumStatusMessage(status: number, inputs?: Partial<SpectrumInputs>, options?: MessageOptions): string;
export interface InputLimit {
  what: string;
  field: string;
  checked_by: 'engine' | 'model';
  bit: number;
  low: number;
  high: number;
  open: boolean;
  unit: string;
  range: string;
  verdict: string;
  option: string | null;
  keyword: string | null;
}
export const LIMITS: ReadonlyArray<Readonly<InputLimit>>;
export const ELEVATION_RANGE: readonly [number, number];
export const TIME_ZONE_RANGE: readonly [number, number];
export function readDecimal(text: string): number | null;
export function notANumberMessage(what: string, text: string): string;
export function timeZoneTextMessage(text: string): string;
export function timeZoneRangeMessage(text: string): string;
export function elevationRangeMessage(elevation: number): string;
export function ozoneTextMessage(text: string): string;
export function readReflectance(text: string):
  { reflectance: number[]; reflectance_wavelength: number[] } | { error: string };
export function clockText(minutes: number): string;
export function libraryTimeZone(hours: number): [number, number];
export function instantAfter(parts: ArrayLike<number>, seconds: number): number[];
export function readInstant(text: string): { parts: number[] } | { error: string };
export function fixed(value: number, decimals: number): string;
export function floatText(value: number): string;
export function cappedZenith(pressure?: number, temperature?: number): number;
export function memoryBytes(): number;
export function bandAxis(units?: UnitName | number): Float32Array;
export function standardPressure(elevation: number): number;
export function general(value: number): string;
/** The status of an element whose instant is missing (an invalid Date). */
export const MISSING_TIME: number;
/** The status of an element whose wall-clock time the zone's clocks skip or repeat. */
export const UNCLEAR_TIME: number;
/** A time zone as the commands read --time-zone: hours (-14..14) or a zone name, or the commands' words. */
export function readTimeZone(text: string): { hours: number } | { zone: string } | { error: string };
export interface WallTime {
  /** The six parts on the clock. */
  shown: number[];
  /** The six parts and the offset (hours) the libraries receive. */
  library: number[];
  time_zone: number;
  /** The clock's offset in effect, minutes east of Greenwich. */
  offset_minutes: number;
  /** Whether the libraries' clock differs from the one shown. */
  shifted: boolean;
  /** "local standard time" or "local time (Europe/Zurich)". */
  clock: string;
}
/** An instant read on a clock as the commands read --time: a skipped or repeated wall time is refused,
 * an instant with its own offset never is. */
export function readWallTime(text: string, timeZone: number | string): WallTime | { error: string };
export function clockName(timeZone: number | string): string;
