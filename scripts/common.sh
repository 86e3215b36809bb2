# Shared by scripts/run and scripts/test: where the build goes and how it is made.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

configure_and_build() { # build-folder build-type [cmake options...]
    local dir=$1 type=$2
    shift 2
    cmake -S "$repo" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}
