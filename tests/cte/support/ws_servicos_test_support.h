#pragma once
// Shared by the tests of the query, event, voiding and distribution services:
// the service table of every one of them, a component whose transmit handler
// records what went out and answers from a list, a signed road CT-e, and the
// authority's answers to these services.
#include <algorithm>
#include <string>
#include <vector>

#include "cte/component.h"
#include "cte/conhecimentos.h"
#include "cte/support/writer_fixture.h"
#include "cte/support/ws_test_support.h"

namespace cte_ws_servicos_test {

using namespace cte_ws_test;

// The São Paulo test section with these services too, and the national one.
inline std::vector<std::string> TabelaCompleta(const std::string& base) {
  std::vector<std::string> t = TabelaServicos(base);
  const std::vector<std::string> mais = {
      "CTeConsultaProtocolo_3.00=" + base + "/ws/CTeConsultaProtocolo.asmx",
      "CTeConsultaProtocolo_4.00=" + base + "/ws/CTeConsultaProtocolo.asmx",
      "RecepcaoEvento_3.00=" + base + "/ws/RecepcaoEvento.asmx",
      "RecepcaoEvento_4.00=" + base + "/ws/RecepcaoEvento.asmx",
      "RecepcaoEventoAN_4.00=" + base + "/ws/RecepcaoEventoAN.asmx",
      "CTeInutilizacao_3.00=" + base + "/ws/CTeInutilizacao.asmx",
      "CTeConsultaCadastro_3.00=" + base + "/ws/CTeConsultaCadastro.asmx",
  };
  t.insert(t.begin() + 1, mais.begin(), mais.end());
  t.insert(t.end(), {"[CTe_AN_H]", "CTeDistribuicaoDFe_1.00=" + base + "/ws/CTeDistribuicaoDFe.asmx"});
  return t;
}

struct Ambiente {
  TempDir dir;
  cte::TVAZaCTe comp;
  std::vector<std::string> enviados;  // envelopes, in order
  std::vector<std::string> urls;
  std::vector<std::string> acoes;
  std::vector<std::string> respostas;  // one per call; the last one repeats

  explicit Ambiente(cte::TVersaoCTe versao = cte::TVersaoCTe::ve400) {
    cte::RegistrarEventosCTe();
    Configurar(comp, dir.path, versao, "https://127.0.0.1:9");
    auto& arq = comp.Configuracoes().Arquivos();
    arq.PathEvento = dir.path + "/evento";
    arq.PathInu = dir.path + "/inu";
    comp.Configuracoes().WebServices().Params = TabelaCompleta("https://127.0.0.1:9");
    comp.OnTransmit = [this](const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                             const std::string& /*MimeType*/, std::string& Resposta, int& HTTPResultCode,
                             int& InternalErrorCode) {
      const size_t n = enviados.size();
      enviados.push_back(Dados);
      urls.push_back(URL);
      acoes.push_back(SoapAction);
      Resposta = respostas.empty() ? std::string() : respostas[std::min(n, respostas.size() - 1)];
      HTTPResultCode = 200;
      InternalErrorCode = 0;
    };
  }
};

// A signed road CT-e of the test company, loaded in the component.
inline cte::Conhecimento& DocumentoAssinado(cte::TVAZaCTe& comp) {
  auto& doc = comp.Conhecimentos().Add();
  cte_test::PreencherCTeRodo(doc.CTe());
  doc.Assinar();
  return doc;
}

// An event registered by the authority, as retEventoCTe.
inline std::string RetEvento(const std::string& chave, int cStat, const std::string& tpEvento,
                             const std::string& nProt = "135260000000999", int nSeq = 1) {
  return "<retEventoCTe versao=\"4.00\" xmlns=\"" + Ns() + "\"><infEvento Id=\"ID" + nProt +
         "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic><cOrgao>35</cOrgao><cStat>" + std::to_string(cStat) +
         "</cStat><xMotivo>Evento registrado e vinculado a CT-e</xMotivo><chCTe>" + chave + "</chCTe><tpEvento>" +
         tpEvento + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>" + std::to_string(nSeq) +
         "</nSeqEvento><dhRegEvento>2026-12-16T11:00:00-03:00</dhRegEvento><nProt>" + nProt +
         "</nProt></infEvento></retEventoCTe>";
}

// A cancellation as a situation answer lists it: the event and its result.
inline std::string ProcEventoCancelamento(const std::string& chave, const std::string& nProt) {
  return "<procEventoCTe versao=\"4.00\" xmlns=\"" + Ns() + "\"><eventoCTe versao=\"4.00\"><infEvento Id=\"ID110111" +
         chave +
         "001\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chCTe>" + chave +
         "</chCTe><dhEvento>2026-12-16T10:59:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1"
         "</nSeqEvento><detEvento versaoEvento=\"4.00\"><evCancCTe><descEvento>Cancelamento</descEvento>"
         "<nProt>135260000012345</nProt><xJust>Servico nao foi prestado</xJust></evCancCTe></detEvento>"
         "</infEvento><ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignatureValue>AA==</ds:SignatureValue>"
         "</ds:Signature></eventoCTe>" +
         RetEvento(chave, 135, "110111", nProt) + "</procEventoCTe>";
}

inline std::string RetConsSit(int cStat, const std::string& motivo, const std::string& resto = "") {
  return "<retConsSitCTe versao=\"4.00\" xmlns=\"" + Ns() + "\"><tpAmb>2</tpAmb><verAplic>SP-CTe-2026</verAplic>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo><cUF>35</cUF>" + resto +
         "</retConsSitCTe>";
}

// The body the service put inside its envelope, for the outside judges.
inline std::string Corpo(const std::string& envelope, const std::string& elemento) {
  const auto i = envelope.find("<" + elemento);
  const auto f = envelope.rfind("</" + elemento + ">");
  if (i == std::string::npos || f == std::string::npos) return {};
  return envelope.substr(i, f + elemento.size() + 3 - i);
}

}  // namespace cte_ws_servicos_test
