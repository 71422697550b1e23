#!/usr/bin/env bash
# Test PKI in the ICP-Brasil profile, made at test time with the openssl command.
#
# Usage: make_pki.sh <output folder>
# Outputs (all in the given folder; PFX password "1234" for every PFX):
#   ca.key, ca.pem            test root CA (PEM), subject "CN=AC Teste Dunel RFB v1, O=ICP-Brasil, C=BR"
#   empresa.pfx               company A1: CN "EMPRESA TESTE LTDA:12345678000195",
#                             subjectAltName otherName 2.16.76.1.3.3 = 12345678000195 (OCTET STRING)
#   empresa.pem, empresa.key  the same certificate and key in PEM; empresa.serial holds its serial (upper hex)
#   empresa_filial.pfx        same company root, branch CNPJ 12345678000276, CN without the CNPJ
#                             (the CNPJ only in 2.16.76.1.3.3)
#   vencido.pfx (+.pem/.key/.serial)  expired company certificate (valid 2020-01-01 .. 2021-01-01), CNPJ 11222333000181
#   cpf.pfx (+.pem/.key/.serial)      natural person: CN "FULANO DE TAL:12345678909",
#                             otherName 2.16.76.1.3.1 = birth date 01011980 + CPF 12345678909 + NIS/RG fillers
#   outra_empresa.pfx         another company (CNPJ 11444777000161), for CNPJ-mismatch tests
#   password.txt              the PFX password
# Every serial is 16 random bytes whose first byte is below 0x80. Runs in well under a second or two.
set -euo pipefail
out=${1:?usage: make_pki.sh <output folder>}
mkdir -p "$out"
cd "$out"
PASS=1234
printf '%s' "$PASS" > password.txt
export LC_ALL=C

serial() { printf '%02X%s' $((RANDOM % 127 + 1)) "$(openssl rand -hex 15 | tr a-f A-F)"; }

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
  -subj "/C=BR/O=ICP-Brasil/CN=AC Teste Dunel RFB v1" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

# issue <name> <subject> <san> [<start> <end>]
issue() {
  local name=$1 subj=$2 san=$3 start=${4:-} end=${5:-}
  local s; s=$(serial)
  openssl req -new -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "$subj" 2>/dev/null
  cat > "$name.ext" <<EXT
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment
extendedKeyUsage=clientAuth,emailProtection
subjectAltName=$san
EXT
  if [[ -n $start ]]; then
    # Fixed validity window (for the expired certificate): openssl ca-less signing via x509 does
    # not take dates, so a throw-away minimal CA database is used.
    mkdir -p "ca_$name"; : > "ca_$name/index.txt"; echo "$s" > "ca_$name/serial"
    cat > "ca_$name/ca.cnf" <<CNF
[ca]
default_ca=d
[d]
database=ca_$name/index.txt
serial=ca_$name/serial
new_certs_dir=ca_$name
default_md=sha256
policy=p
unique_subject=no
copy_extensions=none
[p]
commonName=supplied
CNF
    openssl ca -batch -config "ca_$name/ca.cnf" -cert ca.pem -keyfile ca.key -in "$name.csr" \
      -out "$name.pem" -startdate "$start" -enddate "$end" -extfile "$name.ext" -notext -preserveDN 2>/dev/null
    rm -rf "ca_$name"
  else
    openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -set_serial "0x$s" -days 730 \
      -sha256 -extfile "$name.ext" -out "$name.pem" 2>/dev/null
  fi
  echo "$s" > "$name.serial"
  openssl pkcs12 -export -inkey "$name.key" -in "$name.pem" -certfile ca.pem -name "$name" \
    -passout "pass:$PASS" -out "$name.pfx"
  rm -f "$name.csr" "$name.ext"
}

issue empresa "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA:12345678000195" \
  "otherName:2.16.76.1.3.3;OCTETSTRING:12345678000195,otherName:2.16.76.1.3.2;OCTETSTRING:RESPONSAVEL TESTE,email:fiscal@example.com"
issue empresa_filial "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=EMPRESA TESTE LTDA FILIAL" \
  "otherName:2.16.76.1.3.3;OCTETSTRING:12345678000276"
issue vencido "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=TRANSPORTES VENCIDOS LTDA:11222333000181" \
  "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181" 20200101000000Z 20210101000000Z
issue cpf "/C=BR/O=ICP-Brasil/OU=Certificado PF A1/CN=FULANO DE TAL:12345678909" \
  "otherName:2.16.76.1.3.1;OCTETSTRING:0101198012345678909000000000000000000000000000000SSPSP"
issue outra_empresa "/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=OUTRA TRANSPORTADORA SA:11444777000161" \
  "otherName:2.16.76.1.3.3;OCTETSTRING:11444777000161"
