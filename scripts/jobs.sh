# Sourced by the scripts: the one setting for how many jobs a build and a test
# run use. KESTRUM_JOBS=N chooses N; without it every core the process may
# use (nproc). Sets the variable "jobs", or stops the script with a message.
jobs=${KESTRUM_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "$(basename "$0"): KESTRUM_JOBS must be a whole number of jobs, 1 or more (it is '$jobs')" >&2
  exit 2
fi
