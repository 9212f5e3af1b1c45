"""The shared tables of cases under tests/cases, through the package: the
rows the commands' tests and the derived library's tests read too. Where a
table's expectation can be had from outside the project (NumPy's shortest
float32 text, Python's zoneinfo), the rows are checked against it first."""

import datetime as dt
import math
from pathlib import Path
from zoneinfo import ZoneInfo

import numpy as np
import pytest

import kestrum
import marlux
from kestrum._common import _arrays

CASES = Path(__file__).resolve().parent.parent / "cases"


def table(name):
    rows, header = [], None
    for number, line in enumerate((CASES / name).read_text(encoding="utf-8").split("\n"), start=1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if header is None:
            header = fields
            continue
        assert len(fields) == len(header), f"{name} line {number}"
        rows.append(pytest.param(dict(zip(header, fields)), id=f"{name}:{number}"))
    assert rows, f"no rows in {name}"
    return rows


def unescape(text):
    return (text.replace("\\ufeff", "\ufeff").replace("\\n", "\n").replace("\\r", "\r").replace("\\t", "\t")
            .replace("\\s", " "))


@pytest.mark.parametrize("row", table("numbers.tsv"))
def test_number_table_against_numpy(row):
    """The float each accepted text reads as, and its shortest text, as NumPy
    has them (the double nearest the text, then float32)."""
    if row["float"] == "refused":
        return  # the package takes numbers, not their text
    value = np.float32(float(unescape(row["text"])))
    assert np.float32(float(row["float"])) == value
    assert math.copysign(1.0, value) == math.copysign(1.0, float(row["float"]))
    if "." not in row["float"] and "e" not in row["float"]:
        assert int(row["float"]) == int(value)  # an integer is written with its exact digits
        return
    # The same shortest digits (NumPy's layout differs from the commands').
    digits = np.format_float_scientific(value, unique=True, trim="-").split("e")[0].replace(".", "").lstrip("-")
    want = row["float"].split("e")[0].replace(".", "").lstrip("-").lstrip("0") or "0"
    assert want.rstrip("0") == digits.rstrip("0")


def _utc_of_handed(times, zones):
    """The UTC instant of what the time layer hands the libraries."""
    zone = float(np.asarray(zones).reshape(-1)[0])
    times = np.asarray(times)
    if times.shape[-1:] == (6,):
        # Hour 24 is the end of its day.
        year, month, day, hour, minute, second = (int(p) for p in times.reshape(-1, 6)[0])
        local = dt.datetime(year, month, day) + dt.timedelta(hours=hour, minutes=minute, seconds=second)
    else:
        local = dt.datetime(1970, 1, 1) + dt.timedelta(seconds=int(times.reshape(-1)[0]))
    return local - dt.timedelta(hours=zone)


def _clock(text):
    if text == "utc":
        return 0.0
    if text.startswith("hours:"):
        return float(text[6:])
    return text


@pytest.mark.parametrize("row", table("instants.tsv"))
def test_instants_against_zoneinfo_and_through_the_package(row):
    clock, text = _clock(row["clock"]), row["time"]
    refused = row["utc"] == "refused"
    # The table against zoneinfo: a zone's wall-clock time without an offset
    # is the instant zoneinfo gives it, or one that zoneinfo finds skipped
    # (it does not come back the same) or repeated (its two folds differ).
    if isinstance(clock, str) and len(text) == 16:
        wall = dt.datetime.fromisoformat(text)
        zone = ZoneInfo(clock)
        first, second = wall.replace(tzinfo=zone, fold=0), wall.replace(tzinfo=zone, fold=1)
        skipped = first.astimezone(dt.timezone.utc).astimezone(zone).replace(tzinfo=None) != wall
        repeated = first.utcoffset() != second.utcoffset() and not skipped
        if refused:
            assert skipped or repeated
        else:
            assert not (skipped or repeated)
            assert first.astimezone(dt.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ") == row["utc"]
    # Through the package: what the libraries receive is the table's instant.
    try:
        read = _arrays.read_time(text)
        looped = _arrays.whole(dict(zip(("times", "zones", "problems"),
                                        _arrays.loop_time(read, _arrays.time_zone(clock), ()))))
        times, zones, problems = looped["times"], looped["zones"], looped["problems"]
    except ValueError:
        assert refused
        return
    if refused:
        assert int(np.asarray(problems).reshape(-1)[0]) != 0
        return
    assert int(np.asarray(problems).reshape(-1)[0]) == 0
    assert abs(float(np.asarray(zones).reshape(-1)[0])) <= 12.0
    assert _utc_of_handed(times, zones).strftime("%Y-%m-%dT%H:%M:%SZ") == row["utc"]


@pytest.mark.parametrize("row", table("weather_files.tsv"))
def test_weather_files(row, tmp_path):
    path = tmp_path / "w.csv"
    path.write_bytes(unescape(row["text"]).encode("utf-8"))
    year = int(row["year"]) or None
    if row["hours"] == "refused":
        with pytest.raises(ValueError) as raised:
            marlux.read_weather(path, year=year)
        assert row["problems"] in str(raised.value)
        return
    weather = marlux.read_weather(path, year=year)
    assert len(weather.time) == int(row["hours"])
    wanted = [] if row["problems"] == "-" else row["problems"].split(" | ")
    assert len(weather.problems) == len(wanted), weather.problems
    for (line, message), piece in zip(weather.problems, wanted):
        number, words = piece.split(":", 1)
        assert line == int(number)
        assert message.startswith(f"{path}:{number}: ")
        assert words in message


@pytest.mark.parametrize("row", table("messages.tsv"))
def test_messages(row):
    module = kestrum if row["library"] == "kestrum" else marlux
    given = {} if row["value"] == "-" else {row["field"]: float(row["value"])}
    assert module.status_message(int(row["status"], 0), **given) == row["python"]
