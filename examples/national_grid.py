#!/usr/bin/python3
"""Clear-sky irradiance on a tilted plane for a grid of sites over a year of
hours, on a Dask cluster, written to a Zarr store.

    PYTHONPATH=build/python /usr/bin/python3 examples/national_grid.py --days 7 --workers 4

By default it starts a distributed.LocalCluster of worker processes on this
machine; with --scheduler tcp://HOST:8786 the same code runs on a running
cluster of any number of machines (each with the package importable). A
progress bar is shown while the chunks are computed. The store holds, for each
site and hour, the broadband totals (W/m2) and the sun's position, and with
--spectra the global spectra as well (122 float32 values per element, before
compression: 160 MB for the default grid of 1,961 sites over a week, 8.4 GB
over a year).
"""

import argparse
import os
import shutil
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
    parser.add_argument("--days", type=int, default=365, help="days from 1 January")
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
    parser.add_argument("--no-progress", action="store_true")
    return parser.parse_args()


def main():
    args = arguments()
    from distributed import Client, LocalCluster, progress

    latitude = np.arange(args.latitudes[0], args.latitudes[1] + args.spacing / 2, args.spacing)
    longitude = np.arange(args.longitudes[0], args.longitudes[1] + args.spacing / 2, args.spacing)
    start = np.datetime64(f"{args.year:04d}-01-01T00", "h")
    days = np.arange(0, args.days, args.day_step)
    hours = start + (24 * days[:, None] + np.arange(24)).ravel().astype("timedelta64[h]")
    shape = (latitude.size, longitude.size, hours.size)
    chunks = (1, longitude.size, args.hours_per_chunk)

    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                               memory_limit=args.memory_limit, dashboard_address=None)
        client = Client(cluster)
    cores = sum(client.nthreads().values())
    print(f"{shape[0]} x {shape[1]} sites, {shape[2]} hours: {np.prod(shape):,} elements "
          f"on {cores} worker threads")

    grid = dict(latitude=latitude[:, None, None], longitude=longitude[None, :, None], time_zone=args.time_zone,
                time=hours, tilt=args.tilt, aspect=args.aspect, chunks=chunks)
    results = marlux.dask.broadband(**grid)
    units = {name: "W m-2" for name in marlux.dask.SPECTRA}
    if args.spectra:
        spectra = marlux.dask.spectrum(**grid, spectra=("global",))
        results["global_spectrum"] = spectra["global"]
        units["global_spectrum"] = "W m-2 um-1"

    shutil.rmtree(args.output, ignore_errors=True)
    writing = marlux.dask.to_zarr(results, args.output, units=units, compute=False,
                                  attrs={"tilt_deg": args.tilt, "aspect_deg": args.aspect,
                                         "time_zone_h": args.time_zone, "grid": "latitude, longitude, time"})
    import zarr
    axes = zarr.open_group(args.output, mode="a")
    axes.array("latitude", latitude.astype(np.float32)).attrs["units"] = "degree_north"
    axes.array("longitude", longitude.astype(np.float32)).attrs["units"] = "degree_east"
    axes.array("time", hours.astype("datetime64[s]")).attrs["note"] = "local standard time"
    axes.array("wavelength", marlux.wavelengths()).attrs["units"] = "um"

    began = time.perf_counter()
    futures = client.compute(writing)          # one, or one per packed group of results
    if not args.no_progress:
        progress(futures)
        print()
    client.gather(futures)
    elapsed = time.perf_counter() - began

    stored = sum(os.path.getsize(os.path.join(folder, name))
                 for folder, _, names in os.walk(args.output) for name in names)
    elements = int(np.prod(shape))
    status = zarr.open_group(args.output, mode="r")["status"][...]
    print(f"{elements:,} elements in {elapsed:.1f} s: {elements / elapsed:,.0f} per second, "
          f"{elapsed * cores / elements * 1e6:.1f} us per element and worker thread")
    print(f"{np.count_nonzero(status)} rejected elements; {stored / 1e6:.1f} MB in {args.output}")
    client.close()
    if cluster is not None:
        cluster.close()


if __name__ == "__main__":
    main()
