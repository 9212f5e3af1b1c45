"""What the kestrum and marlux packages share: the reading and broadcasting of
arguments, the messages for the exports' statuses, the results' arrays and
documentation, and their form as xarray Datasets. Private to the two packages;
nothing here is part of their interface."""
