#!/usr/bin/env python3
"""Peak memory of `marlux --weather FILE --spectra x.nc` for weather files of
1, 10 and 40 years of hours, each run under a 2 GB address-space limit, and
of the same jobs without the NetCDF file. The spectra are written to the file
as the hours are computed, so the NetCDF job takes no more memory than the
rows alone; what grows with the file is the file read into memory.

    /usr/bin/python3 bench/weather_memory.py      (BUILD_DIR: default build/)
"""
import datetime
import os
import resource
import subprocess
import sys
import tempfile

HEADER = (
    "LOCATION,Testville,Region,Country,Made here,000001,43.61,3.88,1.0,42.0\n"
    "DESIGN CONDITIONS,0\nTYPICAL/EXTREME PERIODS,0\nGROUND TEMPERATURES,0\n"
    "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\nCOMMENTS 1,made up\nCOMMENTS 2,\n"
    "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n"
)
LIMIT = 2_000_000 * 1024  # ulimit -v 2000000


def hour_line(day, hour, k):
    fields = ["0"] * 35
    fields[0:6] = [str(day.year), str(day.month), str(day.day), str(hour), "60", "A7A7"]
    fields[6] = f"{5 + k % 25}.5"             # temperature
    fields[9] = str(98000 + 37 * (k % 100))   # pressure, Pa
    fields[28] = f"{5 + k % 30}"              # water, mm
    fields[29] = f"0.{10 + k % 40}"           # aerosol depth
    fields[32] = "0.2"                        # albedo
    return ",".join(fields) + "\n"


def weather_file(path, years):
    with open(path, "w") as out:
        out.write(HEADER)
        day, k = datetime.date(2001, 1, 1), 0
        while day.year < 2001 + years:
            for hour in range(1, 25):
                out.write(hour_line(day, hour, k))
                k += 1
            day += datetime.timedelta(days=1)
    return k


def peak_mib(command):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit)
    _, status, usage = os.wait4(child.pid, 0)
    err = child.stderr.read().decode()
    code = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss / 1024.0, code, err


def main():
    tool = os.path.join(os.environ.get("BUILD_DIR", "build"), "bin", "marlux")
    if not os.access(tool, os.X_OK):
        sys.exit(f"no {tool}: build first")
    print("load:", open("/proc/loadavg").read().strip())
    with tempfile.TemporaryDirectory() as work:
        for years in (1, 10, 40):
            path = os.path.join(work, f"{years}.epw")
            hours = weather_file(path, years)
            size = os.path.getsize(path) / 1e6
            rows, code_rows, _ = peak_mib([tool, "--weather", path, "--output", os.devnull])
            nc = os.path.join(work, "s.nc")
            spectra, code, err = peak_mib([tool, "--weather", path, "--output", os.devnull, "--spectra", nc])
            written = os.path.getsize(nc) / 1e6 if os.path.exists(nc) else 0.0
            print(f"{years:3d} years ({hours} hours, {size:.0f} MB file): rows alone {rows:.0f} MiB (exit {code_rows}), "
                  f"with --spectra .nc {spectra:.0f} MiB (exit {code}, {written:.0f} MB written)")
            if code != 0:
                print("  " + err.strip().replace("\n", "\n  "))
            if os.path.exists(nc):
                os.remove(nc)


if __name__ == "__main__":
    main()
