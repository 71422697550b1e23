// The CT-e OS correction letters over a real database and the fake authority
// over TLS: the letters' numbering and refusals, three texts sent as one
// event (checked with xmllint and xmlsec1 on what the authority recorded),
// the print of the registered event read back by pdftotext, and the XML
// looked up in the component's folders.
#include <algorithm>

#include "acoes_fixture.h"
#include "cte/support/writer_fixture.h"
#include "issuing/cteos/carta/carta_cteos.h"
#include "support/temp_dir.h"

using namespace issuing_test;

namespace {

class CartaCTeOS : public Acoes {
protected:
  void TearDown() override {
    carta.reset();
    Acoes::TearDown();
  }

  // The folders as the parameter load sets them, the authorised CT-e OS saved
  // by the component where they say, and its row (COD 5).
  void Autorizada(int status = 100) {
    Iniciar();
    auto& comp = dm->CTe();
    auto& arq = comp.Configuracoes().Arquivos();
    arq.AdicionarLiteral = true;
    arq.EmissaoPathCTe = true;
    arq.SepararPorModelo = true;
    arq.SetSepararPorMes(true);
    arq.OrdenacaoPath.Clear();
    comp.Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTeOS);
    comp.Conhecimentos().Clear();
    auto& c = comp.Conhecimentos().Add();
    cte_test::PreencherCTeRodo(c.CTe());
    cte_test::OSPassageiros(c.CTe());
    c.Assinar();
    chave = c.NumID();
    cte_test::Processado(c.CTe());
    c.CTe().procCTe.chCTe = chave;
    c.CTe().procCTe.digVal = c.CTe().signature.DigestValue;
    c.GerarXML();
    ASSERT_TRUE(c.GravarXML());
    xml = c.NomeArq;
    // The component's own layout: model, month of issue, literal.
    ASSERT_EQ(xml, folder + "/docs/CTe/Transmitidas/CTeOS/202403/CTeOS/" + chave + "-cte.xml");
    comp.Conhecimentos().Clear();
    comp.Configuracoes().Geral().SetModeloDF(cte::TModeloCTe::moCTe);
    Exec("insert into CTE_OS (COD, COD_EMP, SERIE, NUMERO, DH_EMISS, CHAVE, PROTOCOLO, STATUS, MODELO) values "
         "(5, 1, 1, 123, '2024-03-10 10:00:00', '" + chave + "', '135240000000001', " + std::to_string(status) +
         ", 67)");
    Abrir();
  }
  void Abrir() {
    carta = std::make_unique<app::TCartaCorrecaoCTeOSLogic>(*dm, ai, [] { return 5; });
    carta->Acesso = [this](const std::string& f, const std::string& t) {
      direitos.push_back(f + ":" + t);
      return podeAlterar;
    };
    carta->ImprimirEvento = [this] {
      ++impressoesEvento;
      dm->CTe().ImprimirEventoPDF();
    };
    carta->FormShow();
  }
  // A letter typed and saved.
  void Texto(const std::string& valor) {
    carta->btnNovoClick();
    carta->QCartas().SetField("VALOR", valor);
    ASSERT_TRUE(carta->btnSalvarClick()) << Ultima();
  }
  std::string Linhas() {
    return Valor("select list(SEQ || ':' || coalesce(STATUS, 0), ',') from (select SEQ, STATUS from CTE_OS_CCE "
                 "where COD = 5 and COD_EMP = 1 order by SEQ)")
        .AsString();
  }
  static std::string XPath(const std::string& xml, const std::string& expr) {
    test_support::TempDir dir;
    std::string saida;
    dunel::test::RunCommand("xmllint --nonet --xpath " + dunel::test::ShellQuote(expr) + " " +
                                dunel::test::ShellQuote(dir.Write("ev.xml", xml)),
                            &saida);
    return pu::Trim(saida);
  }

  std::unique_ptr<app::TCartaCorrecaoCTeOSLogic> carta;
  std::string xml;
  std::vector<std::string> direitos;
  bool podeAlterar = true;
  int impressoesEvento = 0;
};

}  // namespace

TEST_F(CartaCTeOS, TresTextosUmEventoComSequencia3) {
  Autorizada();
  ai.registros.clear();
  carta->btnImprimirClick();
  EXPECT_EQ(Ultima(), "INFO|Sem carta de correção|Carta ainda não enviada|");
  Texto("PASSAGEIROS EMBARCAM NA RODOVIARIA");
  Texto("SAIDA AS 06:00");
  Texto("RETORNO NO DIA SEGUINTE");
  auto& q = carta->QCartas();
  ASSERT_EQ(q.RecordCount(), 3);
  ASSERT_EQ(q.RecNo(), 0);
  ASSERT_EQ(q.FieldByName("SEQ").AsInteger(), 3);
  EXPECT_EQ(q.FieldByName("DESC_STATUS").AsString(), "NAO ENVIADO");

  const size_t antes = fake->Requests().size();
  Responder(kEvento, Envelope("cteRecepcaoEventoResult", RetEvento(chave, 135, "110110", "135240000000555", 3)));
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(direitos, std::vector<std::string>{"CT2:A"});
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.front().titulo + "|" + ai.registros.front().texto,
            "Envido - Carta de Correção|Enviar a carta de correção?");
  const auto pedidos = fake->Requests();
  ASSERT_EQ(pedidos.size(), antes + 1) << Ultima();
  const std::string evento = Corpo(pedidos.back().Body, "eventoCTe");
  std::string saida;
  EXPECT_TRUE(ValidarXSD(evento, "eventoCTe_v4.00.xsd", saida)) << saida;
  EXPECT_TRUE(VerificarAssinatura(evento, "infEvento", saida)) << saida;
  const std::string ns = "//*[local-name()='";
  EXPECT_EQ(XPath(evento, "string(" + ns + "infEvento']/@Id)"), "ID110110" + chave + "003");
  EXPECT_EQ(XPath(evento, "string(" + ns + "nSeqEvento'])"), "3");
  EXPECT_EQ(XPath(evento, "string(" + ns + "chCTe'])"), chave);
  EXPECT_EQ(XPath(evento, "count(" + ns + "infCorrecao'])"), "3");
  EXPECT_EQ(XPath(evento, "count(" + ns + "infCorrecao'][" + "*[local-name()='grupoAlterado']='compl' and " +
                              "*[local-name()='campoAlterado']='xObs'])"),
            "3");
  std::string valores;
  for (int i = 1; i <= 3; ++i)
    valores += XPath(evento, "string((" + ns + "valorAlterado'])[" + std::to_string(i) + "])") + "|";
  EXPECT_EQ(valores, "PASSAGEIROS EMBARCAM NA RODOVIARIA|SAIDA AS 06:00|RETORNO NO DIA SEGUINTE|");
  // The letters are listed at the moment their event carries, the state's wall clock.
  std::string evento_dh = XPath(evento, "string(" + ns + "dhEvento'])").substr(0, 19);
  std::replace(evento_dh.begin(), evento_dh.end(), 'T', ' ');
  EXPECT_EQ(Valor("select substring(cast(DH_ENV as varchar(30)) from 1 for 19) from CTE_OS_CCE where COD = 5 and "
                  "SEQ = 3").AsString(),
            evento_dh);

  // Only the letter sent is marked; the list stands on it, frozen.
  EXPECT_EQ(Linhas(), "1:0,2:0,3:1");
  EXPECT_FALSE(Valor("select DH_ENV from CTE_OS_CCE where COD = 5 and SEQ = 3").IsNull());
  EXPECT_EQ(impressoesEvento, 1);
  EXPECT_EQ(q.FieldByName("SEQ").AsInteger(), 3);
  EXPECT_EQ(q.FieldByName("DESC_STATUS").AsString(), "ENVIADO");
  q.Edit();
  EXPECT_EQ(q.State(), platform::db::TDataSetState::dsBrowse);

  // The registered event, in the events folder of the month sent, printed.
  const std::string arquivo = carta->ArquivoEvento();
  EXPECT_EQ(pu::ExtractFileName(arquivo), "110110" + chave + "003-procEventoCTe.xml");
  ASSERT_TRUE(fs::exists(arquivo)) << arquivo;
  EXPECT_EQ(arquivo.rfind(folder + "/docs/Eventos/CTeOS/", 0), 0u) << arquivo;
  const std::string pdfs = dm->DACQR().GetPathPDF();
  for (const auto& e : fs::recursive_directory_iterator(pdfs)) fs::remove(e.path());
  ai.registros.clear();
  carta->btnImprimirClick();
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  EXPECT_EQ(impressoesEvento, 2);
  std::string texto;
  for (const auto& e : fs::recursive_directory_iterator(pdfs)) {
    if (e.path().extension() != ".pdf") continue;
    std::string t;
    ASSERT_EQ(dunel::test::RunCommand("pdftotext -layout " + dunel::test::ShellQuote(e.path().string()) + " -", &t), 0);
    texto += t;
  }
  for (const char* v : {"PASSAGEIROS EMBARCAM NA RODOVIARIA", "RETORNO NO DIA SEGUINTE", "xObs"})
    EXPECT_NE(texto.find(v), std::string::npos) << v << "\n" << texto;

  // The letter sent is not sent again.
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(Ultima(), "INFO|Carta de correção enviada|Carta já foi enviada|");

  // The event file gone: the print names the path it looked for.
  fs::rename(arquivo, arquivo + ".movido");
  ai.registros.clear();
  carta->btnImprimirClick();
  EXPECT_EQ(Ultima(), "ERRO|Arquivo não encontrado|XML do CCe não encontrado|" + arquivo);
  fs::rename(arquivo + ".movido", arquivo);

  // The CT-e OS's XML moved away: sending and printing both name its path.
  fs::rename(xml, xml + ".movido");
  ai.registros.clear();
  carta->btnImprimirClick();
  EXPECT_EQ(Ultima(), "INFO2|Emissao de CTe|Arquivo não Encontrado|" + app::DetalheArquivoNaoEncontrado(xml));
  Texto("QUARTA CORRECAO");
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(Ultima(), "INFO2|Emissao de CTe|Arquivo não Encontrado|" + app::DetalheArquivoNaoEncontrado(xml));
  EXPECT_EQ(fake->Requests().size(), antes + 1);
  EXPECT_EQ(Linhas(), "1:0,2:0,3:1,4:0");
}

TEST_F(CartaCTeOS, NumeracaoERecusas) {
  Autorizada();
  // The first letter is 1, the next 2, sent or not.
  carta->btnNovoClick();
  EXPECT_EQ(carta->QCartas().FieldByName("SEQ").AsInteger(), 1);
  EXPECT_EQ(carta->Foco, "valor");
  struct Caso {
    const char* valor;
    bool aceito;
  } casos[] = {{"", false}, {"   ", false}, {" CORRIGE O HORARIO ", true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    ai.registros.clear();
    carta->Foco.clear();
    carta->QCartas().SetField("VALOR", std::string(c.valor));
    EXPECT_EQ(carta->btnSalvarClick(), c.aceito);
    EXPECT_EQ(Ultima(), c.aceito ? "(nada)" : "INFO|Carta de Correção|Digite algo para correção!|");
    EXPECT_EQ(carta->Foco, c.aceito ? "" : "valor");
  }
  carta->btnNovoClick();
  EXPECT_EQ(carta->QCartas().FieldByName("SEQ").AsInteger(), 2);
  carta->btnCancelarClick();
  EXPECT_EQ(Linhas(), "1:0");

  // Refusals before anything goes out: no right, a document not authorised
  // (rejected, cancelled), and the question answered no.
  const size_t antes = fake->Requests().size();
  struct Recusa {
    const char* nome;
    bool direito;
    int status;
    bool sim;
    std::string mensagem;
  } recusas[] = {
      {"sem direito", false, 100, true, "INFO|Murvalta - Permissões|Você não tem permissão para esta função|"},
      {"rejeitada", true, 225, true, "INFO|Aviso !|Não possível corrigir nota que não esteja autorizada na SEFAZ.|"},
      {"cancelada", true, 101, true, "INFO|Aviso !|Não possível corrigir nota que não esteja autorizada na SEFAZ.|"},
      {"não confirmada", true, 100, false, "PERGUNTA|Envido - Carta de Correção|Enviar a carta de correção?|"},
  };
  for (const auto& r : recusas) {
    SCOPED_TRACE(r.nome);
    podeAlterar = r.direito;
    Exec("update CTE_OS set STATUS = " + std::to_string(r.status) + " where COD = 5");
    ai.registros.clear();
    ai.respostas = {r.sim};
    carta->btnEnviarClick();
    EXPECT_EQ(Ultima(), r.mensagem);
  }
  EXPECT_EQ(fake->Requests().size(), antes);
  EXPECT_EQ(Linhas(), "1:0");

  // A refusal of the authority reaches the caller and leaves the letter unsent.
  podeAlterar = true;
  Exec("update CTE_OS set STATUS = 100 where COD = 5");
  Responder(kEvento, Envelope("cteRecepcaoEventoResult", RetEvento(chave, 490, "110110", "", 1)));
  ai.respostas.clear();
  EXPECT_THROW(carta->btnEnviarClick(), std::exception);
  EXPECT_EQ(fake->Requests().size(), antes + 1);
  EXPECT_EQ(Linhas(), "1:0");
  EXPECT_EQ(impressoesEvento, 0);
}
