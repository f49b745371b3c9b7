#!/usr/bin/env bash
# Runs one test program for CTest. LeakSanitizer stops every thread of the process at exit to
# look for leaks; on rare occasions its own tracer crashes while doing so, after every test has
# passed, which says nothing about the code under test. Only in that case is the program run
# once more; any other failure stands as it is. (The cause seen so far, a misread thread-local
# block, is avoided by the ASAN_OPTIONS of tests/CMakeLists.txt; this stays as a guard.)
set -uo pipefail

case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] \
    && grep -q "Tracer caught signal" "$out" \
    && grep -q "^\[  PASSED  \]" "$out" \
    && ! grep -q "^\[  FAILED  \]" "$out"; then
  echo "run_test.sh: the leak checker's tracer crashed after every test passed; running again"
  "$@"
  exit $?
fi
exit "$status"
