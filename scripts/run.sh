#!/usr/bin/env bash
# Installs what is missing, builds the program folder when anything changed
# and starts the issuer there.
#
# --demo: the whole road of a CT-e and an MDF-e on this machine, without an
# accredited certificate. A program folder of its own (build/demo) gets the
# built program, a test PKI (a company certificate for CNPJ
# 12.345.678/0001-95 and the fake authority's server certificate), the
# service-address files beside the program with every address at the fake
# tax authority of tests/support, which runs on 127.0.0.1 over TLS while the
# program runs, and a loopback SMTP server as the company's mail server, which
# keeps each message in build/demo/emails; both stop when the program ends.
# The first run makes the installation and writes the generated
# administrator's, certificate's and mail account's passwords into
# build/demo/demo.ini.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$here/build"
if [ "${1:-}" != "--demo" ]; then
  exec "$here/build/bin/Dunel" "$@"
fi
shift

bin=$here/build/bin
demo=$here/build/demo
mkdir -p "$demo"
# The built files, linked afresh; the demo's own database and settings stay.
for f in Dunel HalvorinAtualiza BaseNova SchemasCTe SchemasMDFe Report SCRIPTS versao.txt versaoCTE.txt; do
  [ -e "$bin/$f" ] || continue
  rm -rf "${demo:?}/$f"
  cp -al "$bin/$f" "$demo/$f" 2>/dev/null || cp -a "$bin/$f" "$demo/$f"
done

settings=$demo/demo.ini
if [ ! -f "$settings" ]; then
  gera() { openssl rand -base64 18 | tr -d '/+=\n' | cut -c1-16; }
  umask 077
  printf '[Demo]\nUsuario=DEMO\nSenha=%s\nSenhaCertificado=%s\n' "$(gera)" "$(gera)" > "$settings"
  umask 022
fi
valor() { sed -n "s/^$1=//p" "$settings" | tr -d '\r'; }
if [ -z "$(valor SenhaEmail)" ]; then  # a demo.ini of an older run
  (umask 077; printf 'SenhaEmail=%s\n' "$(openssl rand -base64 18 | tr -d '/+=\n' | cut -c1-16)" >> "$settings")
fi
usuario=$(valor Usuario)

pki=$demo/pki
if [ ! -f "$pki/empresa.pfx" ]; then
  rm -rf "$pki"
  mkdir -p "$pki"
  "$here/tests/support/pki/make_pki.sh" "$pki/icp" >/dev/null
  cp "$pki/icp/ca.pem" "$pki/ca.pem"
  # The company's certificate under the generated password of demo.ini.
  (umask 077; printf %s "$(valor SenhaCertificado)" > "$pki/senha.txt")
  openssl pkcs12 -export -inkey "$pki/icp/empresa.key" -in "$pki/icp/empresa.pem" -certfile "$pki/ca.pem" \
    -name empresa -passout "file:$pki/senha.txt" -out "$pki/empresa.pfx"
  # The authority's server certificate for 127.0.0.1, from the same CA.
  openssl req -new -newkey rsa:2048 -nodes -keyout "$pki/servidor.key" -subj "/CN=127.0.0.1" \
    -out "$pki/servidor.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' > "$pki/servidor.ext"
  openssl x509 -req -in "$pki/servidor.csr" -CA "$pki/icp/ca.pem" -CAkey "$pki/icp/ca.key" -CAcreateserial \
    -days 730 -extfile "$pki/servidor.ext" -out "$pki/servidor.pem" 2>/dev/null
  rm -f "$pki/icp/"*.pfx "$pki/icp/password.txt"
fi

autoridade=$demo/autoridade
mkdir -p "$autoridade"
rm -f "$autoridade/porta"
python3 "$here/tests/support/fake_authority/fake_authority.py" --cert "$pki/servidor.pem" --key "$pki/servidor.key" \
  --client-ca "$pki/ca.pem" --port-file "$autoridade/porta" --record "$autoridade" --state "$autoridade/estado.json" \
  --authorise-cte \
  --max-seconds 43200 --max-requests 100000 >>"$autoridade/saida.log" 2>&1 &
pid=$!
smtp_pid=
trap 'kill "$pid" ${smtp_pid:+"$smtp_pid"} 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 100); do [ -s "$autoridade/porta" ] && break; sleep 0.1; done
[ -s "$autoridade/porta" ] || { echo "the fake authority did not start: $autoridade/saida.log" >&2; exit 1; }
porta=$(tr -d '\n' < "$autoridade/porta")

# The company's mail server (Debian's interpreter: aiosmtpd is a Debian package);
# each message it receives is kept as emails/msg-N.eml.
emails=$demo/emails
mkdir -p "$emails"
rm -f "$demo/smtp.porta"
(umask 077; printf %s "$(valor SenhaEmail)" > "$demo/smtp.senha")
# The password goes in a file readable by this user only, never on a command
# line, which every local user can read.
/usr/bin/python3 "$here/tests/services/support/loopback_servers.py" smtp --mode plain --user emissor@demonstracao.test \
  --password-file "$demo/smtp.senha" --out "$emails" --port-file "$demo/smtp.porta" --max-seconds 43200 \
  >"$demo/smtp.log" 2>&1 &
smtp_pid=$!
for _ in $(seq 1 100); do [ -s "$demo/smtp.porta" ] && break; sleep 0.1; done
[ -s "$demo/smtp.porta" ] || { echo "the mail server did not start: $demo/smtp.log" >&2; exit 1; }
porta_smtp=$(tr -d '\n' < "$demo/smtp.porta")

export XDG_DATA_HOME=$demo/usuario  # the certificate store of the demo, beside the program
DUNEL_ADMIN_USUARIO=$usuario DUNEL_ADMIN_SENHA=$(valor Senha) \
  "$here/build/tests/dunel_demo" "$demo" "$pki/empresa.pfx" "$pki/senha.txt" "$pki/ca.pem" "https://127.0.0.1:$porta" \
  "$porta_smtp" "$demo/smtp.senha"
echo "Demonstração: usuário $usuario, senha em $settings; autoridade falsa em https://127.0.0.1:$porta;" \
  "e-mails em $emails"
"$demo/Dunel" "$@"
