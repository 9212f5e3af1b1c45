// Declarations of the kestrum-web package.

/** An array, or an array of arrays of any depth (all of one shape). */
export type Nested<T> = ArrayLike<T | Nested<T>>;
/** A number, or an array of them (arrays of arrays too), broadcast as NumPy broadcasts. */
export type Values = number | Nested<number>;
/** One instant or an array of them: ISO-8601 text of local standard time, a Date (an absolute instant),
 * or the six integer parts of each (year, month, day, hour, minute, second) as a last axis of 6. */
export type Instants = string | Date | Nested<string | Date> | Nested<number>;
export type UnitName = 'energy' | 'photons' | 'photon-energy';

export interface PositionInputs {
  latitude: Values;
  longitude: Values;
  time_zone?: Values;
  timeZone?: Values;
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
  /** 0, or the mask of rejected inputs. */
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
  time_zone?: number;
  timeZone?: number;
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
