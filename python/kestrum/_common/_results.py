"""What both modules' results share: the defaults of the weather, the arrays a
batch writes into (and the message when they do not fit in memory), and the
documentation of each field."""

import numpy as np

#: Pressure (mbar) and temperature (degrees Celsius) used when none is given,
#: the same as the kestrum and marlux commands use.
DEFAULT_PRESSURE = 1012.0
DEFAULT_TEMPERATURE = 25.0

def _size_text(size):
    for unit, scale in (("TB", 1e12), ("GB", 1e9), ("MB", 1e6), ("kB", 1e3)):
        if size >= scale:
            return f"{size / scale:,.1f} {unit}"
    return f"{size} bytes"


def _too_large(shape, layout, chunked_alternative):
    elements = 1
    for extent in shape:
        elements *= extent
    size = sum(elements * max(1, trailing) * np.dtype(dtype).itemsize for dtype, trailing in layout.values())
    return MemoryError(f"the results of a batch of shape {shape} ({elements:,} elements) take "
                       f"{_size_text(size)} ({size:,} bytes), more than can be allocated here; "
                       f"{chunked_alternative} computes them chunk by chunk")


#: The most elements one batch may have: its arrays must be indexable.
_MOST_ELEMENTS = np.iinfo(np.intp).max // 1024


def check_elements(shape, layout, chunked_alternative):
    """MemoryError (with the results' size) for a batch too large to index at all."""
    elements = 1
    for extent in shape:
        elements *= int(extent)
    if elements > _MOST_ELEMENTS:
        raise _too_large(tuple(int(e) for e in shape), layout, chunked_alternative)


def allocate(shape, layout, chunked_alternative):
    """Empty arrays for a batch of ``shape``: ``layout`` maps each field to its
    dtype and the length of its trailing axis (0: none). When they do not fit
    in memory, MemoryError says how large they would be."""
    shape = tuple(int(extent) for extent in shape)
    check_elements(shape, layout, chunked_alternative)
    try:
        return {name: np.empty(shape + ((trailing,) if trailing else ()), dtype)
                for name, (dtype, trailing) in layout.items()}
    except (MemoryError, ValueError):
        raise _too_large(shape, layout, chunked_alternative) from None


#: The docstrings of the sun's position fields, which both modules' results hold.
POSITION_DOCS = {
    "zenith": "Refraction-corrected zenith angle, degrees from the vertical (float32); about 99 where "
              "sun_far_below (the held sun).",
    "azimuth": "Azimuth, degrees clockwise from north, 180 = south (float32; that of the held sun where "
               "sun_far_below).",
    "air_mass": "Relative optical air mass, dimensionless (float32; -1 with the sun below the horizon, "
                "refracted zenith angle above 93 degrees).",
    "air_mass_pressure_corrected": "Air mass corrected for the site pressure, dimensionless (float32; -1 as "
                                   "air_mass).",
    "day_of_year": "Day of the year, 1 = 1 January (int32; -999 where the element was rejected).",
    "sun_far_below": "True where the sun is more than 9 degrees below the horizon: the engine then holds it "
                     "at 9 degrees below, so zenith and azimuth are not its true position (bool).",
}


def document_fields(record, docs):
    """Gives each field of a named tuple its own docstring (with its unit):
    a named tuple's fields take none where they are declared."""
    for name, text in docs.items():
        getattr(record, name).__doc__ = text
    return record
