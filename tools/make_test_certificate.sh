#!/bin/sh
# Makes the TLS fixtures of the tests that talk https to an in-process server: a certificate authority
# that only the tests trust, and a certificate for 127.0.0.1 and localhost signed by it. Both are valid
# from 2000 to 2120, so the committed files hold whatever the test machine's clock says. Run once; the
# output is committed under tests/fixtures/tls.
set -eu
out=${1:-$(dirname "$0")/../tests/fixtures/tls}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=20000101000000Z
end=21200101000000Z

touch "$work/index.txt"
cat > "$work/ca.cnf" <<CNF
[ca]
default_ca = tests
[tests]
dir = $work
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[anything]
organizationName = optional
commonName = supplied
[authority]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,DNS:localhost
authorityKeyIdentifier = keyid
CNF
echo 01 > "$work/serial"

openssl req -new -newkey rsa:2048 -nodes -subj "/O=Glyphora tests/CN=Glyphora test authority" \
    -keyout "$work/ca.key" -out "$work/ca.csr"
openssl ca -batch -notext -config "$work/ca.cnf" -selfsign -keyfile "$work/ca.key" -extensions authority \
    -startdate $start -enddate $end -in "$work/ca.csr" -out "$out/ca.pem"
openssl req -new -newkey rsa:2048 -nodes -subj "/O=Glyphora tests/CN=127.0.0.1" \
    -keyout "$out/server.key" -out "$work/server.csr"
openssl ca -batch -notext -config "$work/ca.cnf" -cert "$out/ca.pem" -keyfile "$work/ca.key" -extensions server \
    -startdate $start -enddate $end -in "$work/server.csr" -out "$out/server.pem"
