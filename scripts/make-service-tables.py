#!/usr/bin/env python3
"""Writes the built-in service address tables resources/VAZaCTeServicos.ini and
resources/VAZaMDFeServicos.ini: the paths, keys, sections and redirections are
the product's own; the host of every address comes from the authorities'
published list in resources/authority/hosts.csv. Run it again when that list
changes and commit both files."""
import csv
import os
import sys
from urllib.parse import urlsplit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STATES = ["AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB",
          "PE", "PI", "PR", "RJ", "RN", "RO", "RS", "RR", "SC", "SE", "SP", "TO"]
BY_SVRS = ["AC", "AL", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "PA", "PB", "PI", "RJ", "RN", "RO",
           "RS", "SC", "SE", "TO"]
BY_SP = ["AP", "PE", "RR"]
ENVS = ["P", "H"]

# State registry hosts of the states that keep that one service of their own.
REGISTRY_HOSTS = {
    ("AM", "P"): "https://nfe.sefaz.am.gov.br", ("AM", "H"): "https://homnfe.sefaz.am.gov.br",
    ("BA", "P"): "https://nfe.sefaz.ba.gov.br", ("BA", "H"): "https://hnfe.sefaz.ba.gov.br",
    ("CE", "P"): "https://nfe.sefaz.ce.gov.br", ("CE", "H"): "https://nfeh.sefaz.ce.gov.br",
    ("GO", "P"): "https://nfe.sefaz.go.gov.br", ("GO", "H"): "https://homolog.sefaz.go.gov.br",
    ("PE", "P"): "https://nfe.sefaz.pe.gov.br",
}
REGISTRY_PATHS = {
    "AM": "/services2/services/cadconsultacadastro2",
    "BA": "/webservices/nfenw/CadConsultaCadastro2.asmx",
    "CE": "/nfe2/services/CadConsultaCadastro2",
    "GO": "/nfe/services/v2/CadConsultaCadastro2",
    "PE": "/nfe-service/services/CadConsultaCadastro2",
}


def load_hosts():
    ws, qr = {}, {}
    with open(os.path.join(ROOT, "resources", "authority", "hosts.csv"), newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            if row["model"] not in ("CTe", "MDFe"):
                continue
            parts = urlsplit(row["address"])
            host = f"{parts.scheme}://{parts.netloc}"
            key = (row["model"], row["place"], row["environment"])
            if row["service"] == "QRCode":
                qr[key] = host
            else:
                ws.setdefault(key, host)
    return ws, qr


WS, QR = load_hosts()


def ws_host(place, env, model="CTe"):
    place = {"SVC-RS": "SVRS", "SVC-SP": "SVSP"}.get(place, place)
    return WS[(model, place, env)]


def qr_host(place, env):
    place = {"SVC-RS": "SVRS", "SVC-SP": "SVSP"}.get(place, place)
    return QR[("CTe", place, env)]


# Own sections: key -> path ("" = empty value); "QR:" marks a portal address.
SVRS_KEYS = [
    ("URL-QRCode", "QR:/cte/qrCode"), ("URL-ConsultaCTe", "QR:/CTE/Consulta"),
    ("CTeConsultaCadastro_3.00", "/ws/cadconsultacadastro/cadconsultacadastro4.asmx"),
    ("RecepcaoEventoAN_3.00", "/cteWEB/services/CteRecepcaoEvento.asmx"),
    ("RecepcaoEventoAN_4.00", "/CTeWS/WS/CTeRecepcaoEventoV4.asmx"),
    ("RecepcaoEvento_3.00", "/ws/cterecepcaoevento/CTeRecepcaoEvento.asmx"),
    ("CTeRecepcao_3.00", "/ws/cterecepcao/CTeRecepcao.asmx"),
    ("CTeRetRecepcao_3.00", "/ws/cteretrecepcao/CTeRetRecepcao.asmx"),
    ("CTeInutilizacao_3.00", "/ws/cteinutilizacao/cteinutilizacao.asmx"),
    ("CTeConsultaProtocolo_3.00", "/ws/cteconsulta/CTeConsulta.asmx"),
    ("CTeStatusServico_3.00", "/ws/ctestatusservico/CTeStatusServico.asmx"),
    ("CTeRecepcaoOS_3.00", "/ws/cterecepcaoos/cterecepcaoos.asmx"),
    ("CTeRecepcaoSinc_3.00", "/ws/CTeRecepcaoSinc/CTeRecepcaosinc.asmx"),
    ("CTeRecepcaoGTVe_3.00", "/ws/CTeRecepcaoGTVe/CTeRecepcaoGTVe.asmx"),
    ("RecepcaoEvento_4.00", "/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx"),
    ("CTeRecepcaoSinc_4.00", "/ws/CTeRecepcaoSincV4/CTeRecepcaoSincV4.asmx"),
    ("CTeConsultaProtocolo_4.00", "/ws/CTeConsultaV4/CTeConsultaV4.asmx"),
    ("CTeStatusServico_4.00", "/ws/CTeStatusServicoV4/CTeStatusServicoV4.asmx"),
    ("CTeRecepcaoOS_4.00", "/ws/CTeRecepcaoOSV4/CTeRecepcaoOSV4.asmx"),
    ("CTeRecepcaoGTVe_4.00", "/ws/CTeRecepcaoGTVeV4/CTeRecepcaoGTVeV4.asmx"),
]
SP_V4 = [
    ("RecepcaoEvento_4.00", "/CTeWS/WS/CTeRecepcaoEventoV4.asmx"),
    ("CTeRecepcaoSinc_4.00", "/CTeWS/WS/CTeRecepcaoSincV4.asmx"),
    ("CTeConsultaProtocolo_4.00", "/CTeWS/WS/CTeConsultaV4.asmx"),
    ("CTeStatusServico_4.00", "/CTeWS/WS/CTeStatusServicoV4.asmx"),
    ("CTeRecepcaoOS_4.00", "/CTeWS/WS/CTeRecepcaoOSV4.asmx"),
    ("CTeRecepcaoGTVe_4.00", "/CTeWS/WS/CTeRecepcaoGTVeV4.asmx"),
]
OWN = {
    "MG": [
        ("URL-QRCode", "QR:/portalcte/sistema/qrcode.xhtml"), ("URL-ConsultaCTe", "QR:/CTE/Consulta"),
        ("CTeConsultaCadastro_3.00", "/nfe2/services/CadConsultaCadastro4"),
        ("RecepcaoEventoAN_3.00", "/cteWEB/services/CteRecepcaoEvento.asmx"),
        ("RecepcaoEvento_3.00", "/cte/services/RecepcaoEvento"),
        ("CTeRecepcao_3.00", "/cte/services/CteRecepcao"), ("CTeRetRecepcao_3.00", "/cte/services/CteRetRecepcao"),
        ("CTeInutilizacao_3.00", "/cte/services/CteInutilizacao"),
        ("CTeConsultaProtocolo_3.00", "/cte/services/CteConsulta"),
        ("CTeStatusServico_3.00", "/cte/services/CteStatusServico"),
        ("CTeRecepcaoOS_3.00", "/cte/services/CteRecepcaoOS"), ("CTeRecepcaoSinc_3.00", ""),
        ("CTeRecepcaoGTVe_3.00", "/cte/services/CTeRecepcaoGTVe"),
        ("RecepcaoEvento_4.00", "/cte/services/CTeRecepcaoEventoV4"),
        ("CTeRecepcaoSinc_4.00", "/cte/services/CTeRecepcaoSincV4"),
        ("CTeConsultaProtocolo_4.00", "/cte/services/CTeConsultaV4"),
        ("CTeStatusServico_4.00", "/cte/services/CTeStatusServicoV4"),
        ("CTeRecepcaoOS_4.00", "/cte/services/CTeRecepcaoOSV4"),
        ("CTeRecepcaoGTVe_4.00", "/cte/services/CTeRecepcaoGTVeV4"),
    ],
    "MS": [
        ("URL-QRCode", "QR:/cte/qrcode"), ("URL-ConsultaCTe", "QR:/Cte/Servicos"),
        ("CTeConsultaCadastro_3.00", "/ws/CadConsultaCadastro4"),
        ("RecepcaoEventoAN_3.00", "/ws/CteRecepcaoEvento/CteRecepcaoEvento.asmx"),
        ("RecepcaoEvento_3.00", "/ws/CteRecepcaoEvento"), ("CTeRecepcao_3.00", "/ws/CteRecepcao"),
        ("CTeRetRecepcao_3.00", "/ws/CteRetRecepcao"), ("CTeInutilizacao_3.00", "/ws/CteInutilizacao"),
        ("CTeConsultaProtocolo_3.00", "/ws/CteConsulta"), ("CTeStatusServico_3.00", "/ws/CteStatusServico"),
        ("CTeRecepcaoOS_3.00", "/ws/CteRecepcaoOS"), ("CTeRecepcaoSinc_3.00", "/ws/CteRecepcaoSinc"),
        ("RecepcaoEvento_4.00", "/ws/CTeRecepcaoEventoV4"), ("CTeRecepcaoSinc_4.00", "/ws/CTeRecepcaoSincV4"),
        ("CTeConsultaProtocolo_4.00", "/ws/CTeConsultaV4"), ("CTeStatusServico_4.00", "/ws/CTeStatusServicoV4"),
        ("CTeRecepcaoOS_4.00", "/ws/CTeRecepcaoOSV4"), ("CTeRecepcaoGTVe_4.00", "/ws/CTeRecepcaoGTVeV4"),
    ],
    "MT": [
        ("URL-QRCode", "QR:/cte/qrcode"), ("URL-ConsultaCTe", "QR:/CTE/Consulta"),
        ("CTeConsultaCadastro_3.00", "/nfews/v2/services/CadConsultaCadastro2"),
        ("RecepcaoEventoAN_3.00", "/ws/CteRecepcaoEvento/CteRecepcaoEvento.asmx"),
        ("RecepcaoEvento_3.00", "/ctews2/services/CteRecepcaoEvento"),
        ("CTeRecepcao_3.00", "/ctews/services/CteRecepcao"), ("CTeRetRecepcao_3.00", "/ctews/services/CteRetRecepcao"),
        ("CTeInutilizacao_3.00", "/ctews/services/CteInutilizacao"),
        ("CTeConsultaProtocolo_3.00", "/ctews/services/CteConsulta"),
        ("CTeStatusServico_3.00", "/ctews/services/CteStatusServico"),
        ("CTeRecepcaoOS_3.00", "/ctews/services/CteRecepcaoOS"),
        ("CTeRecepcaoSinc_3.00", "/ctews2/services/CteRecepcaoSinc"),
        ("RecepcaoEvento_4.00", "/ctews2/services/CTeRecepcaoEventoV4"),
        ("CTeRecepcaoSinc_4.00", "/ctews2/services/CTeRecepcaoSincV4"),
        ("CTeConsultaProtocolo_4.00", "/ctews2/services/CTeConsultaV4"),
        ("CTeStatusServico_4.00", "/ctews2/services/CTeStatusServicoV4"),
        ("CTeRecepcaoOS_4.00", "/ctews/services/CTeRecepcaoOSV4"),
        ("CTeRecepcaoGTVe_4.00", "/ctews2/services/CTeRecepcaoGTVeV4"),
    ],
    "PR": [
        ("URL-QRCode", "QR:/cte/qrcode"), ("URL-ConsultaCTe", "QR:/CTE/Consulta"),
        ("CTeConsultaCadastro_3.00", "/nfe/CadConsultaCadastro2"),
        ("RecepcaoEventoAN_3.00", "/cteWEB/services/CteRecepcaoEvento.asmx"),
        ("RecepcaoEvento_3.00", "/cte/CteRecepcaoEvento"), ("CTeRecepcao_3.00", "/cte/CteRecepcao"),
        ("CTeRetRecepcao_3.00", "/cte/CteRetRecepcao"), ("CTeInutilizacao_3.00", "/cte/CteInutilizacao"),
        ("CTeConsultaProtocolo_3.00", "/cte/CteConsulta"), ("CTeStatusServico_3.00", "/cte/CteStatusServico"),
        ("CTeRecepcaoOS_3.00", "/cte/CteRecepcaoOS?wsdl"), ("CTeRecepcaoSinc_3.00", ""),
        ("RecepcaoEvento_4.00", "/cte4/CTeRecepcaoEventoV4"), ("CTeRecepcaoSinc_4.00", "/cte4/CTeRecepcaoSincV4"),
        ("CTeConsultaProtocolo_4.00", "/cte4/CTeConsultaV4"), ("CTeStatusServico_4.00", "/cte4/CTeStatusServicoV4"),
        ("CTeRecepcaoOS_4.00", "/cte4/CTeRecepcaoOSV4"), ("CTeRecepcaoGTVe_4.00", "/cte4/CTeRecepcaoGTVeV4"),
    ],
    "SP": [
        ("URL-QRCode", "QR:/CTeConsulta/qrCode"), ("URL-ConsultaCTe", "QR:/CTE/Consulta"),
        ("CTeConsultaCadastro_3.00", "/ws/cadconsultacadastro4.asmx"),
        ("RecepcaoEventoAN_3.00", "/ws/CteRecepcaoEvento/CteRecepcaoEvento.asmx"),
        ("RecepcaoEventoAN_4.00", "/ws/CTeRecepcaoEventoV4/CTeRecepcaoEventoV4.asmx"),
        ("RecepcaoEvento_3.00", "/cteWEB/services/cteRecepcaoEvento.asmx"),
        ("CTeRecepcao_3.00", "/cteWEB/services/cteRecepcao.asmx"),
        ("CTeRetRecepcao_3.00", "/cteWEB/services/cteRetRecepcao.asmx"),
        ("CTeInutilizacao_3.00", "/cteWEB/services/cteInutilizacao.asmx"),
        ("CTeConsultaProtocolo_3.00", "/cteWEB/services/cteConsulta.asmx"),
        ("CTeStatusServico_3.00", "/cteWEB/services/cteStatusServico.asmx"),
        ("CTeRecepcaoOS_3.00", "/cteWEB/services/cteRecepcaoOS.asmx"), ("CTeRecepcaoSinc_3.00", ""),
        ("CTeRecepcaoGTVe_3.00", "/cteWEB/services/cteRecepcaoGTVe.asmx"),
    ] + SP_V4,
    "SVRS": SVRS_KEYS,
    "SVC-RS": [kv for kv in SVRS_KEYS if not kv[0].startswith("RecepcaoEventoAN") and kv[0] != "CTeRecepcaoGTVe_3.00"],
    "SVC-SP": [
        ("URL-QRCode", "QR:/CTeConsulta/qrCode"), ("URL-ConsultaCTe", "QR:/CTE/Consulta"),
        ("CTeConsultaCadastro_3.00", ""),
        ("RecepcaoEvento_3.00", "/cteWEB/services/CteRecepcaoEvento.asmx"),
        ("CTeRecepcao_3.00", "/cteWEB/services/CteRecepcao.asmx"),
        ("CTeRetRecepcao_3.00", "/cteWEB/services/CteRetRecepcao.asmx"),
        ("CTeInutilizacao_3.00", "@H:/cteWEB/services/cteInutilizacao.asmx"),
        ("CTeStatusServico_3.00", "/cteWEB/services/CteStatusServico.asmx"),
        ("CTeConsultaProtocolo_3.00", "/cteWEB/services/CteConsulta.asmx"),
        ("CTeRecepcaoOS_3.00", "/cteWEB/services/cteRecepcaoOS.asmx"), ("CTeRecepcaoSinc_3.00", ""),
    ] + SP_V4,
    "AN": [("CTeDistribuicaoDFe_1.00", "/CTeDistribuicaoDFe/CTeDistribuicaoDFe.asmx")],
}
MG_H_WSDL = {"CTeRecepcao_3.00", "CTeRetRecepcao_3.00", "CTeInutilizacao_3.00", "CTeConsultaProtocolo_3.00",
             "CTeStatusServico_3.00", "CTeRecepcaoOS_3.00"}


def own_section(place, env):
    lines = []
    for key, path in OWN[place]:
        if path.startswith("@H:"):
            path = path[3:] if env == "H" else ""
        if place == "SP" and env == "H" and key == "RecepcaoEvento_3.00":
            path = "/cteweb/services/cteRecepcaoEvento.asmx"
        if place == "MG" and env == "H" and key in MG_H_WSDL:
            path += "?wsdl"
        if path.startswith("QR:"):
            value = qr_host(place, env) + path[3:]
            # Only the QR-code address itself may stay plain HTTP; the consultation portals are https.
            if key != "URL-QRCode" and value.startswith("http://"):
                value = "https://" + value[len("http://"):]
        elif path == "":
            value = ""
        else:
            value = ws_host(place, env) + path
        lines.append(f"{key}={value}")
    return lines


def redirected_state(uf, env):
    target = "SVRS" if uf in BY_SVRS else "SP"
    lines = []
    if uf != "RS":
        if uf in REGISTRY_PATHS and (uf, env) in REGISTRY_HOSTS:
            cad = REGISTRY_HOSTS[(uf, env)] + REGISTRY_PATHS[uf]
        else:
            cad = ""
        an_path = "/ws/CteRecepcaoEvento/CteRecepcaoEvento.asmx" if uf == "PE" else "/cteWEB/services/CteRecepcaoEvento.asmx"
        an_host = ws_host("SP", env) if uf == "PE" else ws_host("SVC-SP", env)
        lines += [f"CTeConsultaCadastro_3.00={cad}", f"RecepcaoEventoAN_3.00={an_host}{an_path}"]
    lines.append(f"Usar=CTe_{target}_{env}")
    return lines


def cte_table():
    sections = []
    for uf in STATES:
        for env in ENVS:
            body = own_section(uf, env) if uf in OWN else redirected_state(uf, env)
            sections.append((f"CTe_{uf}_{env}", body))
    for place in ["SVRS", "SVC-RS", "SVC-SP", "AN"]:
        for env in ENVS:
            sections.append((f"CTe_{place}_{env}", own_section(place, env)))
    for model in ["CTeOS", "GTVe"]:
        for place in STATES + ["SVRS", "SVC-RS", "SVC-SP"]:
            for env in ENVS:
                body = [f"Usar=CTe_{place}_{env}"]
                if place == "MG" and env == "H":
                    body.append(f"URL-QRCode={qr_host('MG', 'H')}/portalcte/sistema/qrcode.xhtml")
                sections.append((f"{model}_{place}_{env}", body))
    assert len(sections) == 182, len(sections)
    return sections


def mdfe_table():
    sections = []
    for uf in STATES:
        for env in ENVS:
            sections.append((f"MDFe_{uf}_{env}", [f"Usar=MDFe_SVRS_{env}"]))
    for env in ENVS:
        host = WS[("MDFe", "RS", env)]
        portal = "https://dfe-portal.svrs.rs.gov.br"
        body = []
        for name, path in [
            ("RecepcaoEvento", "/ws/mdferecepcaoevento/MDFeRecepcaoEvento.asmx"),
            ("MDFeRecepcao", "/ws/mdferecepcao/MDFeRecepcao.asmx"),
            ("MDFeRetRecepcao", "/ws/mdferetrecepcao/MDFeRetRecepcao.asmx"),
            ("MDFeConsultaProtocolo", "/ws/mdfeconsulta/MDFeConsulta.asmx"),
            ("MDFeStatusServico", "/ws/mdfestatusservico/MDFeStatusServico.asmx"),
            ("MDFeConsNaoEnc", "/ws/mdfeconsnaoenc/MDFeConsNaoEnc.asmx"),
            ("MDFeDistDFeInt", "/WS/MDFeDistribuicaoDFe/MDFeDistribuicaoDFe.asmx"),
        ]:
            body += [f"{name}_1.00={host}{path}", f"{name}_3.00={host}{path}"]
        body += [f"MDFeRecepcaoSinc_3.00={host}/ws/MDFeRecepcaoSinc/MDFeRecepcaoSinc.asmx",
                 f"URL-QRCode={portal}/mdfe/qrCode", f"URL-ConsultaMDFe={portal}/MDFe/consulta"]
        sections.append((f"MDFe_SVRS_{env}", body))
    assert len(sections) == 56, len(sections)
    return sections


def write(name, sections):
    text = "".join(f"[{s}]\r\n" + "".join(l + "\r\n" for l in body) + "\r\n" for s, body in sections)
    text.encode("ascii")
    with open(os.path.join(ROOT, "resources", name), "w", encoding="ascii", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    write("VAZaCTeServicos.ini", cte_table())
    write("VAZaMDFeServicos.ini", mdfe_table())
    sys.exit(0)
