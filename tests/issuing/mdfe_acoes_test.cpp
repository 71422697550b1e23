// Consult, cancel, close and the closing of a foreign MDF-e, against the fake
// authority, on a row sent and authorised first.
#include <gtest/gtest.h>

#include "mdfe_fixture.h"
#include "platform/util/files/files.h"

namespace {

namespace pu = platform::util;
using issuing_test::MDFeBanco;

// Runs the MDF-e actions against the fake authority and checks what they show, send, store and
// write to disk. Each test begins with Preparar, which has manifest 1 authorised and keeps its
// access key and file path. A test then sets the authority's answers, calls an action on acoes and
// compares the messages, the row in MDFE_NEW, the requests and the saved file. Messages pile up in
// ui.shown, so it is cleared before an exact comparison.
class AcoesMDFe : public MDFeBanco {
protected:
  std::string chave;
  std::string arquivo;
  void Preparar() {
    Iniciar();
    chave = Autorizar();
    // The path depends on the departure date as well as the key, so it can be worked out only
    // after Autorizar has returned the key.
    arquivo = app::ArquivoMDFe(dm->MDFe(), Valor("select DH_SAIDA from MDFE_NEW where CODIGO = 1").AsTDateTime(),
                               chave);
    // Drops the messages of the sending, so that each test sees just its own.
    ui.shown.clear();
  }
  // Reads the protocol number back from the file, not from the row; empty when nothing loads or
  // the document has none. It clears the component's shared list, so a reference taken from that
  // list earlier must not be used afterwards.
  std::string ProtDoArquivo() {
    auto& m = dm->MDFe().Manifestos();
    m.Clear();
    m.LoadFromFile(arquivo);
    return m.Count() ? m.Items(0).MDFe().procMDFe.nProt : std::string();
  }
};

TEST_F(AcoesMDFe, ConsultaGuardaSoCanceladaEEncerrada) {
  Preparar();
  // The cases share one row without a reset, so the order matters: 100 leaves the authorised
  // status 1 as it is, 132 moves it to 3, and 101 moves it from 3 to 4.
  struct Caso { int cStat; const char* status; } casos[] = {{100, "1"}, {132, "3"}, {101, "4"}};
  const std::string antes = pu::ReadFileBytes(arquivo).value();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cStat);
    RespostaConsulta(c.cStat, "Motivo " + std::to_string(c.cStat));
    ui.shown.clear();
    acoes->Consultar(1, false);
    EXPECT_EQ(MDFe("STATUS_GERAL"), c.status);
    EXPECT_EQ(Mostradas(), "Emissor de MDFe|" + std::to_string(c.cStat) + ": Motivo " + std::to_string(c.cStat) +
                               "|\n");
  }
  EXPECT_EQ(pu::ReadFileBytes(arquivo).value(), antes);  // without repair the file stays as it was
  std::string saida;
  EXPECT_TRUE(mdfe_test::ValidarXSD(Pedido("MDFeConsulta"), "consSitMDFe_v3.00.xsd", saida)) << saida;

  // Not sent: refused before any request.
  Exec("update MDFE_NEW set STATUS_GERAL = 0 where CODIGO = 1");
  // The same count after the call proves that the refusal came before the authority was contacted.
  const size_t n = fake->Requests().size();
  ui.shown.clear();
  acoes->Consultar(1, false);
  EXPECT_EQ(Mostradas(), "Emissor de MDFe|MDFe Não Transmitido|\n");
  EXPECT_EQ(fake->Requests().size(), n);

  // The file gone: its path is shown.
  Exec("update MDFE_NEW set STATUS_GERAL = 1 where CODIGO = 1");
  // Renamed rather than deleted, so that it can be put back. The status is 1 again, which lets the
  // action get as far as looking for the file.
  std::filesystem::rename(arquivo, arquivo + ".bak");
  ui.shown.clear();
  acoes->Consultar(1, false);
  EXPECT_EQ(Mostradas(), "Emissao de MDFe|Arquivo não Encontrado|" + app::DetalheArquivoNaoEncontrado(arquivo) + "\n");
  ui.shown.clear();
  acoes->Imprimir(1);
  EXPECT_EQ(Mostradas(), "Emissao de MDFe|Arquivo não Encontrado|" + app::DetalheArquivoNaoEncontrado(arquivo) + "\n");
  std::filesystem::rename(arquivo + ".bak", arquivo);
}

TEST_F(AcoesMDFe, ConsultaComReparoReescreveOArquivoComOProtocolo) {
  Preparar();
  // A document saved before the answer came: the protocol is not in it.
  auto& lista = dm->MDFe().Manifestos();
  lista.Clear();
  lista.LoadFromFile(arquivo);
  auto& m = lista.Items(0);
  // Copied now because ProtDoArquivo below clears the list that m refers to.
  const std::string dig = m.MDFe().signature.DigestValue;
  const std::string nu = pu::ReadFileBytes(arquivo).value();
  const auto i = nu.find("<protMDFe"), f = nu.find("</protMDFe>");
  // With npos the first substr would return the whole text, and the test would go on with a file
  // that was not cut.
  ASSERT_NE(i, std::string::npos);
  // 11 is the length of the closing tag, so the cut takes the whole element.
  std::string semProt = nu.substr(0, i) + nu.substr(f + 11);
  pu::WriteFileAtomic(arquivo, semProt);
  EXPECT_EQ(ProtDoArquivo(), "");
  // The answer carries a protocol with this document's own key and digest, which the repair can
  // put into the file.
  RespostaConsulta(100, "Autorizado o uso do MDF-e", Prot(chave, dig, 100, "Autorizado o uso do MDF-e"));
  acoes->Consultar(1, true);
  EXPECT_NE(Mostradas().find("Emissao de MDFe|Iremos tentar corrigir o XML!|"), std::string::npos);
  EXPECT_EQ(ProtDoArquivo(), "935260000012345");
  std::string saida;
  EXPECT_TRUE(mdfe_test::ValidarXSD(pu::ReadFileBytes(arquivo).value(), "procMDFe_v3.00.xsd", saida)) << saida;
}

TEST_F(AcoesMDFe, CancelarPedeConfirmacaoEnviaEConsulta) {
  Preparar();
  RespostaEvento(chave, "110111", 135);
  RespostaConsulta(101, "Cancelamento de MDF-e homologado");
  // One "no" for the first call. The second finds the queue empty, which the scripted interface
  // answers with yes.
  ui.sim = {false};
  acoes->Cancelar(1);
  EXPECT_EQ(Pedidos("MDFeRecepcaoEvento"), 0u);
  EXPECT_EQ(MDFe("STATUS_GERAL"), "1");
  acoes->Cancelar(1);
  EXPECT_EQ(MDFe("STATUS_GERAL"), "4");
  const std::string pedido = Pedido("MDFeRecepcaoEvento");
  EXPECT_NE(pedido.find("<nProt>935260000012345</nProt><xJust>MDFE EMITIDA COM ERROS</xJust>"), std::string::npos)
      << pedido;
  // Refusals in their order.
  struct Caso { const char* sql; const char* texto; } casos[] = {
      {"STATUS_GERAL = 3", "MDFe foi Encerrada"},
      {"STATUS_GERAL = 4", "MDFe foi Cancelada"},
      {"STATUS_GERAL = 1, RET_PROTOCOLO = null", "MDFe Sem Protocolo"},
      {"STATUS_GERAL = 1, RET_CHAVE = null", "MDFe Sem Chave de Acesso"},
      {"STATUS_GERAL = 0", "MDFe não transmitido"}};
  // The changes add up: the protocol cleared in the third case is still null in the fourth. That
  // case therefore shows that the key is checked before the protocol, and the last one that the
  // status is checked before both.
  for (const auto& c : casos) {
    Exec(std::string("update MDFE_NEW set ") + c.sql + " where CODIGO = 1");
    ui.shown.clear();
    acoes->Cancelar(1);
    EXPECT_EQ(Mostradas(), std::string("Emissao de MDFe|") + c.texto + "|\n");
  }
}

// Cancelling needs the right to delete on the MDF-e screen, closing (also
// another program's manifest) the right to change; without it nothing is
// asked or sent.
TEST_F(AcoesMDFe, CancelarEEncerrarPedemOsDireitosDaTela) {
  Preparar();
  // Three answers wait here and three must remain at the end, which shows that no confirmation was
  // asked.
  ui.sim = {true, true, true};
  direitosMDFe = "IA";
  acoes->Cancelar(1);
  EXPECT_EQ(Mostradas(), "Murvalta - Permissões|Você não tem permissão para esta função|\n");
  direitosMDFe = "IE";
  // -1 stands for closing the row's own manifest; 0 and 1 are the two ways into EncerrarOutro.
  for (int tag : {-1, 0, 1}) {
    ui.shown.clear();
    if (tag < 0)
      acoes->Encerrar(1);
    else
      acoes->EncerrarOutro(tag);
    EXPECT_EQ(Mostradas(), "Murvalta - Permissões|Você não tem permissão para esta função|\n") << tag;
  }
  EXPECT_EQ(Pedidos("MDFeRecepcaoEvento"), 0u);
  EXPECT_EQ(Pedidos("MDFeConsulta"), 0u);
  EXPECT_EQ(ui.sim.size(), 3u);  // nothing was asked
  EXPECT_EQ(MDFe("STATUS_GERAL"), "1");
}

TEST_F(AcoesMDFe, EncerrarComProtocoloDaLinhaQuandoOArquivoNaoTem) {
  Preparar();
  // The file without its protocol: the closing takes RET_PROTOCOLO.
  const std::string nu = pu::ReadFileBytes(arquivo).value();
  const auto i = nu.find("<protMDFe"), f = nu.find("</protMDFe>");
  pu::WriteFileAtomic(arquivo, nu.substr(0, i) + nu.substr(f + 11));
  // 134 (registered with a warning) is a registered event.
  RespostaEvento(chave, "110112", 134);
  RespostaConsulta(132, "Encerramento de MDF-e homologado");
  acoes->Encerrar(1);
  EXPECT_EQ(MDFe("STATUS_GERAL"), "3") << Mostradas();
  const std::string pedido = Pedido("MDFeRecepcaoEvento");
  // The file no longer has this number, so it can only come from the row.
  EXPECT_NE(pedido.find("<nProt>935260000012345</nProt>"), std::string::npos) << pedido;
  // The state code is the first two digits of the municipality's code.
  EXPECT_NE(pedido.find("<cUF>33</cUF><cMun>3304557</cMun>"), std::string::npos) << pedido;
  ui.shown.clear();
  acoes->Encerrar(1);
  EXPECT_EQ(Mostradas(), "Emissao de MDFe|MDFe foi Encerrada|\n");
  ui.shown.clear();
  acoes->Email(1);
  EXPECT_EQ(Mostradas(), "Emissao de MDFe|MDFe foi Encerrada|\n");
}

TEST_F(AcoesMDFe, EncerrarDeOutroSoftware) {
  Preparar();
  // Typed data: the municipality's code and its state.
  acoes->EditarDadosMDFe = [&] {
    // Stands in for the typing window: key, protocol, municipality and state, in that order.
    return std::optional<app::TDadosEncerramento>({chave, "935260000012345", 3550308, "SP"});
  };
  RespostaConsulta(100, "Autorizado o uso do MDF-e");
  RespostaEvento(chave, "110112", 135);
  // Tag 1 takes the typed data, tag 0 a chosen file.
  acoes->EncerrarOutro(1);
  std::string pedido = Pedido("MDFeRecepcaoEvento");
  EXPECT_NE(pedido.find("<cUF>35</cUF><cMun>3550308</cMun>"), std::string::npos) << pedido;
  EXPECT_EQ(MDFe("STATUS_GERAL"), "1");  // the list's row is not touched
  EXPECT_NE(Mostradas().find("Emissor de MDFe|100: Autorizado o uso do MDF-e|"), std::string::npos) << Mostradas();

  // Already closed at the authority: no second closing.
  RespostaConsulta(132, "Encerramento de MDF-e homologado");
  const size_t eventos = Pedidos("MDFeRecepcaoEvento");
  ui.shown.clear();
  acoes->EncerrarOutro(1);
  // The authority is consulted first, and its 132 stops the action before any event goes out.
  EXPECT_EQ(Mostradas(), "Encerramento MDFe de Outro Software|MDFe se encontra Encerrada!|\n");
  EXPECT_EQ(Pedidos("MDFeRecepcaoEvento"), eventos);

  // A file without a protocol is refused, never sent with an invented one.
  const std::string nu = pu::ReadFileBytes(arquivo).value();
  const auto i = nu.find("<protMDFe"), f = nu.find("</protMDFe>");
  // Written under another name, so that arquivo keeps its protocol for the last step.
  const std::string outro = folder + "/outro.xml";
  pu::WriteFileAtomic(outro, nu.substr(0, i) + nu.substr(f + 11));
  acoes->EscolheArquivo = [&] { return std::optional<std::string>(outro); };
  RespostaConsulta(100, "Autorizado o uso do MDF-e");
  ui.shown.clear();
  acoes->EncerrarOutro(0);
  EXPECT_EQ(Mostradas(), "Encerramento MDFe de Outro Software|MDFe Sem Protocolo|\n");
  EXPECT_EQ(Pedidos("MDFeRecepcaoEvento"), eventos);
  // With its protocol: sent, with the first unloading municipality.
  acoes->EscolheArquivo = [&] { return std::optional<std::string>(arquivo); };
  acoes->EncerrarOutro(0);
  EXPECT_EQ(Pedidos("MDFeRecepcaoEvento"), eventos + 1);
  // Rio de Janeiro from the file, not the São Paulo typed earlier.
  EXPECT_NE(Pedido("MDFeRecepcaoEvento").find("<cUF>33</cUF><cMun>3304557</cMun>"), std::string::npos);
}

TEST_F(AcoesMDFe, StatusDoServicoEImpressao) {
  Preparar();
  acoes->StatusServico();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].rfind("Emissor de CT-e Halvorin Informática|Operação Concluida :\r", 0), 0u) << ui.shown[0];
  EXPECT_NE(ui.shown[0].find("\r\ncStat: 107\r\n"), std::string::npos) << ui.shown[0];
  // Both start as true, so cancelada turning false is what proves that the callback ran.
  bool cancelada = true, encerrado = true;
  acoes->ImprimirDAMDFE = [&](bool c, bool e) { cancelada = c; encerrado = e; };
  Exec("update MDFE_NEW set STATUS_GERAL = 3 where CODIGO = 1");
  ui.shown.clear();
  acoes->Imprimir(1);
  EXPECT_TRUE(ui.shown.empty()) << Mostradas();
  EXPECT_FALSE(cancelada);
  EXPECT_TRUE(encerrado);
  std::vector<std::string> anexos;
  // Catches the attachment list in place of a mail being sent.
  acoes->EnviarEmail = [&](const std::vector<std::string>& a) { anexos = a; };
  // Back to authorised, since a closed manifest is refused for e-mail too.
  Exec("update MDFE_NEW set STATUS_GERAL = 1 where CODIGO = 1");
  acoes->Email(1);
  ASSERT_EQ(anexos.size(), 2u) << Mostradas();
  EXPECT_EQ(anexos[0], arquivo);
  EXPECT_EQ(pu::ExtractFileName(anexos[1]), chave + "-mdfe.pdf");
}

}  // namespace
