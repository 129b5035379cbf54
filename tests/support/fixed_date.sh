# shellcheck shell=bash
# Sourced by the shell tests that start the program on a fixed date.
# fixed_date_env 'YYYY-MM-DD hh:mm:ss' sets the array fixed_date to the
# environment words that start a program's clock at that moment (local time)
# and let it run on: libfaketime preloaded with FAKETIME set, the monotonic
# clock left alone so that Qt's event loop keeps its timers. Put them after
# env -i, e.g. env -i PATH=/usr/bin:/bin "${fixed_date[@]}" ./dayspur test.
# at_date 'YYYY-MM-DD hh:mm:ss' command [arguments...] runs one command so.
# Unlike the faketime wrapper this keeps no semaphore of its own in /dev/shm,
# so files that a stopped run left there cannot fail a later one.
fixed_date_env() {
  local library
  library=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -n 1)
  if [[ -z "$library" ]]; then
    echo "libfaketime is not installed (the faketime package)" >&2
    return 1
  fi
  fixed_date=("LD_PRELOAD=$library" "FAKETIME=@$1" FAKETIME_DONT_FAKE_MONOTONIC=1)
  # A sanitized program's runtime would refuse to start after the preload.
  [[ -n "${ASAN_OPTIONS:-}" ]] && fixed_date+=("ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0")
  return 0
}

at_date() {
  fixed_date_env "$1" || return 127
  shift
  env "${fixed_date[@]}" "$@"
}
