"""The arguments of a batch, read and broadcast: the site, the instant and the
weather that both modules take, and whatever more a module's loop reads."""

import numpy as np

from . import _arrays, _native, _results

# Inputs that no library checks and where NaN or infinity mean nothing: a
# batch holding one is refused (by the argument's name) rather than computed
# into NaN spectra with status 0.
_FINITE_ONLY = {"angstrom": "angstrom", "ozone": "ozone", "ground": "reflectance"}


def read(site, time, more, trailing, layout, chunked_alternative):
    """Reads the real-valued site and weather arguments (``site``: name to
    value), the instants, the module's own inputs already read (``more``) and
    inputs with a trailing axis of values (``trailing``); returns the batch
    shape, the inputs by name and the instants. Raises before anything is
    computed: TypeError for a wrong type, ValueError for shapes that do not
    broadcast or for NaN or infinity where they mean nothing, MemoryError for
    a batch too large to index."""
    inputs = {name: _arrays.time_zone(value) if name == "time_zone" else _arrays.real(name, value)
              for name, value in site.items()}
    inputs.update(more)
    for name, argument in _FINITE_ONLY.items():
        for array in (inputs.get(name), trailing.get(name)):
            if array is not None and not np.all(np.isfinite(array)):
                bad = np.asarray(array)[~np.isfinite(array)].flat[0]
                raise ValueError(_native.not_finite_message(argument, float(bad)))
    instants = _arrays.read_time(time)
    shapes = {name: array.shape for name, array in inputs.items()}
    shapes["time"] = instants.shape
    shapes.update({name: array.shape[:-1] for name, array in trailing.items()})
    shape = _arrays.batch_shape(shapes)
    _results.check_elements(shape, layout, chunked_alternative)
    return shape, inputs, instants


def views(shape, inputs, instants, trailing):
    """The loops' inputs: every input as a view of the batch shape (those of
    ``trailing`` with their trailing axis), and the instants and time zone as
    the time layer hands them to the libraries (``date_time``, ``time_zone``),
    with the problem code of each instant (``time_problem``)."""
    out = {name: np.broadcast_to(array, shape) for name, array in inputs.items() if name != "time_zone"}
    out["date_time"], out["time_zone"], out["time_problem"] = _arrays.loop_time(instants, inputs["time_zone"],
                                                                                 shape)
    out.update({name: np.broadcast_to(array, shape + array.shape[-1:]) for name, array in trailing.items()})
    return out
