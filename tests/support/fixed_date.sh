# shellcheck shell=bash
# Sourced by the shell tests that start the program on a fixed date.
# fixed_date_env 'YYYY-MM-DD hh:mm:ss' sets the array fixed_date to the
# environment words that start a program's clock at that moment (local time)
# and let it run on: libfaketime preloaded with FAKETIME set to the offset
# from now, the monotonic clock left alone so that Qt's event loop keeps its
# timers. Put them after env -i, e.g.
#   env -i PATH=/usr/bin:/bin "${fixed_date[@]}" ./dayspur test
# at_date 'YYYY-MM-DD hh:mm:ss' command [arguments...] runs one command so.
# The library's semaphore and counter in /dev/shm are made here under names
# of their own, for any user to open; fixed_date_remove removes them. The
# faketime wrapper names them after its process number and fails when a
# stopped run left that pair; without a pair given, the library makes one
# named so itself, which every exec and kill leaves behind, and fails on a
# counter whose semaphore is gone.
fixed_date_env() {
  local library offset
  library=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -n 1)
  if [[ -z "$library" ]]; then
    echo "libfaketime is not installed (the faketime package)" >&2
    return 1
  fi
  offset=$(( $(date -d "$1" +%s) - $(date +%s) )) || return 1
  ((offset < 0)) || offset=+$offset
  if [[ -z "${fixed_date_pair:-}" ]]; then
    fixed_date_pair=dayspur-date-$$-$RANDOM$RANDOM
    # A POSIX semaphore of value 1 as the C library lays it out, and a
    # counter of 8 bytes.
    printf '\001\000\000\000\000\000\000\000\200\000\000\000\000\000\000\000%016d' 0 | tr 0 '\000' \
      >"/dev/shm/sem.$fixed_date_pair-sem"
    printf '%08d' 0 | tr 0 '\000' >"/dev/shm/$fixed_date_pair-shm"
    chmod 666 "/dev/shm/sem.$fixed_date_pair-sem" "/dev/shm/$fixed_date_pair-shm"
  fi
  fixed_date=("LD_PRELOAD=$library" "FAKETIME=$offset" FAKETIME_DONT_FAKE_MONOTONIC=1
              "FAKETIME_SHARED=/$fixed_date_pair-sem /$fixed_date_pair-shm")
  # A sanitized program's runtime would refuse to start after the preload.
  [[ -n "${ASAN_OPTIONS:-}" ]] && fixed_date+=("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0")
  return 0
}

at_date() {
  fixed_date_env "$1" || return 127
  shift
  env "${fixed_date[@]}" "$@"
}

fixed_date_remove() {
  [[ -n "${fixed_date_pair:-}" ]] && rm -f "/dev/shm/sem.$fixed_date_pair-sem" "/dev/shm/$fixed_date_pair-shm"
  return 0
}
