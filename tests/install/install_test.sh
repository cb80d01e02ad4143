#!/usr/bin/env bash
# cmake --install of a built tree: with a prefix, with DESTDIR, stripped, and as a user install into
# a HOME that is a temporary folder. Each case checks that the module, the VST3 bundle and
# korvel-host are where they belong and are the built files (stripped: have no symbol table), that
# the installed korvel-host finds the installed module on its own, and that nothing else was written
# into the HOME the install ran with.
# Usage: install_test.sh CMAKE BUILD_DIR CONFIGURED_PREFIX
set -euo pipefail
cmake_cmd=$1
build=$2
configured_prefix=$3

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }

# run_install HOME [VAR=VALUE...] -- [cmake --install arguments...]: runs the install with HOME set to a
# folder of its own (which the case may expect files in) and XDG_DATA_HOME out of the way.
run_install() {
  local home=$1; shift
  local env_args=()
  while [ "$1" != "--" ]; do env_args+=("$1"); shift; done
  shift
  mkdir -p "$home"
  env HOME="$home" XDG_DATA_HOME="$work/data" "${env_args[@]}" "$cmake_cmd" --install "$build" "$@" >"$work/log" 2>&1
}

# expect_layout CLAP_DIR VST3_DIR BIN_DIR HOME: the three installed files and the host's own find.
expect_layout() {
  local clap_dir=$1 vst3_dir=$2 bin_dir=$3 home=$4
  cmp -s "$build/Korvel.clap" "$clap_dir/Korvel.clap" || fail "no Korvel.clap in $clap_dir"
  cmp -s "$build/Korvel.vst3/Contents/x86_64-linux/Korvel.so" "$vst3_dir/Korvel.vst3/Contents/x86_64-linux/Korvel.so" \
    || fail "no Korvel.vst3 bundle in $vst3_dir"
  cmp -s "$build/korvel-host" "$bin_dir/korvel-host" || fail "no korvel-host in $bin_dir"
  expect_host_finds "$clap_dir" "$bin_dir" "$home"
}

# expect_host_finds CLAP_DIR BIN_DIR HOME: the installed host runs and, without a module path, loads
# the installed module, not the build's.
expect_host_finds() {
  local clap_dir=$1 bin_dir=$2 home=$3
  [ -x "$bin_dir/korvel-host" ] || { fail "$bin_dir/korvel-host is not executable"; return; }
  local found
  found="$(HOME="$home" XDG_DATA_HOME="$work/data" "$bin_dir/korvel-host" info 2>&1 | head -n 1)" || true
  [ "$found" = "module $clap_dir/Korvel.clap" ] || fail "installed korvel-host info found '$found'"
}

# expect_empty DIR: the install wrote nothing there.
expect_empty() {
  if [ -n "$(find "$1" -mindepth 1 -print -quit)" ]; then fail "files written into $1: $(find "$1" -mindepth 1 | head -n 3)"; fi
}

case_name="--prefix"
if run_install "$work/home1" -- --prefix "$work/prefix"; then
  expect_layout "$work/prefix/lib/clap" "$work/prefix/lib/vst3" "$work/prefix/bin" "$work/home1"
  expect_empty "$work/home1"
else
  fail "cmake --install failed: $(cat "$work/log")"
fi

case_name="DESTDIR with --prefix"
if run_install "$work/home2" DESTDIR="$work/stage" -- --prefix /opt/korvel; then
  root="$work/stage/opt/korvel"
  expect_layout "$root/lib/clap" "$root/lib/vst3" "$root/bin" "$work/home2"
  expect_empty "$work/home2"
else
  fail "cmake --install failed: $(cat "$work/log")"
fi

case_name="DESTDIR with --prefix and --strip"
if run_install "$work/home6" DESTDIR="$work/stage3" -- --prefix /opt/korvel --strip; then
  root="$work/stage3/opt/korvel"
  for file in lib/clap/Korvel.clap lib/vst3/Korvel.vst3/Contents/x86_64-linux/Korvel.so bin/korvel-host; do
    if [ ! -f "$root/$file" ]; then
      fail "no $file"
    elif readelf -S -W "$root/$file" | grep -q '\.symtab'; then
      fail "$file keeps its symbol table"
    fi
  done
  expect_host_finds "$root/lib/clap" "$root/bin" "$work/home6"
  expect_empty "$work/home6"
else
  fail "cmake --install failed: $(cat "$work/log")"
fi

# The cases without a prefix only where the build was configured without one: elsewhere they would
# install into the configured prefix.
if [ "$configured_prefix" = "~" ]; then
  case_name="user install"
  if run_install "$work/home3" -- ; then
    expect_layout "$work/home3/.clap" "$work/home3/.vst3" "$work/home3/.local/bin" "$work/home3"
  else
    fail "cmake --install failed: $(cat "$work/log")"
  fi

  case_name="DESTDIR without a prefix"
  if run_install "$work/home4" DESTDIR="$work/stage2" -- ; then
    root="$work/stage2/usr/local"
    expect_layout "$root/lib/clap" "$root/lib/vst3" "$root/bin" "$work/home4"
    expect_empty "$work/home4"
  else
    fail "cmake --install failed: $(cat "$work/log")"
  fi

  case_name="user install, HOME not absolute"
  if run_install "$work/home5" HOME=relative/home -- ; then
    fail "cmake --install succeeded"
  else
    grep -q "HOME names no absolute folder" "$work/log" || fail "unexpected message: $(cat "$work/log")"
  fi
  [ ! -e relative ] || fail "created a relative folder"
else
  echo "install_test: the build has the prefix $configured_prefix; user install cases skipped"
fi

if [ "$failures" -ne 0 ]; then
  echo "install_test: $failures failure(s)" >&2
  exit 1
fi
echo "install_test: every case passed"
