#!/usr/bin/env bash
# Signs a copy of setup.exe with scripts/sign.sh, a throw-away root with a code
# signing certificate, and a local time-stamp server (tsa_server.py) with a
# certificate of the same root; verifies the signature and its time stamp
# against that root, and runs the signed program: its help screen must be the
# expected one. The same key on a token (SoftHSM) signs through its PKCS#11
# module. A key that does not belong to the certificate must leave the file
# as it was.
#   signed_setup.sh SETUP SIGN_SH HELP_SCREEN_SH EXPECTED_HELP [EMULATOR...]
set -u
setup=$1 sign=$2 help_screen=$3 expected=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
tsa_pid=""
trap '[ -z "$tsa_pid" ] || kill "$tsa_pid" 2>/dev/null; rm -rf "$work"' EXIT

status=0
fail() { echo "FAIL $1"; status=1; }

# The root, and the signer's and the time-stamp server's certificates issued
# by it, valid for a day.
certificates() {
  cd "$work" &&
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 -subj "/CN=Vexorin Test Root" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" &&
    issue signer "Vexorin Test Signer" codeSigning && issue tsa "Vexorin Test Time Stamps" critical,timeStamping
}
issue() { # name, common name, extended key usage
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$3" >"$1.cnf" &&
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" &&
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -extfile "$1.cnf" -out "$1.pem"
}
if ! (certificates) >"$work/openssl.log" 2>&1; then
  cat "$work/openssl.log"
  echo "FAIL making the test certificates"
  exit 1
fi
# The time-stamp server's settings for openssl ts.
printf '[tsa]\ndefault_tsa = test\n[test]\nserial = %s\nsigner_digest = sha256\n%s\n%s\n' "$work/tsa.serial" \
  'default_policy = 1.3.6.1.4.1.4146.2.3' 'digests = sha256, sha384, sha512' >"$work/tsa.cnf"
echo 01 >"$work/tsa.serial"
python3 "$here/tsa_server.py" "$work" >"$work/tsa.port" 2>"$work/tsa.log" &
tsa_pid=$!
for _ in $(seq 100); do [ -s "$work/tsa.port" ] && break; sleep 0.1; done
[ -s "$work/tsa.port" ] || { cat "$work/tsa.log"; echo "FAIL the time-stamp server did not start"; exit 1; }
tsa_url=http://127.0.0.1:$(cat "$work/tsa.port")/

# A key of another certificate: signing fails and the file is left as it was.
exe=$work/setup.exe
cp "$setup" "$exe"
"$sign" --cert "$work/signer.pem" --key "$work/ca.key" "$exe" >"$work/sign.log" 2>&1
rc=$?
if [ $rc = 0 ] || ! grep -qF "sign.sh: signing $exe failed; it is left as it was" "$work/sign.log"; then
  cat "$work/sign.log"
  fail "signing with a key that is not the certificate's: exit code $rc"
elif ! cmp -s "$setup" "$exe"; then
  fail "a failed signing changed the file"
elif compgen -G "$work/.setup.exe.signing-*" >/dev/null; then
  fail "a failed signing left a temporary file: $(compgen -G "$work/.setup.exe.signing-*")"
else
  echo "ok   a key that is not the certificate's: $(tail -n1 "$work/sign.log")"
fi

if ! "$sign" --cert "$work/signer.pem" --key "$work/signer.key" --timestamp "$tsa_url" "$exe" >"$work/sign.log" 2>&1; then
  cat "$work/sign.log" "$work/tsa.log"
  fail "signing"
fi
osslsigncode verify -CAfile "$work/ca.pem" -TSA-CAfile "$work/ca.pem" "$exe" >"$work/verify.log" 2>&1
rc=$?
for line in 'Message digest algorithm  : SHA256' 'Subject: /CN=Vexorin Test Signer' \
            'Timestamp Server Signature verification: ok' 'Signature verification: ok' \
            'Number of verified signatures: 1'; do
  grep -qF "$line" "$work/verify.log" || { rc=1; echo "verify lacks: $line"; }
done
if [ $rc = 0 ]; then
  echo "ok   osslsigncode verify: SHA-256, time-stamped, signature verification ok"
else
  cat "$work/verify.log"
  fail "osslsigncode verify"
fi

# The same key on a token (SoftHSM), through its PKCS#11 module.
token=$work/token
mkdir -p "$token/objects"
printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' "$token/objects" >"$token/softhsm2.conf"
export SOFTHSM2_CONF=$token/softhsm2.conf
cp "$setup" "$work/token.exe"
if ! { softhsm2-util --init-token --free --label vexorin --pin 1234 --so-pin 4321 &&
       openssl pkcs8 -topk8 -nocrypt -in "$work/signer.key" -out "$token/signer.p8" &&
       softhsm2-util --import "$token/signer.p8" --token vexorin --label signer --id 01 --pin 1234; } \
     >"$token/setup.log" 2>&1; then
  cat "$token/setup.log"
  fail "making the test token"
elif ! "$sign" --cert "$work/signer.pem" --pkcs11-module /usr/lib/softhsm/libsofthsm2.so \
       --pkcs11-key 'pkcs11:token=vexorin;object=signer;type=private;pin-value=1234' "$work/token.exe" \
       >"$work/sign.log" 2>&1; then
  cat "$work/sign.log"
  fail "signing with the key on a token"
elif ! osslsigncode verify -CAfile "$work/ca.pem" "$work/token.exe" >"$work/verify.log" 2>&1 ||
     ! grep -qx 'Signature verification: ok' "$work/verify.log"; then
  cat "$work/verify.log"
  fail "osslsigncode verify of the file signed with the key on a token"
else
  echo "ok   the key on a token (PKCS#11): signature verification ok"
fi

# The signed program runs: the help screen, as the unsigned one shows it.
"$help_screen" "$exe" "$expected" "$@" || status=1
exit $status
