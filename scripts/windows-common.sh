# Shared by the Windows scripts: installing Debian packages, and where the Windows build goes.

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the named Debian packages that are not installed yet.
install_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
}

# 32-bit Wine comes from Debian's i386 architecture.
install_wine32() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
        as_root apt-get update -qq
    fi
    # The 32-bit SQLite ODBC driver serves the tests of the ODBC path under Wine.
    install_packages wine wine32:i386 xvfb xauth libodbc2:i386 libsqliteodbc:i386
}

# The Windows path of a Unix path, as Wine's drive Z: (the Unix root) shows it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The folder of mingw's C++ runtime DLLs (libstdc++, libgcc_s) for the 32-bit build.
mingw_runtime_folder() { dirname "$(i686-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)"; }
