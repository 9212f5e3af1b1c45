#!/usr/bin/python3
"""Writes hard_cases.txt: arguments where a result is hard to round or lies on
a boundary, found in 300-bit arithmetic (mpmath) from their definitions:

- the doubles and floats nearest to the multiples k pi/2 (sin, cos, tan),
- the doubles whose exp or log is nearest to a midpoint among a set of
  candidates next to the overflow, underflow and subnormal thresholds,
- pow at results that are exactly representable or exactly a midpoint of two
  doubles (x = m^2 with y = 1.5, x = m with y = 3), which only an exact
  evaluation rounds to even,
- the special values of every function.

    /usr/bin/python3 tests/numeric/hard_cases.py > tests/numeric/hard_cases.txt
"""
import math
import struct

import mpmath as mp

mp.mp.prec = 300


def f32(v):
    return struct.unpack('f', struct.pack('f', float(v)))[0]


def neighbours(v, n=2):
    """The n doubles on each side of the double nearest v, and it."""
    d = float(v)
    out = [d]
    lo = hi = d
    for _ in range(n):
        lo = math.nextafter(lo, -math.inf)
        hi = math.nextafter(hi, math.inf)
        out += [lo, hi]
    return out


def hx(v):
    return float.hex(float(v))


lines = []
lines.append('# Hard and boundary cases of the elementary functions (written by hard_cases.py).')
# Multiples of pi/2: the doubles and the floats nearest to them.
for k in list(range(1, 65)) + [1000, 12345, 100000, 2**19]:
    v = k * mp.pi / 2
    for x in neighbours(v, 1) + [f32(v)]:
        for name in ('sin', 'cos', 'tan'):
            lines.append(f'{name} {hx(x)}')
            lines.append(f'{name} {hx(-x)}')
# Near pi/4, where the reduction starts.
for x in neighbours(mp.pi / 4, 2):
    for name in ('sin', 'cos', 'tan'):
        lines.append(f'{name} {hx(x)}')
# Small arguments, where the result rounds to the argument or to 1.
for e in (-1074, -1022, -60, -30, -28, -27, -26, -25, -20):
    for x in neighbours(mp.mpf(2) ** e, 1):
        for name in ('sin', 'cos', 'tan', 'asin', 'acos', 'exp'):
            lines.append(f'{name} {hx(x)}')
            lines.append(f'{name} {hx(-x)}')
# exp next to its thresholds: overflow, the least normal result, underflow to 0.
for t in (1024 * mp.log(2), -1022 * mp.log(2), -1074 * mp.log(2), -1075 * mp.log(2), -1076 * mp.log(2)):
    for x in neighbours(t, 3):
        lines.append(f'exp {hx(x)}')
for x in (0.0, -0.0, 1.0, -1.0, 709.0, 710.0, -745.0, -746.0, -1390.0, 48.0, 1e300, -1e300):
    lines.append(f'exp {hx(x)}')
# log next to 1 and at the ends of the range.
for x in neighbours(1, 3) + [2.0 ** e for e in (-1074, -1073, -1022, -1, 1, 1023)] + [1.7976931348623157e308, 0.75, 10.0]:
    lines.append(f'log {hx(x)}')
# asin and acos at and next to the ends, and at +-1/2.
for v in (1, mp.mpf(1) / 2, mp.mpf('0.398')):
    for x in neighbours(v, 2):
        for name in ('asin', 'acos'):
            lines.append(f'{name} {hx(x)}')
            lines.append(f'{name} {hx(-x)}')
# pow: exact results and exact midpoints.
for m in (3, 5, 255, 4095, 65535, 262143, 262141, 131071, 199999):
    lines.append(f'pow {hx(m * m)} 0x1.8p+0')       # m^3, exact or a midpoint
    lines.append(f'pow {hx(m)} 0x1.8p+1')           # m^3
    lines.append(f'pow {hx(m)} 0x1.4p+2')           # m^5
    lines.append(f'pow {hx(m * m)} 0x1.4p+1')       # m^5
    lines.append(f'pow {hx(m ** 4)} 0x1.4p+0')      # m^5
    lines.append(f'pow {hx(m ** 4)} 0x1.8p-1')      # m^3
    lines.append(f'pow {hx(m)} -0x1.8p+1')
for x, y in ((4.0, 0.5), (0.25, 1.5), (2.0, 0.5), (10.0, 2.0), (10.0, 4.0), (1e-3, 5.0), (2.0, 1023.0),
             (2.0, 1024.0), (2.0, -1074.0), (2.0, -1075.0), (0.5, 1074.5), (1.5, -1.6364), (96.07995, -1.6364)):
    lines.append(f'pow {hx(x)} {hx(y)}')
# The ends of the fast evaluations: exp at +-708 and pow where y ln x is
# there; atan2's quotient next to the first cell's edge 1/128 and at 1; asin
# and acos next to 1/sqrt(2), where the ratio is turned over.
for x in neighbours(708, 2):
    lines.append(f'exp {hx(x)}')
    lines.append(f'exp {hx(-x)}')
for y in neighbours(708 / mp.log(2), 2):
    lines.append(f'pow 0x1p+1 {hx(y)}')
    lines.append(f'pow 0x1p+1 {hx(-y)}')
for q in (mp.mpf(1) / 128, mp.mpf(3) / 256, mp.mpf(1)):
    for y in neighbours(q, 2):
        for x in (1.0, -1.0, 0.75):
            lines.append(f'atan2 {hx(y * x if x > 0 else y)} {hx(x)}')
for x in neighbours(1 / mp.sqrt(2), 2):
    for name in ('asin', 'acos'):
        lines.append(f'{name} {hx(x)}')
        lines.append(f'{name} {hx(-x)}')
# Special values.
inf, nan = float('inf'), float('nan')
specials = [0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0, inf, -inf, nan]
for name in ('sin', 'cos', 'tan', 'asin', 'acos', 'exp', 'log'):
    for x in specials:
        lines.append(f'{name} {x!r}')
for name in ('atan2', 'pow'):
    for x in specials:
        for y in specials:
            lines.append(f'{name} {x!r} {y!r}')
print('\n'.join(lines))
