#!/usr/bin/env bash
# Installs the Debian packages the project needs and are missing (run as root). Works on Debian 12
# and later releases alike: it names only packages the release it runs on has.
#   tools/install-deps.sh game   - what building and running the game needs
#   tools/install-deps.sh test   - that plus what the tests and benchmarks need
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'
}

updated=no
update_once() {
    if [ "$updated" = no ]; then
        apt-get update
        updated=yes
    fi
}

# The source package SDL 1.2's library comes from: "sdl12-compat" where the release has no
# classic SDL 1.2 any more (Debian 13 on), "libsdl1.2" where it has.
sdl12_source() {
    local source
    source=$(dpkg-query -W -f='${source:Package}' libsdl1.2debian 2>/dev/null || true)
    if [ -z "$source" ]; then
        source=$(apt-cache show --no-all-versions libsdl1.2debian 2>/dev/null |
                 sed -n 's/^Source: *\([^ ]*\).*/\1/p' | head -n 1 || true)
    fi
    if [ -z "$source" ] && [ "$updated" = no ]; then
        update_once >&2
        sdl12_source
        return
    fi
    echo "${source:-libsdl1.2}"
}

packages=(g++ cmake make pkg-config
          libsdl1.2-dev libsdl-image1.2-dev libopenal-dev libvorbis-dev libogg-dev
          libexpat1-dev libpng-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libopenal1)
if [ "${1:-game}" = test ]; then
    # xdotool, xwd (x11-apps), xwininfo (x11-utils) and Python with PIL play the game from
    # outside and watch it, NumPy finds its sounds in what it played; gdb takes the monkey's
    # stacks of a hung program; openbox is the window manager of a desktop, and wmctrl asks it
    # to close, minimise and activate windows. The tests load libX11, libXtst, libXdamage and
    # libvorbisfile themselves, so they are named rather than left to arrive with other packages.
    packages+=(xvfb xauth libgtest-dev libbenchmark-dev
               xdotool x11-apps x11-utils python3 python3-pil python3-numpy gdb openbox wmctrl
               libx11-6 libxtst6 libxdamage1 libvorbisfile3)
    # Beside a classic SDL 1.2, the compatibility library (SDL 1.2 on SDL 2), which newer
    # distributions ship instead; where SDL 1.2 is that library already, there is no other.
    if [ "$(sdl12_source)" != sdl12-compat ]; then
        packages+=(libsdl1.2-compat)
    fi
fi

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    update_once
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
