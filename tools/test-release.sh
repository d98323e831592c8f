#!/usr/bin/env bash
# Runs the README's test command on a fresh Debian RELEASE (bookworm, trixie, forky, testing, ...),
# as a new user of that release would: makes it with debootstrap in a scratch folder, clones this
# checkout's committed HEAD into it and runs tools/test.sh there as root. Its mounts and processes
# live in namespaces of their own, so nothing is left behind; the folder is removed at the end.
#   tools/test-release.sh RELEASE
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 RELEASE" >&2
    exit 2
fi
release=$1
repo="$(cd "$(dirname "$0")/.." && pwd)"
mirror=http://deb.debian.org/debian

if ! command -v debootstrap >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends debootstrap
fi
# debootstrap knows the releases of its own time; a newer one is made as unstable is.
script=/usr/share/debootstrap/scripts/$release
[ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid

root=$(mktemp -d "${TMPDIR:-/var/tmp}/quellon-$release.XXXXXX")
# A system's root is open to its users (apt fetches as one of its own).
chmod 755 "$root"
cleanup() {
    # The mounts were made in a namespace of their own and ended with it: nothing under the
    # folder belongs to another file system.
    if grep -q " $root/" /proc/self/mounts; then
        echo "Mounts are left under $root; it is not removed." >&2
        return
    fi
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "Making Debian $release in $root"
debootstrap --variant=minbase --include=git,ca-certificates "$release" "$root" "$mirror" \
    "$script" >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log" >&2
    rm -f "$root.debootstrap.log"
    exit 1
}
rm -f "$root.debootstrap.log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet "$repo" "$root/root/quellon"

# The new system's processes run in a process namespace whose end kills any left over, and a
# mount namespace whose end takes its mounts with it.
inside=$(cat <<'EOF'
set -euo pipefail
root=$1
# A root that is a mount point of its own, as a real system's is: the tests make mount
# namespaces, and unshare changes the propagation of "/".
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/dev/shm"
in_root() {
    chroot "$root" env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# A snapshot of testing or unstable outlives the Valid-Until of its release file; apt refuses
# such a file unless told otherwise. A stable release's file is checked as usual.
if ! in_root apt-get update >"$root/tmp/update.log" 2>&1; then
    if grep -q 'is expired' "$root/tmp/update.log"; then
        echo "The mirror's release file of $(sed -n 's/^deb [^ ]* //p' "$root/etc/apt/sources.list") has expired; accepted for this test."
        echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99expired-release"
    else
        cat "$root/tmp/update.log" >&2
        exit 1
    fi
fi
in_root bash -c 'cd /root/quellon && bash tools/test.sh'
EOF
)
unshare --mount --pid --fork --propagation private bash -c "$inside" inside "$root" </dev/null
