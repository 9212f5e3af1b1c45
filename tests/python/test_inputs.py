"""Inputs the package reads as the commands do: the mismatch factor's
undefined cases named by their cause, and the offsets of instants written as
text held to the one limit."""

import numpy as np
import pytest

import kestrum
import marlux

LIT = marlux.spectrum(47.0, 8.0, 1.0, "2026-06-21T13:00")
RESPONSE = ([0.3, 1.1, 1.2], [0.1, 1.0, 0.0])
REFERENCE = ([0.3, 4.0], [500.0, 10.0])


@pytest.mark.parametrize("response, reference, cause", [
    (([0.41, 0.4105, 0.411], [0.0, 1.0, 0.0]), REFERENCE, "the response is zero at every"),
    (RESPONSE, ([0.3, 4.0], [0.0, 0.0]), "the reference spectrum integrates to zero"),
    (([0.3, 0.5, 0.51, 4.0], [1.0, 1.0, 0.0, 0.0]), ([0.3, 0.6, 0.7, 4.0], [0.0, 0.0, 5.0, 5.0]),
     "weighted by the response integrates to zero"),
    (RESPONSE, ([2.0, 4.0], [1.0, 1.0]), "share no range of wavelengths"),
])
def test_an_undefined_mismatch_factor_names_its_cause(response, reference, cause):
    with pytest.raises(ValueError, match=cause):
        marlux.mismatch(LIT, response, reference)


def test_a_lit_surface_has_a_factor_and_a_dark_one_none():
    assert 0.5 < float(marlux.mismatch(LIT, RESPONSE, REFERENCE).factor) < 1.5
    night = marlux.spectrum(47.0, 8.0, 1.0, "2026-06-21T01:00")
    assert np.isnan(marlux.mismatch(night, RESPONSE, REFERENCE).factor)


@pytest.mark.parametrize("offset, accepted", [
    ("Z", True), ("+14:00", True), ("-14:00", True), ("+0530", True), ("-03", True),
    ("+14:01", False), ("+18:30", False), ("+25:00", False), ("+99:99", False), ("-00:60", False),
])
def test_offsets_have_one_limit(offset, accepted):
    text = "2026-06-21T13:00" + offset
    if accepted:
        assert kestrum.sun_position(47.0, 8.0, 1.0, text).status == 0
    else:
        with pytest.raises(ValueError, match="within -14:00..\\+14:00"):
            kestrum.sun_position(47.0, 8.0, 1.0, text)


@pytest.mark.parametrize("given, argument", [
    (dict(angstrom=np.nan), "angstrom=nan"),
    (dict(ozone=np.inf), "ozone=inf"),
    (dict(ozone=[0.3, -np.inf]), "ozone=-inf"),
    (dict(reflectance=np.nan), "reflectance=nan"),
    (dict(reflectance=[0.1, 0.2, np.nan, 0.3, 0.3, 0.3], reflectance_wavelength="default"), "reflectance=nan"),
])
def test_nan_and_infinity_are_refused_where_they_mean_nothing(given, argument):
    with pytest.raises(ValueError, match=argument):
        marlux.spectrum(47.0, 8.0, 1.0, "2026-06-21T13:00", **given)


def test_values_the_libraries_judge_keep_their_status():
    # NaN where a library checks the input: that element's status says so.
    result = marlux.spectrum([47.0, np.nan], 8.0, 1.0, "2026-06-21T13:00")
    assert result.status[0] == 0 and result.status[1] != 0


def test_read_weather_refuses_an_endless_file_and_keeps_os_errors(tmp_path):
    with pytest.raises(ValueError, match="longer than 1 MiB"):
        marlux.read_weather("/dev/zero")
    with pytest.raises(FileNotFoundError):
        marlux.read_weather(tmp_path / "missing.csv")
    # Bytes that are not UTF-8 are read as replacement characters, as before.
    path = tmp_path / "latin.csv"
    path.write_bytes(b"year,month,day,hour,pressure\n2001,6,21,13,10\xb013\n")
    weather = marlux.read_weather(path)
    assert len(weather.time) == 0 and "\ufffd" in weather.problems[0][1]


@pytest.mark.parametrize("hours, accepted", [(14, True), (-14, True), (18.5, False), (-15, False)])
def test_aware_datetimes_have_the_same_limit(hours, accepted):
    import datetime as dt
    instant = dt.datetime(2026, 6, 21, 13, 0, tzinfo=dt.timezone(dt.timedelta(hours=hours)))
    if accepted:
        assert kestrum.sun_position(47.0, 8.0, 1.0, instant).status == 0
    else:
        with pytest.raises(ValueError, match="within -14:00..\\+14:00"):
            kestrum.sun_position(47.0, 8.0, 1.0, instant)
