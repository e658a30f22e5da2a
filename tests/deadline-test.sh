#!/usr/bin/env bash
# A test binary ends within its deadline whatever its test does: a test that blocks every signal
# and waits for ever is ended by the watchdog, with its name. Usage: deadline-test.sh BINARY
set -euo pipefail
start=$SECONDS
out=$(TARNWORT_DEADLINE_SELF_TEST=1 TARNWORT_TEST_DEADLINE=1 timeout 60 "$1" 2>&1) && status=0 || status=$?
[[ $status -ne 0 && $status -ne 124 ]] || { echo "deadline: ended with $status: $out"; exit 1; }
grep -q "Deadline.AHungTestThatBlocksTheAlarmIsEnded ran past its deadline of 1 s; the watchdog ends it" <<<"$out" ||
  { echo "deadline: no word of the watchdog: $out"; exit 1; }
(( SECONDS - start < 30 )) || { echo "deadline: took $((SECONDS - start)) s"; exit 1; }
