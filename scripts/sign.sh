#!/usr/bin/env bash
# Signs setup.exe in place with an Authenticode signature (SHA-256), with
# osslsigncode from Debian:
#
#   scripts/sign.sh --cert CERT.pem --key KEY.pem [--pass-file FILE] [--timestamp URL] FILE
#   scripts/sign.sh --cert CERT.pem --pkcs11-module MODULE.so --pkcs11-key KEY-URI [--timestamp URL] FILE
#
# CERT.pem holds the signing certificate and the chain up to (not including)
# the root. KEY.pem is its private key; --pass-file names a file holding the
# key's passphrase. For a key on a token, MODULE.so is the token's PKCS#11
# module and KEY-URI the key's pkcs11: URI (the OpenSSL PKCS#11 engine,
# Debian's libengine-pkcs11-openssl, must be installed). With --timestamp, the
# signature is counter-signed by that RFC 3161 time-stamp server, so it stays
# valid after the certificate expires.
#
# The signed file is written beside FILE and renamed over it only when the
# signing succeeded: a failure leaves FILE as it was.
set -euo pipefail

usage() {
  cat >&2 <<'USAGE'
usage: scripts/sign.sh --cert CERT.pem --key KEY.pem [--pass-file FILE] [--timestamp URL] FILE
       scripts/sign.sh --cert CERT.pem --pkcs11-module MODULE.so --pkcs11-key KEY-URI [--timestamp URL] FILE
USAGE
  exit 2
}

cert="" key="" pass_file="" module="" token_key="" timestamp="" file=""
while [ $# -gt 0 ]; do
  case $1 in
    --cert) cert=${2:-}; shift 2 || usage ;;
    --key) key=${2:-}; shift 2 || usage ;;
    --pass-file) pass_file=${2:-}; shift 2 || usage ;;
    --pkcs11-module) module=${2:-}; shift 2 || usage ;;
    --pkcs11-key) token_key=${2:-}; shift 2 || usage ;;
    --timestamp) timestamp=${2:-}; shift 2 || usage ;;
    -h | --help) usage ;;
    -*) echo "sign.sh: unknown option $1" >&2; usage ;;
    *) [ -z "$file" ] || usage; file=$1; shift ;;
  esac
done

if [ -z "$file" ] || [ -z "$cert" ]; then usage; fi
if [ -n "$module" ] || [ -n "$token_key" ]; then
  if [ -z "$module" ] || [ -z "$token_key" ] || [ -n "$key" ] || [ -n "$pass_file" ]; then
    echo "sign.sh: a token needs --pkcs11-module and --pkcs11-key, and no --key or --pass-file" >&2
    exit 2
  fi
elif [ -z "$key" ]; then
  usage
fi
for input in "$file" "$cert" ${key:+"$key"} ${pass_file:+"$pass_file"} ${module:+"$module"}; do
  [ -r "$input" ] || { echo "sign.sh: cannot read $input" >&2; exit 1; }
done
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is missing (scripts/install-deps.sh)" >&2; exit 1; }

args=(sign -h sha256 -certs "$cert")
if [ -n "$module" ]; then
  args+=(-pkcs11module "$module" -key "$token_key")
else
  args+=(-key "$key")
  [ -z "$pass_file" ] || args+=(-readpass "$pass_file")
fi
[ -z "$timestamp" ] || args+=(-ts "$timestamp")

# The temporary file sits in FILE's folder, so the rename replaces FILE in one step.
signed=$(mktemp "$(dirname "$file")/.$(basename "$file").signing-XXXXXX")
trap 'rm -f "$signed"' EXIT
rm -f "$signed" # osslsigncode creates its output itself
if ! log=$(osslsigncode "${args[@]}" -in "$file" -out "$signed" 2>&1); then
  printf '%s\n' "$log" >&2
  echo "sign.sh: signing $file failed; it is left as it was" >&2
  exit 1
fi
chmod --reference="$file" "$signed"
mv -f "$signed" "$file"
trap - EXIT
echo "sign.sh: signed $file"
