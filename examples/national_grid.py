#!/usr/bin/python3
"""Clear-sky irradiance on a tilted plane for a grid of sites over a year of
hours, on a Dask cluster, written to a Zarr store.

    PYTHONPATH=build/python /usr/bin/python3 examples/national_grid.py --days 7 --workers 4

By default it starts a distributed.LocalCluster of worker processes on this
machine; with --scheduler tcp://HOST:8786 the same code runs on a running
cluster of any number of machines (each with the package importable, the
output on a file system they share). The store holds, for each site and hour,
the broadband totals (W/m2) and the sun's position, and with --spectra the
global spectra as well (122 float32 values per element, before compression:
160 MB for the default grid of 1,961 sites over a week, 8.4 GB over a year).
It opens with xarray.open_zarr, over the dimensions lat, lon and time.

The store is written beside --output and moved into place when every chunk is
written: a run that fails leaves no store (and an existing one as it was). An
existing store is replaced only with --overwrite. A progress bar is shown on
standard error when it is a terminal. The exit status is 1 when the libraries
rejected every element of the grid, 2 for bad arguments.
"""

import argparse
import calendar
import os
import sys
import time

import numpy as np

import marlux
import marlux.dask


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    parser.add_argument("--latitudes", type=float, nargs=2, default=(42.0, 51.0), metavar=("SOUTH", "NORTH"))
    parser.add_argument("--longitudes", type=float, nargs=2, default=(-5.0, 8.0), metavar=("WEST", "EAST"))
    parser.add_argument("--spacing", type=float, default=0.25, help="grid spacing, degrees")
    parser.add_argument("--time-zone", type=float, default=1.0, help="hours east of Greenwich")
    parser.add_argument("--year", type=int, default=2026)
    parser.add_argument("--days", type=int, default=365, help="days from 1 January, within the year")
    parser.add_argument("--into-next-year", action="store_true",
                        help="let --days run on past 31 December into the next year")
    parser.add_argument("--day-step", type=int, default=1,
                        help="take every Nth of those days (a sample of the year, for a quick estimate)")
    parser.add_argument("--tilt", type=float, default=30.0, help="plane tilt, degrees")
    parser.add_argument("--aspect", type=float, default=180.0, help="plane azimuth, degrees (180 = south)")
    parser.add_argument("--spectra", action="store_true", help="also store the global spectra")
    parser.add_argument("--hours-per-chunk", type=int, default=216)
    parser.add_argument("--workers", type=int, default=4, help="worker processes of the local cluster")
    parser.add_argument("--memory-limit", default="2GiB", help="per worker of the local cluster")
    parser.add_argument("--scheduler", help="address of a running scheduler, instead of a local cluster")
    parser.add_argument("--output", default="national_grid.zarr")
    parser.add_argument("--overwrite", action="store_true", help="replace an existing store")
    parser.add_argument("--no-progress", action="store_true")
    args = parser.parse_args()
    checks = [
        (args.workers >= 1, f"--workers must be at least 1, not {args.workers}"),
        (args.days >= 1, f"--days must be at least 1, not {args.days}"),
        (args.day_step >= 1, f"--day-step must be at least 1, not {args.day_step}"),
        (args.hours_per_chunk >= 1, f"--hours-per-chunk must be at least 1, not {args.hours_per_chunk}"),
        (args.spacing > 0, f"--spacing must be above 0, not {args.spacing}"),
        (args.latitudes[0] <= args.latitudes[1], "--latitudes takes the south edge first"),
        (args.longitudes[0] <= args.longitudes[1], "--longitudes takes the west edge first"),
    ]
    for passed, message in checks:
        if not passed:
            parser.error(message)
    year_days = 366 if calendar.isleap(args.year) else 365
    if args.days > year_days and not args.into_next_year:
        parser.error(f"--days {args.days} runs past the end of {args.year} ({year_days} days); "
                     "--into-next-year lets it run on")
    if os.path.exists(args.output) and not args.overwrite:
        parser.error(f"{args.output} exists; --overwrite replaces it")
    return args


def main():
    args = arguments()
    from distributed import Client, LocalCluster

    latitude = np.arange(args.latitudes[0], args.latitudes[1] + args.spacing / 2, args.spacing)
    longitude = np.arange(args.longitudes[0], args.longitudes[1] + args.spacing / 2, args.spacing)
    start = np.datetime64(f"{args.year:04d}-01-01T00", "h")
    days = np.arange(0, args.days, args.day_step)
    hours = start + (24 * days[:, None] + np.arange(24)).ravel().astype("timedelta64[h]")
    if args.days > (366 if calendar.isleap(args.year) else 365):
        print(f"the series runs on into {args.year + 1}", file=sys.stderr)
    shape = (latitude.size, longitude.size, hours.size)
    chunks = (1, longitude.size, args.hours_per_chunk)

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                               memory_limit=args.memory_limit, dashboard_address=":0")
        client = Client(cluster)
    try:
        cores = sum(client.nthreads().values())
        print(f"{shape[0]} x {shape[1]} sites, {shape[2]} hours: {np.prod(shape):,} elements "
              f"on {cores} worker threads")

        grid = dict(latitude=latitude[:, None, None], longitude=longitude[None, :, None],
                    time_zone=args.time_zone, time=hours, tilt=args.tilt, aspect=args.aspect, chunks=chunks)
        results = marlux.dask.broadband(**grid)
        if args.spectra:
            spectra = marlux.dask.spectrum(**grid, spectra=("global_",))
            results["global_spectrum"] = spectra["global_"]

        began = time.perf_counter()
        marlux.dask.to_zarr(results, args.output, dims=("lat", "lon", "time"),
                            coords={"latitude": ("lat", latitude), "longitude": ("lon", longitude),
                                    "time": hours},
                            attrs={"tilt_deg": args.tilt, "aspect_deg": args.aspect,
                                   "time_zone_h": args.time_zone},
                            mode="w" if args.overwrite else "w-", client=client,
                            progress=not args.no_progress)
        elapsed = time.perf_counter() - began
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    import zarr

    stored = sum(os.path.getsize(os.path.join(folder, name))
                 for folder, _, names in os.walk(args.output) for name in names)
    elements = int(np.prod(shape))
    status = zarr.open_group(args.output, mode="r")["status"][...]
    rejected = int(np.count_nonzero(status))
    print(f"{elements:,} elements in {elapsed:.1f} s: {elements / elapsed:,.0f} per second, "
          f"{elapsed * cores / elements * 1e6:.1f} us per element and worker thread")
    print(f"{rejected} rejected elements; {stored / 1e6:.1f} MB in {args.output}")
    if rejected == elements:
        first = int(status.flat[0])
        print(f"every element was rejected: {marlux.status_message(first)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
