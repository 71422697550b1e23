#!/usr/bin/env python3
"""A stand-in for a tax authority's SOAP 1.2 web services, for tests only.

Listens on 127.0.0.1 (a port of its own choosing, written to --port-file),
over TLS that demands a client certificate issued by --client-ca, answers each
request from a canned file, records every request it received, and stops by
itself after --max-seconds or --max-requests answers.

Choosing the answer: the first of these keys for which <answers>/<key>.xml
exists (names compared without regard to case) is sent with status 200:
  1. the last two segments of the SOAP action joined by "_"
     (".../CTeStatusServicoV4/cteStatusServicoCT" -> "CTeStatusServicoV4_cteStatusServicoCT")
  2. the last segment of the SOAP action
  3. the root element of the message in the SOAP body (inside the *DadosMsg wrapper)
  4. the last segment of the service path, without extension
The SOAP action is the SOAPAction header or the action parameter of Content-Type.
No file: status 500 with a SOAP fault.

Faults (--fault KEY:KIND[:ARG], repeatable; KEY is one of the keys above or "*"):
  delay:SECONDS   sleep, then answer as usual (to run past a client's time-out)
  status:CODE     answer with that status (the canned file, or a SOAP fault)
  broken          promise the whole answer, send half of it and close
  close           close the connection without answering
  redirect:URL    302 with Location: URL

Authorising (--authorise-cte): a synchronous CT-e or CT-e OS submission
without a canned answer is authorised (cStat 100) with a protocol of its own
that names the key and digest of the document it carried, and remembered, so
that a later consultation of that key (cteConsultaCT without a canned answer)
finds it authorised; any other key is "not in the base" (217). A cancellation
event (110111) of an authorised key is registered (135) and the key's
consultation answers 101 from then on; a correction letter (110110) of an
authorised key that is not cancelled is registered (135); any other event is
refused (494). The same option answers the MDF-e services: a synchronous
submission (MDFeRecepcaoSinc) is authorised (100 with a protocol naming its key
and digest) and remembered; its consultation answers 100, 132 once closed or
101 once cancelled, 217 for a key it never authorised; a closing (110112) or
cancellation (110111) of an authorised manifest still open is registered (135),
anything else refused (494); the not-closed query (MDFeConsNaoEnc) lists the
authorised manifests of the CNPJ asked for that are neither closed nor
cancelled (111), or none (112). With this option the
server may run for up to 12 hours: the demo stops it when the program ends.

Keeping what it authorised (--state FILE): what the authorising answers
remember (the authorised, cancelled and closed keys, the last protocol number)
is read from FILE at start when it exists and written to it after every
change, so that a server started again over the same file answers as the one
before it did (a consultation 100 or 101, not 217; a cancellation 135, not 494).

Records (--record DIR), per request N (0001, 0002 ...), numbered on after the
highest record already in DIR, so that a server started again over the same
folder adds its records and never writes over the old ones:
  N-body.bin  the body as received
  N-meta.txt  key=..., client=<subject of the client certificate>, answer=<status or fault>
  N-head.txt  request line and headers (Authorization values masked); written last
"""
import argparse
import base64
import datetime
import gzip
import json
import os
import re
import socketserver
import ssl
import sys
import threading
import time
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, HTTPServer

SOAP_FAULT = (
    '<?xml version="1.0" encoding="utf-8"?>'
    '<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope"><soap:Body>'
    '<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>'
    '<soap:Reason><soap:Text xml:lang="en">{text}</soap:Text></soap:Reason>'
    '</soap:Fault></soap:Body></soap:Envelope>')
SECRET_HEADERS = ("authorization", "proxy-authorization")


def safe_key(text):
    key = re.sub(r"[^A-Za-z0-9._-]", "", text or "")
    return key.lstrip(".")


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.seq = 0
        self.answered = 0
        self.deadline = time.monotonic() + args.max_seconds
        self.faults = []
        for spec in args.fault:
            parts = spec.split(":", 2)
            if len(parts) < 2:
                sys.exit("bad --fault: " + spec)
            self.faults.append((parts[0].lower(), parts[1], parts[2] if len(parts) > 2 else ""))
        self.answers = {}
        self.authorised = {}
        self.cancelled = {}
        self.letters = 0
        # MDF-e: key -> protocol; closed and cancelled keys -> their event's protocol.
        self.mdfe_authorised = {}
        self.mdfe_closed = {}
        self.mdfe_cancelled = {}
        self.protocol = 0
        self.load()
        self.seq = self.last_record()
        if args.answers and os.path.isdir(args.answers):
            for name in os.listdir(args.answers):
                if name.lower().endswith(".xml"):
                    self.answers[name[:-4].lower()] = os.path.join(args.answers, name)

    # What the authorising answers remember, as kept in --state.
    REMEMBERED = ("authorised", "cancelled", "letters", "mdfe_authorised", "mdfe_closed", "mdfe_cancelled",
                  "protocol")

    def load(self):
        path = self.args.state
        if not path or not os.path.exists(path):
            return
        with open(path, "rb") as f:
            data = json.loads(f.read().decode("utf-8"))
        for name in self.REMEMBERED:
            if name in data:
                setattr(self, name, data[name])
        # JSON gives lists where tuples were kept.
        self.mdfe_authorised = {k: tuple(v) for k, v in self.mdfe_authorised.items()}

    def save(self):
        """Called with the lock held, after every change of what is remembered."""
        if self.args.state:
            data = {name: getattr(self, name) for name in self.REMEMBERED}
            write_atomic(self.args.state, json.dumps(data, sort_keys=True).encode("utf-8"))

    def last_record(self):
        folder = self.args.record
        if not folder or not os.path.isdir(folder):
            return 0
        numbers = [int(m.group(1)) for m in (re.match(r"^(\d+)-", n) for n in os.listdir(folder)) if m]
        return max(numbers, default=0)

    def next_seq(self):
        with self.lock:
            self.seq += 1
            return self.seq

    def done(self):
        with self.lock:
            self.answered += 1


def soap_action(headers):
    action = headers.get("SOAPAction", "")
    if not action:
        m = re.search(r'action\s*=\s*"?([^";]+)"?', headers.get("Content-Type", ""), re.I)
        action = m.group(1) if m else ""
    return action.strip().strip('"')


def message_root(body):
    try:
        root = ET.fromstring(body)
    except ET.ParseError:
        return ""
    local = lambda e: e.tag.rsplit("}", 1)[-1]
    for body_el in root.iter():
        if local(body_el) == "Body":
            for child in body_el:
                if local(child).endswith("DadosMsg"):
                    inner = list(child)
                    return local(inner[0]) if inner else ""
                return local(child)
    return ""


def candidate_keys(path, headers, body):
    keys = []
    segs = [s for s in soap_action(headers).split("/") if s]
    if len(segs) >= 2:
        keys.append(segs[-2] + "_" + segs[-1])
    if segs:
        keys.append(segs[-1])
    keys.append(message_root(body))
    psegs = [s for s in path.split("?", 1)[0].split("/") if s]
    if psegs:
        keys.append(psegs[-1].rsplit(".", 1)[0])
    return [k for k in (safe_key(k) for k in keys) if k]


NS_CTE = "http://www.portalfiscal.inf.br/cte"
ENVELOPE = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">'
            '<soap:Body><{tag} xmlns="http://www.portalfiscal.inf.br/cte/wsdl/{service}">{body}</{tag}>'
            '</soap:Body></soap:Envelope>')


def dados_msg(body):
    """The document inside the *DadosMsg wrapper: gzip in Base64, or plain XML."""
    try:
        root = ET.fromstring(body)
    except ET.ParseError:
        return None
    for el in root.iter():
        if el.tag.rsplit("}", 1)[-1].endswith("DadosMsg"):
            inner = list(el)
            if inner:
                return inner[0]
            raw = base64.b64decode((el.text or "").strip() or b"")
            try:
                raw = gzip.decompress(raw)
            except OSError:
                pass
            try:
                return ET.fromstring(raw)
            except ET.ParseError:
                return None
    return None


def find_local(el, name):
    return next((e for e in el.iter() if e.tag.rsplit("}", 1)[-1] == name), None)


def now_text():
    return datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=-3))).strftime("%Y-%m-%dT%H:%M:%S-03:00")


def authorise_cte(st, body, os_=False):
    doc = dados_msg(body)
    inf = find_local(doc, "infCte") if doc is not None else None
    dig = find_local(doc, "DigestValue") if doc is not None else None
    if inf is None:
        return None
    key = re.sub(r"[^0-9]", "", inf.get("Id", ""))
    with st.lock:
        st.protocol += 1
        prot = "1352%011d" % st.protocol
        st.authorised[key] = prot
        st.save()
    when = now_text()
    root = "retCTeOS" if os_ else "retCTe"
    ret = ('<%s versao="4.00" xmlns="%s"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>FAKE-4.00</verAplic>'
           '<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><protCTe versao="4.00"><infProt Id="CTe%s">'
           '<tpAmb>2</tpAmb><verAplic>FAKE-4.00</verAplic><chCTe>%s</chCTe><dhRecbto>%s</dhRecbto><nProt>%s</nProt>'
           '<digVal>%s</digVal><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>'
           '</%s>' % (root, NS_CTE, prot, key, when, prot, (dig.text or "") if dig is not None else "", root))
    if os_:
        return ENVELOPE.format(tag="cteRecepcaoOSResult", service="CTeRecepcaoOSV4", body=ret).encode()
    return ENVELOPE.format(tag="cteRecepcaoResult", service="CTeRecepcaoSincV4", body=ret).encode()


def event_cte(st, body):
    """A cancellation of an authorised key is registered (135) and the key
    counts as cancelled from then on; a correction letter of an authorised key
    not cancelled is registered (135); any other event is refused (494)."""
    doc = dados_msg(body)
    ch = find_local(doc, "chCTe") if doc is not None else None
    tp = find_local(doc, "tpEvento") if doc is not None else None
    seq = find_local(doc, "nSeqEvento") if doc is not None else None
    key = (ch.text or "").strip() if ch is not None else ""
    kind = (tp.text or "").strip() if tp is not None else ""
    with st.lock:
        open_ = key in st.authorised and key not in st.cancelled
        ok = open_ and kind in ("110111", "110110")
        if ok:
            st.protocol += 1
            prot = "1352%011d" % st.protocol
            if kind == "110111":
                st.cancelled[key] = prot
            else:
                st.letters += 1
            st.save()
        else:
            prot = ""
    stat, why = (135, "Evento registrado e vinculado a CT-e") if ok else (494, "Rejeicao: Evento nao permitido")
    name = {"110111": "Cancelamento", "110110": "Carta de Correcao"}.get(kind, "Evento")
    ret = ('<retEventoCTe versao="4.00" xmlns="%s"><infEvento Id="ID%s"><tpAmb>2</tpAmb><verAplic>FAKE-4.00</verAplic>'
           '<cOrgao>35</cOrgao><cStat>%d</cStat><xMotivo>%s</xMotivo><chCTe>%s</chCTe><tpEvento>%s</tpEvento>'
           '<xEvento>%s</xEvento><nSeqEvento>%s</nSeqEvento><dhRegEvento>%s</dhRegEvento>%s'
           '</infEvento></retEventoCTe>'
           % (NS_CTE, prot or "0", stat, why, key, kind, name, (seq.text or "1") if seq is not None else "1",
              now_text(), "<nProt>%s</nProt>" % prot if prot else ""))
    return ENVELOPE.format(tag="cteRecepcaoEventoResult", service="CTeRecepcaoEventoV4", body=ret).encode()


def consult_cte(st, body):
    doc = dados_msg(body)
    ch = find_local(doc, "chCTe") if doc is not None else None
    key = (ch.text or "").strip() if ch is not None else ""
    with st.lock:
        prot = st.authorised.get(key)
        canc = st.cancelled.get(key)
    if canc:
        stat = ('<cStat>101</cStat><xMotivo>Cancelamento de CT-e homologado</xMotivo><cUF>35</cUF>'
                '<protCTe versao="4.00"><infProt Id="CTe%s"><tpAmb>2</tpAmb><verAplic>FAKE-4.00</verAplic>'
                '<chCTe>%s</chCTe><dhRecbto>%s</dhRecbto><nProt>%s</nProt><cStat>100</cStat>'
                '<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe>' % (prot, key, now_text(), prot))
    elif prot:
        stat = ('<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF><protCTe versao="4.00">'
                '<infProt Id="CTe%s"><tpAmb>2</tpAmb><verAplic>FAKE-4.00</verAplic><chCTe>%s</chCTe>'
                '<dhRecbto>%s</dhRecbto><nProt>%s</nProt><cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>'
                '</infProt></protCTe>' % (prot, key, now_text(), prot))
    else:
        stat = '<cStat>217</cStat><xMotivo>Rejeicao: CT-e nao consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF>'
    ret = ('<retConsSitCTe versao="4.00" xmlns="%s"><tpAmb>2</tpAmb><verAplic>FAKE-4.00</verAplic>%s'
           '</retConsSitCTe>' % (NS_CTE, stat))
    return ENVELOPE.format(tag="cteConsultaCTResult", service="CTeConsultaV4", body=ret).encode()


NS_MDFE = "http://www.portalfiscal.inf.br/mdfe"
ENVELOPE_MDFE = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope '
                 'xmlns:soap="http://www.w3.org/2003/05/soap-envelope"><soap:Body>'
                 '<{tag} xmlns="http://www.portalfiscal.inf.br/mdfe/wsdl/{service}">{body}</{tag}>'
                 '</soap:Body></soap:Envelope>')


def text_of(doc, name):
    el = find_local(doc, name) if doc is not None else None
    return (el.text or "").strip() if el is not None else ""


def mdfe_prot(key, prot, digest, when):
    return ('<protMDFe versao="3.00"><infProt Id="MDFe%s"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>'
            '<chMDFe>%s</chMDFe><dhRecbto>%s</dhRecbto><nProt>%s</nProt>%s<cStat>100</cStat>'
            '<xMotivo>Autorizado o uso do MDF-e</xMotivo></infProt></protMDFe>'
            % (prot, key, when, prot, "<digVal>%s</digVal>" % digest if digest else "", ))


def authorise_mdfe(st, body):
    doc = dados_msg(body)
    inf = find_local(doc, "infMDFe") if doc is not None else None
    if inf is None:
        return None
    key = re.sub(r"[^0-9]", "", inf.get("Id", ""))
    digest = text_of(doc, "DigestValue")
    with st.lock:
        st.protocol += 1
        prot = "9352%011d" % st.protocol
        st.mdfe_authorised[key] = (prot, digest)
        st.save()
    ret = ('<retMDFe versao="3.00" xmlns="%s"><tpAmb>2</tpAmb><cUF>35</cUF><verAplic>FAKE-3.00</verAplic>'
           '<cStat>100</cStat><xMotivo>Autorizado o uso do MDF-e</xMotivo>%s</retMDFe>'
           % (NS_MDFE, mdfe_prot(key, prot, digest, now_text())))
    return ENVELOPE_MDFE.format(tag="mdfeRecepcaoResult", service="MDFeRecepcaoSinc", body=ret).encode()


def consult_mdfe(st, body):
    key = text_of(dados_msg(body), "chMDFe")
    with st.lock:
        auth = st.mdfe_authorised.get(key)
        closed = key in st.mdfe_closed
        cancelled = key in st.mdfe_cancelled
    if not auth:
        stat = '<cStat>217</cStat><xMotivo>Rejeicao: MDF-e nao consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF>'
    else:
        code, why = ((101, "Cancelamento de MDF-e homologado") if cancelled else
                     (132, "Encerramento de MDF-e homologado") if closed else (100, "Autorizado o uso do MDF-e"))
        stat = ('<cStat>%d</cStat><xMotivo>%s</xMotivo><cUF>35</cUF>%s'
                % (code, why, mdfe_prot(key, auth[0], auth[1], now_text())))
    ret = ('<retConsSitMDFe versao="3.00" xmlns="%s"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>%s'
           '</retConsSitMDFe>' % (NS_MDFE, stat))
    return ENVELOPE_MDFE.format(tag="mdfeConsultaMDFResult", service="MDFeConsulta", body=ret).encode()


def event_mdfe(st, body):
    """A closing or a cancellation of an authorised manifest still open is
    registered (135); any other event is refused (494)."""
    doc = dados_msg(body)
    key, kind, seq = text_of(doc, "chMDFe"), text_of(doc, "tpEvento"), text_of(doc, "nSeqEvento") or "1"
    with st.lock:
        open_ = key in st.mdfe_authorised and key not in st.mdfe_closed and key not in st.mdfe_cancelled
        ok = open_ and kind in ("110111", "110112")
        prot = ""
        if ok:
            st.protocol += 1
            prot = "9352%011d" % st.protocol
            (st.mdfe_cancelled if kind == "110111" else st.mdfe_closed)[key] = prot
            st.save()
    stat, why = (135, "Evento registrado e vinculado a MDF-e") if ok else (494, "Rejeicao: Evento nao permitido")
    name = {"110111": "Cancelamento", "110112": "Encerramento"}.get(kind, "Evento")
    ret = ('<retEventoMDFe versao="3.00" xmlns="%s"><infEvento Id="ID%s"><tpAmb>2</tpAmb><verAplic>FAKE-3.00'
           '</verAplic><cOrgao>35</cOrgao><cStat>%d</cStat><xMotivo>%s</xMotivo><chMDFe>%s</chMDFe>'
           '<tpEvento>%s</tpEvento><xEvento>%s</xEvento><nSeqEvento>%s</nSeqEvento><dhRegEvento>%s</dhRegEvento>%s'
           '</infEvento></retEventoMDFe>'
           % (NS_MDFE, prot or "0", stat, why, key, kind, name, seq, now_text(),
              "<nProt>%s</nProt>" % prot if prot else ""))
    return ENVELOPE_MDFE.format(tag="mdfeRecepcaoEventoResult", service="MDFeRecepcaoEvento", body=ret).encode()


def not_closed_mdfe(st, body):
    doc = dados_msg(body)
    cnpj = re.sub(r"[^0-9]", "", text_of(doc, "CNPJ") or text_of(doc, "CPF"))
    with st.lock:
        # The issuer's CNPJ stands at digits 7 to 20 of the key.
        rows = [(k, v[0]) for k, v in sorted(st.mdfe_authorised.items())
                if k[6:20] == cnpj and k not in st.mdfe_closed and k not in st.mdfe_cancelled]
    if rows:
        stat = '<cStat>111</cStat><xMotivo>Consulta localizou MDF-e</xMotivo><cUF>35</cUF>' + "".join(
            '<infMDFe><chMDFe>%s</chMDFe><nProt>%s</nProt></infMDFe>' % r for r in rows)
    else:
        stat = '<cStat>112</cStat><xMotivo>Consulta nao localizou MDF-e</xMotivo><cUF>35</cUF>'
    ret = ('<retConsMDFeNaoEnc versao="3.00" xmlns="%s"><tpAmb>2</tpAmb><verAplic>FAKE-3.00</verAplic>%s'
           '</retConsMDFeNaoEnc>' % (NS_MDFE, stat))
    return ENVELOPE_MDFE.format(tag="mdfeConsNaoEncResult", service="MDFeConsNaoEnc", body=ret).encode()


# The services --authorise-cte answers itself when no canned answer is there.
DYNAMIC = ("cterecepcaosincv4_cterecepcao", "cterecepcaoosv4_cterecepcaoos", "cteconsultav4_cteconsultact",
           "cterecepcaoeventov4_cterecepcaoevento", "mdferecepcaosinc_mdferecepcao", "mdfeconsulta_mdfeconsultamdf",
           "mdferecepcaoevento_mdferecepcaoevento", "mdfeconsnaoenc_mdfeconsnaoenc")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 20

    def log_message(self, fmt, *args):  # one line of our own per request instead
        pass

    def handle(self):
        try:
            self.request.do_handshake()
        except (ssl.SSLError, OSError) as e:
            sys.stderr.write("handshake refused: %s\n" % e)
            return
        try:
            super().handle()
        except (ssl.SSLError, OSError) as e:
            sys.stderr.write("connection ended: %s\n" % e)

    def do_GET(self):
        self.serve()

    def do_POST(self):
        self.serve()

    def serve(self):
        st = self.server.state
        self.close_connection = True
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        keys = candidate_keys(self.path, self.headers, body)
        lkeys = [k.lower() for k in keys]
        fault = next((f for f in st.faults if f[0] == "*" or f[0] in lkeys), None)
        answer_key = next((k for k in lkeys if k in st.answers), None)
        dynamic = not answer_key and st.args.authorise_cte and any(k in lkeys for k in DYNAMIC)
        plan = "%s:%s" % (fault[1], fault[2]) if fault else ("200" if answer_key or dynamic else "500")
        self.record(st, keys, body, plan)
        sys.stderr.write("%s %s keys=%s answer=%s\n" % (self.command, self.path, ",".join(keys), plan))

        content = b""
        if answer_key:
            with open(st.answers[answer_key], "rb") as f:
                content = f.read()
        elif st.args.authorise_cte and "cterecepcaosincv4_cterecepcao" in lkeys:
            content = authorise_cte(st, body) or b""
            answer_key = "authorised" if content else None
        elif st.args.authorise_cte and "cterecepcaoosv4_cterecepcaoos" in lkeys:
            content = authorise_cte(st, body, os_=True) or b""
            answer_key = "authorised" if content else None
        elif st.args.authorise_cte and "cteconsultav4_cteconsultact" in lkeys:
            content = consult_cte(st, body)
            answer_key = "consulted"
        elif st.args.authorise_cte and "cterecepcaoeventov4_cterecepcaoevento" in lkeys:
            content = event_cte(st, body)
            answer_key = "event"
        elif st.args.authorise_cte and "mdferecepcaosinc_mdferecepcao" in lkeys:
            content = authorise_mdfe(st, body) or b""
            answer_key = "authorised" if content else None
        elif st.args.authorise_cte and "mdfeconsulta_mdfeconsultamdf" in lkeys:
            content = consult_mdfe(st, body)
            answer_key = "consulted"
        elif st.args.authorise_cte and "mdferecepcaoevento_mdferecepcaoevento" in lkeys:
            content = event_mdfe(st, body)
            answer_key = "event"
        elif st.args.authorise_cte and "mdfeconsnaoenc_mdfeconsnaoenc" in lkeys:
            content = not_closed_mdfe(st, body)
            answer_key = "consulted"
        status = 200 if answer_key else 500
        if not answer_key:
            content = SOAP_FAULT.format(text="no canned answer for " + ",".join(keys)).encode()
        if fault:
            kind, arg = fault[1], fault[2]
            if kind == "delay":
                time.sleep(max(0.0, min(float(arg or "0"), st.deadline - time.monotonic())))
            elif kind == "status":
                status = int(arg)
                if not answer_key or status >= 400:
                    content = SOAP_FAULT.format(text="fake authority status %d" % status).encode()
            elif kind == "close":
                st.done()
                return
            elif kind == "redirect":
                self.send_response(302)
                self.send_header("Location", arg)
                self.send_header("Content-Length", "0")
                self.send_header("Connection", "close")
                self.end_headers()
                st.done()
                return
            elif kind == "broken":
                self.send_response(200)
                self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
                self.send_header("Content-Length", str(len(content)))
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(content[: len(content) // 2])
                self.wfile.flush()
                st.done()
                return
        self.send_response(status)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(content)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(content)
        self.wfile.flush()
        st.done()

    def record(self, st, keys, body, plan):
        if not st.args.record:
            return
        n = "%04d" % st.next_seq()
        base = os.path.join(st.args.record, n)
        lines = ["%s %s %s" % (self.command, self.path, self.request_version)]
        for name, value in self.headers.items():
            if name.lower() in SECRET_HEADERS:
                value = "***"
            lines.append("%s: %s" % (name, value))
        client = ""
        cert = self.request.getpeercert()
        if cert:
            client = ", ".join("%s=%s" % kv for rdn in cert.get("subject", ()) for kv in rdn)
        write_atomic(base + "-body.bin", body)
        write_atomic(base + "-meta.txt",
                     ("key=%s\nkeys=%s\nclient=%s\nanswer=%s\n"
                      % (keys[0] if keys else "", ",".join(keys), client, plan)).encode())
        write_atomic(base + "-head.txt", ("\r\n".join(lines) + "\r\n").encode())


class Server(socketserver.ThreadingMixIn, HTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def main():
    ap = argparse.ArgumentParser(description="fake SOAP tax authority for tests")
    ap.add_argument("--cert", required=True, help="server certificate (PEM)")
    ap.add_argument("--key", required=True, help="server private key (PEM)")
    ap.add_argument("--client-ca", required=True, help="CA whose client certificates are accepted")
    ap.add_argument("--answers", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "answers"))
    ap.add_argument("--record", default="")
    ap.add_argument("--state", default="")
    ap.add_argument("--port-file", default="")
    ap.add_argument("--max-seconds", type=float, default=60)
    ap.add_argument("--max-requests", type=int, default=1000)
    ap.add_argument("--tls-max", choices=["1.2", "1.3"], default="")
    ap.add_argument("--fault", action="append", default=[])
    ap.add_argument("--authorise-cte", action="store_true")
    args = ap.parse_args()
    args.max_seconds = min(max(args.max_seconds, 1), 43200 if args.authorise_cte else 600)

    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    ctx.load_verify_locations(cafile=args.client_ca)
    ctx.verify_mode = ssl.CERT_REQUIRED
    if args.tls_max == "1.2":
        ctx.maximum_version = ssl.TLSVersion.TLSv1_2

    state = State(args)
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = ctx.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    server.state = state
    port = server.server_address[1]
    if args.port_file:
        write_atomic(args.port_file, ("%d\n" % port).encode())
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()

    try:
        while state.answered < args.max_requests:
            left = state.deadline - time.monotonic()
            if left <= 0:
                break
            server.timeout = min(0.2, left)
            server.handle_request()
    finally:
        server.server_close()
    sys.stderr.write("stopped after %d answers\n" % state.answered)


if __name__ == "__main__":
    main()
