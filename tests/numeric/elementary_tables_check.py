#!/usr/bin/python3
"""Checks every constant and table of numeric/elementary_tables.h against its
definition, computed again in 400-bit arithmetic (mpmath): each value must be
the double nearest the quantity, and each lo part the double nearest what
its hi part leaves; the split constants must have the significant bits their
comments give, and sum to the quantity.

    /usr/bin/python3 tests/numeric/elementary_tables_check.py
"""
import pathlib
import re
import sys

import mpmath as mp

mp.mp.prec = 400
header = (pathlib.Path(__file__).resolve().parents[2] / 'numeric/elementary_tables.h').read_text()


def array(name):
    body = re.search(r'\b' + name + r'\[\d+\] = \{(.*?)\};', header, re.S).group(1)
    return [float.fromhex(v) for v in re.findall(r'-?0x[0-9a-fA-F.]+p[-+]?\d+', body)]


def constant(name):
    return float.fromhex(re.search(r'\b' + name + r' = (-?0x[0-9a-fA-F.]+p[-+]?\d+)', header).group(1))


failures = []


def expect(what, ok):
    if not ok:
        failures.append(what)


def pairs(name, values):
    """The (hi, lo) pairs of table name against the exact values."""
    table = array(name)
    expect(f'{name}: {len(table)} numbers for {len(values)} pairs', len(table) == 2 * len(values))
    for i, v in enumerate(values):
        hi, lo = table[2 * i], table[2 * i + 1]
        expect(f'{name}[{i}] hi', hi == float(v))
        expect(f'{name}[{i}] lo', lo == float(v - mp.mpf(hi)))


def bits(x):
    m, _ = mp.frexp(mp.mpf(x))
    n = 0
    while m != mp.floor(m):
        m *= 2
        n += 1
    return n


def parts(names, value, first_bits, precision):
    """Constants that split value: the first ones with first_bits significant bits each, their sum
    within 2^-precision (relative) of value."""
    total = mp.mpf(0)
    for k, name in enumerate(names):
        c = constant(name)
        if k < len(first_bits):
            expect(f'{name}: at most {first_bits[k]} significant bits', bits(c) <= first_bits[k])
        else:
            expect(f'{name}: the double nearest what the parts before leave', c == float(value - total))
        total += mp.mpf(c)
    expect(f'{"+".join(names)} within 2^-{precision} of the quantity',
           abs(total - value) < mp.mpf(2) ** -precision * abs(value))


ln2 = mp.log(2)
parts(['EXP_L1', 'EXP_L2', 'EXP_L3'], ln2 / 64, [36], 140)
parts(['EXP_FAST_L1', 'EXP_FAST_L2'], ln2 / 256, [34], 86)
parts(['LN2_1', 'LN2_2', 'LN2_3'], ln2, [42], 146)
parts(['PIO2_1', 'PIO2_2', 'PIO2_3', 'PIO2_4'], mp.pi / 2, [33, 33], 170)
expect('EXP_INV_L', constant('EXP_INV_L') == float(64 / ln2))
expect('EXP_FAST_INV_L', constant('EXP_FAST_INV_L') == float(256 / ln2))
expect('TWO_OVER_PI', constant('TWO_OVER_PI') == float(2 / mp.pi))
for name, v in (('PI_OVER_2', mp.pi / 2), ('PI', mp.pi)):
    hi, lo = constant(name + '_HI'), constant(name + '_LO')
    expect(name, hi == float(v) and lo == float(v - mp.mpf(hi)))

pairs('EXP_TABLE', [mp.power(2, mp.mpf(j) / 64) for j in range(64)])
pairs('EXP_FAST_TABLE', [mp.power(2, mp.mpf(j) / 256) for j in range(256)])
pairs('INVERSE_FACTORIAL', [1 / mp.factorial(n) for n in range(14)])
pairs('LOG1P_SERIES', [mp.mpf(-1) ** k / (k + 1) for k in range(16)])
pairs('SIN_SERIES', [mp.mpf(-1) ** k / mp.factorial(2 * k + 1) for k in range(6)])
pairs('COS_SERIES', [mp.mpf(-1) ** k / mp.factorial(2 * k) for k in range(7)])
pairs('ATAN_SERIES', [mp.mpf(-1) ** k / (2 * k + 1) for k in range(8)])
pairs('ATAN_TABLE', [mp.atan(mp.mpf(j) / 64) for j in range(65)])
sin_cos = array('SIN_COS_TABLE')
for j in range(52):
    a = mp.mpf(j) / 64
    for k, v in ((0, mp.sin(a)), (2, mp.cos(a))):
        hi, lo = sin_cos[4 * j + k], sin_cos[4 * j + k + 1]
        expect(f'SIN_COS_TABLE[{j}] {k}', hi == float(v) and lo == float(v - mp.mpf(hi)))

# The inverses of the logarithm's cells: 24 bits, 1 in the two cells next to
# 1, and close enough to the cell's inverse that |m c - 1| <= 2^-7;
# the table beside them holds -ln c.
inverse = array('LOG_INVERSE')
logs = array('LOG_TABLE')
for i, c in enumerate(inverse):
    lo_m, hi_m = 1 + mp.mpf(i) / 128, 1 + mp.mpf(i + 1) / 128
    if i >= 53:
        lo_m, hi_m = lo_m / 2, hi_m / 2
    expect(f'LOG_INVERSE[{i}]: 24 bits', bits(c) <= 24)
    expect(f'LOG_INVERSE[{i}]: |m c - 1| <= 2^-7 over the cell',
           max(abs(lo_m * c - 1), abs(hi_m * c - 1)) <= mp.mpf(2) ** -7)
    expect(f'LOG_INVERSE[{i}]: 1 next to 1', (c == 1.0) == (i in (0, 127)))
    v = -mp.log(mp.mpf(c))
    expect(f'LOG_TABLE[{i}]', logs[2 * i] == float(v) and logs[2 * i + 1] == float(v - mp.mpf(logs[2 * i])))

for f in failures:
    print('FAILED:', f)
print(f'elementary tables: {len(failures)} failures')
sys.exit(1 if failures else 0)
