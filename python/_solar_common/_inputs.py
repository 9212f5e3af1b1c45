"""The arguments of a batch, read and broadcast: the site, the instant and the
weather that both modules take, and whatever more a module's loop reads."""

import numpy as np

from . import _arrays, _results


def read(site, time, more, trailing, layout, chunked_alternative):
    """Reads the real-valued site and weather arguments (``site``: name to
    value), the instants, the module's own inputs already read (``more``) and
    inputs with a trailing axis of values (``trailing``); returns the batch
    shape, the inputs by name and the instants. Raises before anything is
    computed: TypeError for a wrong type, ValueError for shapes that do not
    broadcast, MemoryError for a batch too large to index."""
    inputs = {name: _arrays.time_zone(value) if name == "time_zone" else _arrays.real(name, value)
              for name, value in site.items()}
    inputs.update(more)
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
