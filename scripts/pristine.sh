#!/bin/sh
# Runs the README's two commands as a newcomer would, on a pristine root of
# the machine image this project is built on: Debian 12 (bookworm) made with
# debootstrap, the image's packages installed in it (the list beside the
# repository, ../shared/machine-image-packages.txt: name and version; a
# version apt no longer offers is replaced by the one it does, a package it
# does not have is left out, each noted), then a fresh clone of main in it
# and, in a chroot:
#   scripts/run-tm4.sh   on a pseudo-terminal of 80 x 25, until tm4's title
#                        shows; then the space bar, q and y end it
#   scripts/test.sh      with no terminal and no standard input, as CI runs it
# For each command it records the time, its exit status and the packages it
# installed (their number, installed size and download size in MB), in
# WORK/report.txt and on standard output. Needs root, debootstrap and the
# Debian mirror the machine's own apt uses; takes a few GB and some minutes.
#   pristine.sh [--packages FILE] [--work DIR] [--keep-image] [--branch NAME]
#     --packages    the image's package list (default ../shared/machine-image-packages.txt)
#     --work        where the roots go (default /tmp/pristine); WORK/image is
#                   the image itself, made once and kept with --keep-image,
#                   WORK/root the copy the commands run in, made anew each time
#     --branch      the branch cloned (default main)
set -eu
cd "$(dirname "$0")/.."
repo=$(pwd)
packages_file=$repo/../shared/machine-image-packages.txt
work=/tmp/pristine
keep_image=false
branch=main
while [ $# -gt 0 ]; do
  case "$1" in
    --packages) packages_file=$2; shift ;;
    --work) work=$2; shift ;;
    --keep-image) keep_image=true ;;
    --branch) branch=$2; shift ;;
    -h | --help) sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "pristine: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
[ "$(id -u)" -eq 0 ] || { echo "pristine: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
[ -f "$packages_file" ] || { echo "pristine: no package list $packages_file" >&2; exit 1; }
command -v debootstrap >/dev/null || scripts/setup.sh pristine
mkdir -p "$work"
work=$(cd "$work" && pwd)
image=$work/image
root=$work/root
report=$work/report.txt

# The mirrors of the machine's own apt (deb822 or one-line sources): the
# Debian archive for debootstrap, and every source for apt in the root.
sources=/etc/apt/sources.list.d/debian.sources
if [ -f "$sources" ]; then
  mirror=$(awk '/^URIs:/ { print $2; exit }' "$sources")
else
  mirror=$(awk '$1 == "deb" && $3 ~ /^bookworm$/ { print $2; exit }' /etc/apt/sources.list)
fi
[ -n "$mirror" ] || { echo "pristine: no Debian mirror in this machine's apt sources" >&2; exit 1; }

mounted=""
unmount_all() {
  for point in $mounted; do umount -l "$point" 2>/dev/null || true; done
  mounted=""
}
trap unmount_all EXIT
trap 'unmount_all; exit 130' INT TERM
mount_in() {
  mkdir -p "$1/proc" "$1/sys" "$1/dev" "$1/dev/pts"
  mount -t proc proc "$1/proc" && mounted="$1/proc $mounted"
  mount -t sysfs sys "$1/sys" && mounted="$1/sys $mounted"
  mount --bind /dev "$1/dev" && mounted="$1/dev $mounted"
  mount --bind /dev/pts "$1/dev/pts" && mounted="$1/dev/pts $mounted"
  cp /etc/resolv.conf "$1/etc/resolv.conf" 2>/dev/null || true
}
in_root() {
  into=$1
  shift
  chroot "$into" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 "$@"
}
# Removes a root folder, never while anything is still mounted inside it
# (a bound /dev would go with it).
remove_root() {
  if awk -v root="$1/" 'index($2 "/", root) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
    echo "pristine: something is still mounted in $1; not removing it" >&2
    exit 1
  fi
  rm -rf "$1"
}
say() { echo "pristine: $*" | tee -a "$report"; }
: >"$report"

# ---- The image: Debian 12 and the image's packages -------------------------
if $keep_image && [ -f "$image/.image-made" ]; then
  say "the image root as made before: $image"
else
  remove_root "$image"
  started=$(date +%s)
  echo "pristine: debootstrap bookworm into $image"
  debootstrap --variant=minbase bookworm "$image" "$mirror" >"$work/debootstrap.log" 2>&1 || {
    tail -n 20 "$work/debootstrap.log" >&2
    echo "pristine: debootstrap failed (log: $work/debootstrap.log)" >&2
    exit 1
  }
  # The same sources as this machine's apt.
  rm -f "$image/etc/apt/sources.list"
  if [ -f "$sources" ]; then
    cp "$sources" "$image/etc/apt/sources.list.d/"
  else
    cp /etc/apt/sources.list "$image/etc/apt/"
  fi
  # A mirror that serves a fixed snapshot has Release files past their
  # Valid-Until date: apt here reads them all the same.
  printf 'Acquire::Check-Valid-Until "false";\n' >"$image/etc/apt/apt.conf.d/99pristine"
  mount_in "$image"
  in_root "$image" apt-get -qq update

  # Each listed package at its version where apt offers it, else at apt's
  # own version, else left out: written down in image-packages.txt.
  grep -v '^#' "$packages_file" | awk 'NF >= 2 { print $1, $2 }' >"$work/wanted.txt"
  # shellcheck disable=SC2046
  in_root "$image" apt-cache madison $(awk '{ sub(/:.*/, "", $1); print $1 }' "$work/wanted.txt") \
    2>/dev/null | awk -F' *[|] *' '{ gsub(/ /, "", $1); print $1, $2 }' >"$work/offered.txt"
  awk '
    NR == FNR { offered[$1 " " $2] = 1; known[$1] = 1; next }
    { name = $1; sub(/:.*/, "", name)
      if ((name " " $2) in offered) print "exact", $1 "=" $2, $2
      else if (name in known) print "other", $1, $2
      else print "missing", $1, $2 }
  ' "$work/offered.txt" "$work/wanted.txt" >"$work/image-plan.txt"
  install=$(awk '$1 != "missing" { print $2 }' "$work/image-plan.txt")
  # One install for all; where apt refuses the set, one package at a time.
  # shellcheck disable=SC2086
  if ! in_root "$image" DEBIAN_FRONTEND=noninteractive apt-get -o APT::Get::Allow-Downgrades=true -y -qq --no-install-recommends \
      install $install >"$work/image-install.log" 2>&1; then
    echo "pristine: apt refused the whole set at once; one package at a time" >&2
    for package in $install; do
      in_root "$image" DEBIAN_FRONTEND=noninteractive apt-get -o APT::Get::Allow-Downgrades=true -y -qq --no-install-recommends \
        install "$package" >>"$work/image-install.log" 2>&1 ||
        echo "refused $package" >>"$work/image-plan.txt"
    done
  fi
  in_root "$image" apt-get clean
  unmount_all
  touch "$image/.image-made"
  say "the image root made in $(($(date +%s) - started)) s: $(grep -c '^exact' "$work/image-plan.txt") packages at the listed version"
fi
if [ -f "$work/image-plan.txt" ]; then
  say "the image's packages: $(grep -c '^exact' "$work/image-plan.txt") at the listed version," \
    "$(grep -c '^other' "$work/image-plan.txt") at the version apt offers instead (listed in $report)," \
    "$(grep -c '^missing\|^refused' "$work/image-plan.txt" || true) left out:" \
    "$(awk '$1 == "missing" || $1 == "refused" { printf "%s ", $2 }' "$work/image-plan.txt")"
  awk '$1 == "other" { printf "pristine: %s %s: not offered; apt'"'"'s own version instead\n", $2, $3 }
       $1 == "missing" { printf "pristine: %s %s: apt has no such package; left out\n", $2, $3 }
       $1 == "refused" { printf "pristine: %s: apt refused it; left out\n", $2 }' \
    "$work/image-plan.txt" >>"$report"
fi

# ---- A copy of the image, a fresh clone in it ------------------------------
remove_root "$root"
cp -a "$image" "$root"
git clone -q --no-hardlinks --branch "$branch" "$repo" "$root/root/tallymancer"
say "clone of $branch at $(git -C "$root/root/tallymancer" log -1 --format='%h %s' | cut -c1-72)"
# The machine's own certificate authorities and the variables that point
# TLS clients at them (node's among them), as a new machine of the kind has
# them, so that apt and npm reach their registries from the root as they do
# from the machine.
if ls /usr/local/share/ca-certificates/*.crt >/dev/null 2>&1; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  in_root "$root" update-ca-certificates >/dev/null 2>&1 || true
fi
tls_environment=""
for variable in NODE_EXTRA_CA_CERTS SSL_CERT_FILE SSL_CERT_DIR REQUESTS_CA_BUNDLE; do
  value=$(printenv "$variable" || true)
  [ -n "$value" ] && tls_environment="$tls_environment $variable=$value"
done
mount_in "$root"

# The packages installed in the root: name, version, installed size in KiB.
installed() {
  in_root "$root" dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version} ${Installed-Size}\n' |
    awk '$1 ~ /^i/ { print $2, $3, $4 }' | sort
}
# What one command installed: the packages new to the root and those it
# moved to another version, their size installed, and what apt downloaded
# (its archive, emptied before the command).
account() {
  name=$1
  installed >"$work/$name.after"
  awk 'NR == FNR { before[$1] = $2; next }
       !($1 in before) { print "new", $1, $2, $3; next }
       before[$1] != $2 { print "upgraded", $1, before[$1] " -> " $2, $3 }' \
    "$work/$name.before" "$work/$name.after" >"$work/$name.new"
  new=$(grep -c '^new' "$work/$name.new" || true)
  upgraded=$(grep -c '^upgraded' "$work/$name.new" || true)
  size=$(awk '$1 == "new" { kib += $NF } END { printf "%.0f", kib / 1024 }' "$work/$name.new")
  download=$(find "$root/var/cache/apt/archives" -name '*.deb' -printf '%s\n' | awk '{ b += $1 } END { printf "%.0f", b / 1048576 }')
  say "$name: installed $new new packages ($size MB installed) and moved $upgraded to another version; apt downloaded $download MB"
  say "$name: new: $(awk '$1 == "new" { printf "%s ", $2 }' "$work/$name.new")"
  [ "$upgraded" -eq 0 ] || say "$name: upgraded: $(awk '$1 == "upgraded" { printf "%s %s->%s ", $2, $3, $5 }' "$work/$name.new")"
  in_root "$root" apt-get clean
}

# ---- scripts/run-tm4.sh on a pseudo-terminal -------------------------------
installed >"$work/run.before"
in_root "$root" apt-get clean
rm -f "$work/run.typescript" "$work/run.keys"
mkfifo "$work/run.keys"
# The keys are written into a pipe that stays open, so that script keeps
# its pseudo-terminal until tm4 has read them.
exec 3<>"$work/run.keys"
started=$(date +%s)
script -qfec "stty rows 25 cols 80; exec chroot '$root' /usr/bin/env -i \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root USER=root \
  LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 TERM=xterm-256color $tls_environment \
  /bin/bash -c 'cd /root/tallymancer && scripts/run-tm4.sh'" "$work/run.typescript" \
  <"$work/run.keys" >/dev/null 2>&1 &
session=$!
# The title, read from the screen's text with the escape sequences taken out.
title=""
for _ in $(seq 1800); do
  if sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/run.typescript" 2>/dev/null | grep -q 'Tallymancer 4\.00'; then
    title=$(($(date +%s) - started))
    break
  fi
  kill -0 "$session" 2>/dev/null || break
  sleep 0.5
done
if [ -n "$title" ]; then
  say "run-tm4.sh: tm4's title after $title s"
  sleep 1
  printf ' ' >&3
  sleep 1
  printf 'q' >&3
  sleep 0.5
  printf 'y' >&3
  for _ in $(seq 20); do kill -0 "$session" 2>/dev/null || break; sleep 0.5; done
fi
if kill -0 "$session" 2>/dev/null; then
  say "run-tm4.sh: still running; ended"
  kill "$session" 2>/dev/null || true
  sleep 1
  pkill -KILL -P "$session" 2>/dev/null || true
fi
status=0
wait "$session" || status=$?
exec 3>&-
[ -n "$title" ] || say "run-tm4.sh: FAILED: no title within 15 min (exit status $status); the screen's text:"
[ -n "$title" ] || sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$work/run.typescript" | tail -n 30 | tee -a "$report"
say "run-tm4.sh: exit status $status"
account run

# ---- scripts/test.sh with no terminal --------------------------------------
installed >"$work/test.before"
started=$(date +%s)
status=0
# shellcheck disable=SC2086
in_root "$root" CI=true $tls_environment /bin/bash -c 'cd /root/tallymancer && scripts/test.sh' </dev/null \
  >"$work/test.log" 2>&1 || status=$?
say "test.sh: exit status $status after $(($(date +%s) - started)) s"
grep -E 'tests passed|tests failed|No tests were found' "$work/test.log" | sed 's/^/pristine: test.sh: /' | tee -a "$report"
[ "$status" -eq 0 ] || { tail -n 30 "$work/test.log"; say "test.sh: FAILED (log: $work/test.log)"; }
account test
unmount_all
say "report in $report"
