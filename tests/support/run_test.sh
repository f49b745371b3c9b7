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
  notice="run_test.sh: the leak checker's tracer crashed after every test passed; running again: $*"
  echo "$notice"
  # CTest shows nothing of a test that passes in the end, so the rerun is also written where
  # scripts/test prints it at the end of the run (LF_TEST_RERUN_LOG, set by tests/CMakeLists.txt).
  if [ -n "${LF_TEST_RERUN_LOG:-}" ]; then
    echo "$(date -u +%FT%TZ) $notice" >>"$LF_TEST_RERUN_LOG"
  fi
  "$@"
  exit $?
fi
exit "$status"
