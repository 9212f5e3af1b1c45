#!/usr/bin/python3
"""Writes band_constants_expected.h: the band-only constants of each band as
their formulas define them, every double-precision operation rounded to
nearest from its exact value (the elementary functions' in 300-bit
arithmetic, mpmath) and every single-precision rounding where the formula
makes it, from the wavelengths and mixed-gas coefficients of
spectral/band_rows.h:

    omega  = single(exp(ln(wl / 0.4)^2 * -0.095f) * 0.945f)
    Dr     = (115.6406 - 1.3366 / wl^2) * wl^4
    T18    = single(exp(-(1.8 / Dr)))
    Tmix18 = single(exp(-2.538 km / (1 + 212.94 km)^0.45))
    Fsw    = single((wl + 0.55)^1.8) for wl <= 0.45, else 1

    /usr/bin/python3 tests/spectral/band_constants_expected.py > tests/spectral/band_constants_expected.h
"""
import pathlib
import re
import struct

import mpmath as mp

mp.mp.prec = 300
root = pathlib.Path(__file__).resolve().parents[2]


def single(v):
    """The float nearest a double (one rounding)."""
    return struct.unpack('f', struct.pack('f', v))[0]


def d(v):
    """The double nearest an exact value."""
    return float(v)


def m(v):
    return mp.mpf(v)


rows = re.findall(r'^\s*\{([0-9.e+-]+)f,\s*[0-9.e+-]+f,\s*[0-9.e+-]+f,\s*[0-9.e+-]+f,\s*([0-9.e+-]+)f\s*\}',
                  (root / 'spectral/band_rows.h').read_text(), re.M)
assert len(rows) == 122, len(rows)
decay = single(0.095)
reference = single(0.945)
columns = {name: [] for name in ('omega', 'divisor', 't18', 'mix18', 'short_wave')}
for wl_text, km_text in rows:
    wl = single(float(wl_text))
    km = single(float(km_text))
    ratio = d(m(wl) / m(0.4))
    ln = d(mp.log(m(ratio)))
    square = d(m(ln) * m(ln))
    product = d(m(square) * m(-decay))
    columns['omega'].append(single(d(m(d(mp.exp(m(product)))) * m(reference))))
    w2 = d(m(wl) ** 2)
    w4 = d(m(wl) ** 4)
    divisor = d(m(d(m(115.6406) - m(d(m(1.3366) / m(w2))))) * m(w4))
    columns['divisor'].append(divisor)
    columns['t18'].append(single(d(mp.exp(m(-d(m(1.8) / m(divisor)))))))
    base = d(m(1.0) + m(d(m(212.94) * m(km))))
    quotient = d(m(d(m(-2.538) * m(km))) / m(d(mp.power(m(base), m(0.45)))))
    columns['mix18'].append(single(d(mp.exp(m(quotient)))))
    columns['short_wave'].append(single(d(mp.power(m(d(m(wl) + m(0.55))), m(1.8)))) if wl <= 0.45 else 1.0)

print('// The band-only constants of each band from their definitions, computed')
print('// outside the code in 300-bit arithmetic (band_constants_expected.py).')
print('#pragma once')
print()
for name, comment in (('omega', 'aerosol single-scattering albedo'), ('divisor', 'Rayleigh divisor Dr (double)'),
                      ('t18', 'Rayleigh transmittance at air mass 1.8'),
                      ('mix18', 'mixed-gas transmittance at air mass 1.8'), ('short_wave', 'short-wave factor')):
    kind = 'double' if name == 'divisor' else 'float'
    suffix = '' if kind == 'double' else 'f'
    print(f'// The {comment}, band by band.')
    print(f'constexpr {kind} EXPECTED_{name.upper()}[122] = {{')
    values = columns[name]
    for i in range(0, 122, 4):
        print('    ' + ', '.join(float.hex(v) + suffix for v in values[i:i + 4]) + ',')
    print('};')
