#!/usr/bin/env bash
# `tallowin check`: the lines of a hand-written configuration that loading
# leaves unused, with their numbers; and numbers with blanks around them load.
. "$(dirname "$0")/cli_test_setup.sh"

printf '[PBCH]\ncb_textadd = 1\n  cb_frobnicate=1\n[PBME]\nact_textadd_vorne=> \n' >clean-ish.twk
printf 'stray\n[PBCH]\ncb_textadd=yes\n[nowhere]\nx=1\n[PBCH]\ncb_textadd=1\n' >bad.twk
printf '[PBCH]\r\ncb_textadd=1\r\n[PBME]\r\nact_textadd_vorne=a\r\n' >good.twk

out=$("$program" check good.twk); status=$?
[ "$status" = 0 ] && [ -z "$out" ] || fail "a clean file: status $status" "$out"

out=$("$program" check clean-ish.twk bad.twk); status=$?
[ "$status" = 1 ] || fail "files with problems: status $status"
expected='clean-ish.twk:3: unknown key cb_frobnicate in section [PBCH]
bad.twk:1: text before the first section
bad.twk:3: value "yes" is not valid for cb_textadd (a whole number is expected)
bad.twk:4: unknown section [nowhere]
bad.twk:6: section [PBCH] stands a second time: its lines are not read (the first one counts)'
[ "$out" = "$expected" ] || fail "the listed lines" "$out"

"$program" check missing.twk >/dev/null 2>err; status=$?
[ "$status" = 1 ] && grep -q "cannot read missing.twk" err || fail "a missing file: status $status" "$(cat err)"
"$program" check >/dev/null 2>err; status=$?
[ "$status" = 2 ] && grep -q Usage err || fail "no file: status $status"

# What check accepts, loading takes: the blanks around "1" do not hide it, the
# text keeps its trailing blank.
out=$(printf 'x' | "$program" apply --config clean-ish.twk); status=$?
[ "$status" = 0 ] && [ "$out" = "> x" ] || fail "loading cb_textadd = 1: status $status, output \"$out\""

finish
