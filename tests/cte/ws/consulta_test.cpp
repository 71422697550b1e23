// The situation query with the transmit handler standing in for the
// authority: the request it sends, and how each answer repairs, or leaves
// alone, the loaded document.
#include <gtest/gtest.h>

#include <filesystem>

#include "cte/ws/consulta.h"
#include "dfe/util.h"
#include "cte/support/ws_servicos_test_support.h"
#include "platform/util/files/files.h"

namespace {

using namespace cte;
using namespace cte_ws_servicos_test;
namespace fs = std::filesystem;

// Tests set a.respostas, run a TCTeConsulta over the component's document list, then read what
// Ambiente recorded in a.enviados, a.urls and a.acoes. The answers and the key must be in place
// before Executar. The table-driven test checks the loaded document and the files on disk
// together, because a repair has to show in both. Arquivos returns an empty list for a folder that
// does not exist, so "nothing was written" is checked in the same way as a count.
std::vector<std::string> Arquivos(const std::string& pasta, const std::string& fim) {
  std::vector<std::string> r;
  if (!fs::exists(pasta)) return r;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.is_regular_file() && pu::EndsStr(fim, e.path().filename().string())) r.push_back(e.path().string());
  return r;
}

TEST(ConsultaCTe, ChaveGuardadaComoDigitosEChaveInvalidaRecusada) {
  Ambiente a;
  TCTeConsulta c(a.comp, a.comp.Conhecimentos());
  const std::string chave = cte_test::kChaveRodo;
  // The key goes in formatted, with its first space turned into a dot and blanks at both ends, so
  // the comparison holds only if the setter strips the separators.
  c.SetCTeChave(" " + pu::ReplaceFirst(dfe::FormatarChaveAcesso(chave), " ", ".") + " ");
  EXPECT_EQ(c.CTeChave(), chave);
  try {
    c.SetCTeChave("3524031234");
    FAIL() << "aceitou uma chave curta";
  } catch (const EVAZaCTeException& e) {
    EXPECT_STREQ(e.what(), "Chave \"3524031234\" inválida.");
  }
  // A refused key must not disturb the one already held.
  EXPECT_EQ(c.CTeChave(), chave);
}

TEST(ConsultaCTe, ChaveDeCTeOSUsaASecaoDoCTeOS) {
  Ambiente a;
  auto& params = a.comp.Configuracoes().WebServices().Params;
  params.insert(params.end(), {"[CTeOS_SP_H]", "CTeConsultaProtocolo_4.00=https://127.0.0.1:9/os/consulta"});
  // Drop the redirection of the shared table, so only the section above serves the CT-e OS.
  params.erase(std::find(params.begin(), params.end(), "[CTeOS_SP_H]"));
  // std::find stops at the first match, so the header erased above is the shared one and not the
  // one just appended. This line has to go as well, or it would fall under whatever section comes
  // before it.
  params.erase(std::find(params.begin(), params.end(), "Usar=CTe_SP_H"));
  a.respostas = {Envelope("cteConsultaCTResult", RetConsSit(217, "Rejeicao: CT-e nao consta na base de dados"))};
  TCTeConsulta c(a.comp, a.comp.Conhecimentos());
  c.SetCTeChave(cte_test::Chave(67, 55, "12345678000195"));
  // Status 217 makes the query return false, but the request was still posted, so its address can
  // be checked.
  EXPECT_FALSE(c.Executar());
  ASSERT_EQ(a.urls.size(), 1u);
  EXPECT_EQ(a.urls[0], "https://127.0.0.1:9/os/consulta");
}

// One answer and its expected effect. resultado and reparado are separate because a query can
// succeed without repairing: status 100 without a protocol returns true and leaves the document as
// it was signed.
struct CasoSituacao {
  const char* nome;
  int cStat;
  bool comProtocolo;
  bool comCancelamento;
  bool resultado;
  bool reparado;  // the document becomes its processed form
};

TEST(ConsultaCTe, RespostaReparaOuDeixaODocumento) {
  const CasoSituacao casos[] = {
      {"autorizado", 100, true, false, true, true},
      {"cancelado", 101, true, true, true, true},
      {"não consta", 217, false, false, false, false},
      {"autorizado sem protocolo", 100, false, false, true, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // A new environment for each case keeps the request and file counts below starting from zero.
    Ambiente a;
    a.comp.Configuracoes().Arquivos().Salvar = true;
    auto& doc = DocumentoAssinado(a.comp);
    const std::string chave = doc.NumID();
    // Copied before the query, so that the cases without a repair can be compared with the text as
    // signed.
    const std::string assinado = doc.XMLOriginal();
    std::string resto;
    // The protocol repeats the document's own digest. With a different one the query throws, as
    // the last test shows.
    if (caso.comProtocolo)
      resto += ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", doc.CTe().signature.DigestValue);
    if (caso.comCancelamento) resto += ProcEventoCancelamento(chave, "135260000000777");
    a.respostas = {Envelope("cteConsultaCTResult", RetConsSit(caso.cStat, "Situacao do CT-e", resto))};

    TCTeConsulta c(a.comp, a.comp.Conhecimentos());
    c.SetCTeChave(chave);
    c.ExtrairEventos = true;
    EXPECT_EQ(c.Executar(), caso.resultado);
    EXPECT_EQ(c.cStat, caso.cStat);

    // The request: consSitCTe as published, in an envelope without a header at 4.00.
    ASSERT_EQ(a.enviados.size(), 1u);
    EXPECT_EQ(a.enviados[0].find("Header>"), std::string::npos);
    EXPECT_TRUE(pu::EndsStr("/wsdl/CTeConsultaV4/cteConsultaCT", a.acoes[0])) << a.acoes[0];
    std::string saida;
    EXPECT_TRUE(ValidarXSD(Corpo(a.enviados[0], "consSitCTe"), "consSitCTe_v4.00.xsd", saida)) << saida;

    const auto processados = Arquivos(a.dir.path + "/cte", "-cte.xml");
    if (caso.reparado) {
      EXPECT_NE(doc.XMLOriginal().find("<cteProc"), std::string::npos);
      // This is the status of the protocol, not of the answer: in the cancelled case the answer
      // says 101 and this stays 100.
      EXPECT_EQ(doc.CTe().procCTe.cStat, 100);
      ASSERT_EQ(processados.size(), 1u);
      EXPECT_EQ(pu::ExtractFileName(processados[0]), chave + "-cte.xml");
      EXPECT_TRUE(ValidarXSD(*pu::ReadFileBytes(processados[0]), "procCTe_v4.00.xsd", saida)) << saida;
    } else {
      EXPECT_EQ(doc.XMLOriginal(), assinado);
      EXPECT_TRUE(processados.empty());
    }

    if (caso.comCancelamento) {
      // The cancellation's protocol wins, while the document keeps its authorisation element.
      EXPECT_EQ(c.Protocolo, "135260000000777");
      EXPECT_EQ(doc.CTe().procCTe.nProt, "135260000000777");
      EXPECT_NE(doc.XMLOriginal().find("<nProt>135260000012345</nProt>"), std::string::npos);
      const auto eventos = Arquivos(a.dir.path + "/evento", "-procEventoCTe.xml");
      ASSERT_EQ(eventos.size(), 1u);
      EXPECT_EQ(pu::ExtractFileName(eventos[0]), "110111" + chave + "001-procEventoCTe.xml");
      const std::string texto = *pu::ReadFileBytes(eventos[0]);
      EXPECT_NE(texto.find("<procEventoCTe versao=\"4.00\" xmlns=\"" + Ns() + "\"><eventoCTe"), std::string::npos);
      EXPECT_EQ(texto.find("ds:"), std::string::npos);
      EXPECT_EQ(Arquivos(a.dir.path + "/cte", "-CTeDFe.xml").size(), 1u);
    } else if (caso.comProtocolo) {
      EXPECT_EQ(c.Protocolo, "135260000012345");
    }
  }
}

TEST(ConsultaCTe, DigestQueDifereSoNaCaixaNaoConfere) {
  Ambiente a;
  auto& doc = DocumentoAssinado(a.comp);
  std::string digest = doc.CTe().signature.DigestValue;
  // Swapping the case of the letters gives another Base64 value that a comparison ignoring case
  // would accept: "aB3=" becomes "Ab3=".
  for (char& ch : digest) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    else if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  a.respostas = {Envelope("cteConsultaCTResult",
                          RetConsSit(100, "Autorizado", ProtCTe("4.00", doc.NumID(), 100, "Autorizado", digest)))};
  std::string erro;
  // The digest message is looked for in the log, so the handler has to be set before Executar; for
  // the exception only the type is checked.
  a.comp.OnGerarLog = [&](const std::string& l, bool&) { erro += l; };
  TCTeConsulta c(a.comp, a.comp.Conhecimentos());
  c.SetCTeChave(doc.NumID());
  EXPECT_THROW(c.Executar(), dfe::EVAZaDFeException);
  EXPECT_NE(erro.find("DigestValue do documento " + doc.NumID() + " não confere."), std::string::npos) << erro;
  // The protocol that did not match must not have been merged into the document.
  EXPECT_EQ(doc.XMLOriginal().find("<cteProc"), std::string::npos);
}

}  // namespace
