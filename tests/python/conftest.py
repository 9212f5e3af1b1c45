"""Direct calls of the two exports through ctypes, the reference the package's
batches are compared with, and the commands whose messages it must repeat.

The build passes the libraries' and commands' paths in the environment
(KESTRUM_LIBRARY, MARLUX_LIBRARY, KESTRUM_COMMAND, MARLUX_COMMAND).
"""

import ctypes
import os

import numpy as np
import pytest

BANDS = 122


def _library(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set (run through CTest)")
    return ctypes.CDLL(path)


def _pointer(array, ctype):
    return array.ctypes.data_as(ctypes.POINTER(ctype))


class DirectCalls:
    """One export call per element, with arrays the test builds itself."""

    def __init__(self):
        self.kestrum_library = _library("KESTRUM_LIBRARY")
        self.marlux_library = _library("MARLUX_LIBRARY")
        self.kestrum_library.kestrum.restype = ctypes.c_int32
        self.marlux_library.marlux.restype = ctypes.c_int32

    def kestrum(self, location, date_time, weather):
        f, i = ctypes.c_float, ctypes.c_int32
        location = np.array(location, np.float32)
        date_time = np.array(date_time, np.int32)
        weather = np.array(weather, np.float32)
        sun, air, surface, band = (np.zeros(n, np.float32) for n in (2, 2, 2, 3))
        days = np.zeros(2, np.int32)
        status = self.kestrum_library.kestrum(
            _pointer(location, f), _pointer(date_time, i), _pointer(weather, f), _pointer(sun, f),
            _pointer(air, f), _pointer(days, i), _pointer(surface, f), _pointer(band, f))
        return {"status": status, "zenith": sun[0], "azimuth": sun[1], "air_mass": air[0],
                "air_mass_pressure_corrected": air[1], "day_of_year": days[0]}

    def marlux(self, units, location, date_time, weather, surface, atmosphere, ground):
        f, i = ctypes.c_float, ctypes.c_int32
        location = np.array(location, np.float32)
        date_time = np.array(date_time, np.int32)
        weather = np.array(weather, np.float32)
        surface = np.array(surface, np.float32)
        atmosphere = np.array(atmosphere, np.float32)
        ground = np.array(ground, np.float32)
        spectra = [np.zeros(BANDS, np.float32) for _ in range(5)]
        sun, air, band = (np.zeros(n, np.float32) for n in (2, 2, 3))
        days = np.zeros(2, np.int32)
        status = self.marlux_library.marlux(
            ctypes.c_int32(units), _pointer(location, f), _pointer(date_time, i), _pointer(weather, f),
            _pointer(surface, f), _pointer(atmosphere, f), _pointer(ground, f),
            *(_pointer(s, f) for s in spectra), _pointer(sun, f), _pointer(air, f), _pointer(days, i),
            _pointer(band, f))
        diffuse, direct, extraterrestrial, global_, axis = spectra
        return {"status": status, "diffuse": diffuse, "direct": direct, "extraterrestrial": extraterrestrial,
                "global_": global_, "spectral_axis": axis, "zenith": sun[0], "azimuth": sun[1],
                "air_mass": air[0], "air_mass_pressure_corrected": air[1], "day_of_year": days[0],
                "surface_after": surface}


@pytest.fixture(scope="session")
def direct():
    return DirectCalls()


def same_bits(a, b):
    """True when two arrays of one element size (float32, int32, bool) hold
    the same bits, NaN included; two fields not computed (None) are alike."""
    if a is None or b is None:
        return a is b
    a = np.ascontiguousarray(a)
    b = np.ascontiguousarray(b)
    if a.shape != b.shape or a.dtype.itemsize != b.dtype.itemsize or a.dtype.itemsize not in (1, 4):
        return False
    unsigned = np.uint8 if a.dtype.itemsize == 1 else np.uint32
    return np.array_equal(a.view(unsigned), b.view(unsigned))


def command(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip(f"{variable} is not set or missing (the commands are not built)")
    return path


def reasons(lines):
    """What each message line says of its input (the accepted range), without
    the name by which it calls the input: the Python functions name their
    arguments, the commands their options."""
    return [line.split(" is ", 1)[1] for line in lines]
