// The correction letters: the seed of the groups and fields on an empty
// database, the row states, three letters sent as one event that the fake
// authority records with three items and sequence 3, its print read back by
// pdftotext, and the lookups filtered by group.
#include "acoes_fixture.h"
#include "issuing/cte/carta/carta_correcao.h"

using namespace issuing_test;

namespace {

// Drives the correction letter logic over a real database and a fake authority, from filling the
// group and field tables to sending and printing a letter. Tests empty those tables, build the
// logic with Abrir and call FormShow, which fills them; only then can a group or field code be
// accepted. Sending also needs the CT-e to have a key and its XML file on disk. Results are
// checked in the recorded dialogs, the tables, the request that reached the authority and the
// printed PDF.
class Carta : public Acoes {
protected:
  // Builds the logic with all rights granted and the event print counted. A second call replaces
  // the object, so hooks a test had set, such as Aguarde, must be set again.
  void Abrir() {
    carta = std::make_unique<app::TCartaCorrecaoLogic>(*dm, ai, *funcoes, [this] { return cod; });
    carta->Acesso = [](const std::string&, const std::string&) { return true; };
    carta->ImprimirEvento = [this] {
      ++impressoesEvento;
      dm->CTe().ImprimirEventoPDF();
    };
  }
  // The logic holds a callback into this fixture and was built on its data module, so it goes
  // before the base tears down.
  void TearDown() override {
    carta.reset();
    Acoes::TearDown();
  }
  // Fields go first because they refer to their group through IDGRUPO.
  void Vazias() {
    Exec("delete from CORRECAO_CAMPO");
    Exec("delete from CORRECAO_GRUPO");
  }
  // A letter row typed on the default screen.
  void Linha(const std::string& grupo, const std::string& campo, const std::string& valor) {
    // The order matters: a field is refused until the row has a group. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    carta->btnNovoClick();
    ASSERT_TRUE(carta->SaiGrupo(grupo)) << Ultima();
    ASSERT_TRUE(carta->SaiCampo(campo)) << Ultima();
    carta->QCarta().SetField("VALOR", valor);
    ASSERT_TRUE(carta->btnGravarClick()) << Ultima();
  }
  // The mark that the tables were filled: empty before the first showing and "S" after it.
  std::string Ini() { return dm->LeIni("zerivuzozav.ini", "ConfiguracaoLocal", "CARTACORRECAONOVO"); }
  int Conta(const std::string& tabela) { return Valor("select count(*) from " + tabela).AsInteger(); }

  // The CT-e whose letters are shown. The logic asks for it through a callback, and the SQL checks
  // use the same COD = 1.
  int32_t cod = 1;
  std::unique_ptr<app::TCartaCorrecaoLogic> carta;
  // Counts the calls of the print hook: sending makes one and the print button another.
  int impressoesEvento = 0;
};

}  // namespace

TEST_F(Carta, SemeiaAsTabelasVaziasUmaVez) {
  Vazias();
  Abrir();
  std::vector<bool> aguarde;
  carta->Aguarde = [&](bool m) { aguarde.push_back(m); };
  EXPECT_TRUE(Ini().empty());
  ASSERT_TRUE(carta->FormShow()) << Ultima();
  EXPECT_EQ(Ini(), "S");
  // The wait notice goes up once and comes down once around the fill. An empty list, as in the
  // second showing, means no fill took place.
  EXPECT_EQ(aguarde, (std::vector<bool>{true, false}));
  const int grupos = Conta("CORRECAO_GRUPO"), campos = Conta("CORRECAO_CAMPO");
  // Lower bounds, so that a longer list of groups or fields does not break the test.
  EXPECT_GT(grupos, 10);
  EXPECT_GT(campos, 40);
  EXPECT_EQ(Valor("select count(*) from CORRECAO_GRUPO where MODULO <> 'CTE'").AsInteger(), 0);
  EXPECT_EQ(Valor("select count(*) from CORRECAO_CAMPO where ATIVO <> 'S'").AsInteger(), 0);
  // The join proves the field hangs on the right group, since a field name alone may occur in
  // several.
  EXPECT_EQ(Valor("select count(*) from CORRECAO_CAMPO C join CORRECAO_GRUPO G on G.IDGRUPO = C.IDGRUPO "
                  "where G.GRUPO = 'compl' and C.CAMPO = 'xObs'")
                .AsInteger(),
            1);
  // Shown again: nothing more is inserted.
  Abrir();
  aguarde.clear();
  carta->Aguarde = [&](bool m) { aguarde.push_back(m); };
  ASSERT_TRUE(carta->FormShow());
  EXPECT_TRUE(aguarde.empty());
  EXPECT_EQ(Conta("CORRECAO_CAMPO"), campos);
  // Groups without fields are not an empty database either.
  Exec("delete from CORRECAO_CAMPO");
  ASSERT_TRUE(carta->FormShow());
  // Groups alone are enough to stop the fill, so the fields stay at zero.
  EXPECT_EQ(Conta("CORRECAO_CAMPO"), 0);

  // A seed that fails is rolled back and said, and the next showing tries again.
  Vazias();
  // The trigger fails only when xObs arrives, so rows inserted before it are at stake as well.
  Exec("create exception E_SEMEIO 'recusado'");
  dm->TRPrinc().Run([&] {
    platform::db::TQuery(dm->TRPrinc(),
                         "create trigger T_SEMEIO for CORRECAO_CAMPO before insert as begin "
                         "if (new.CAMPO = 'xObs') then exception E_SEMEIO; end")
        .ExecSQL();
  });
  ai.registros.clear();
  EXPECT_FALSE(carta->FormShow());
  // A sum of zero means neither table kept a row: groups and fields are filled in one transaction.
  EXPECT_EQ(Conta("CORRECAO_GRUPO") + Conta("CORRECAO_CAMPO"), 0);
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().tipo + "|" + ai.registros.back().texto,
            "ERRO|Não foi possível inserir os campos da carta de correção.");
}

TEST_F(Carta, BotoesPorAcao) {
  using B = app::TBotoesCarta;
  // The first six flags for 'N' and 'A' are the exact opposite of those for 'G' and 'C'. Only the
  // last flag parts the members of each pair: it is true for 'N' and 'C'.
  EXPECT_EQ(app::BotoesCarta('N'), (B{true, false, true, true, false, false, true}));
  EXPECT_EQ(app::BotoesCarta('A'), (B{true, false, true, true, false, false, false}));
  EXPECT_EQ(app::BotoesCarta('G'), (B{false, true, false, false, true, true, false}));
  EXPECT_EQ(app::BotoesCarta('C'), (B{false, true, false, false, true, true, true}));
}

TEST_F(Carta, CodigosDigitadosELookupsPorGrupo) {
  Vazias();
  Abrir();
  ASSERT_TRUE(carta->FormShow());
  carta->btnNovoClick();
  // The cases share one new row and depend on their order. "0" leaves the group empty, so the
  // field after it is refused; "COMPL" then sets the group that "natOp" does not belong to and
  // "XOBS" does. The last column is what the row holds afterwards: the code as the table spells
  // it, or nothing after a refusal.
  struct Caso {
    const char* nome;
    bool grupo;
    std::string texto, mensagem, valor;
    bool ok;
  } casos[] = {
      {"grupo zero", true, "0", "", "", true},
      {"campo sem grupo", false, "xObs", "campo|Selecione um Grupo!", "", false},
      {"grupo inexistente", true, "NADA", "grupo|Grupo não cadastrado!", "", false},
      {"grupo", true, "COMPL", "", "compl", true},
      {"campo de outro grupo", false, "natOp", "campo|Campo não encontrado!", "", false},
      {"campo", false, "XOBS", "", "xObs", true},
  };
  // A refusal is told to the form, which marks the box; nothing opens.
  std::string recusa;
  // Leaving a box reports through this hook, and the loop checks that no dialog was recorded.
  // Saving without a group, further down, does use a dialog.
  carta->Recusa = [&](const std::string& caixa, const std::string& motivo) { recusa = caixa + "|" + motivo; };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ai.registros.clear();
    recusa.clear();
    EXPECT_EQ(caso.grupo ? carta->SaiGrupo(caso.texto) : carta->SaiCampo(caso.texto), caso.ok);
    EXPECT_EQ(recusa, caso.mensagem);
    EXPECT_TRUE(ai.registros.empty());
    EXPECT_EQ(carta->QCarta().FieldByName(caso.grupo ? "GRUPO" : "CAMPO").AsString(), caso.valor);
  }
  EXPECT_EQ(carta->DescricaoGrupo(), "Dados complementares do CT-e");
  EXPECT_EQ(carta->DescricaoCampo(), "Observações gerais");
  // An inactive field is not offered.
  Exec("update CORRECAO_CAMPO set ATIVO = 'N' where CAMPO = 'xObs'");
  EXPECT_FALSE(carta->SaiCampo("xObs"));
  carta->btnCancelarClick();
  // Cancelling drops the new row altogether, so the list is empty again.
  EXPECT_TRUE(carta->QCarta().IsEmpty());
  ai.registros.clear();
  carta->btnNovoClick();
  EXPECT_FALSE(carta->btnGravarClick());
  EXPECT_EQ(Ultima(), "INFO|Carta de Correção|Selecione um Grupo!|");
  // Besides the message, the logic names the box that should take the focus.
  EXPECT_EQ(carta->Foco, "grupo");
  carta->btnCancelarClick();

  // The field lookup with the letter's group box holding "IDE" lists only that group.
  app::TConsCorrecaoLogic campos(*dm, true, "IDE");
  campos.Pesquisar(app::TConsCorrecaoLogic::TCriterio::Descricao, "");
  auto& q = campos.Q();
  // Brings in all rows before they are counted and walked by index.
  q.FetchAll();
  ASSERT_GT(q.RecordCount(), 3);
  for (int i = 0; i < q.RecordCount(); ++i) EXPECT_EQ(q.ValueAt(i, q.FieldIndex("GRUPO")).AsString(), "ide");
  campos.Pesquisar(app::TConsCorrecaoLogic::TCriterio::Codigo, "UF");
  q.FetchAll();
  EXPECT_EQ(q.RecordCount(), 2);  // UFIni, UFFim
  // "0" in the group box lifts the filter, so the same field name is found once in each of four
  // groups.
  app::TConsCorrecaoLogic todos(*dm, true, "0");
  todos.Pesquisar(app::TConsCorrecaoLogic::TCriterio::Codigo, "xLgr");
  todos.Q().FetchAll();
  EXPECT_EQ(todos.Q().RecordCount(), 4);  // the four addresses
  app::TConsCorrecaoLogic grupos(*dm, false);
  grupos.Pesquisar(app::TConsCorrecaoLogic::TCriterio::Descricao, "endereço");
  grupos.Q().FetchAll();
  EXPECT_EQ(grupos.Q().RecordCount(), 4);
  // The trailing space is part of the caption.
  EXPECT_EQ(grupos.Legenda(app::TConsCorrecaoLogic::TCriterio::Codigo), "Grupo ");
  EXPECT_EQ(campos.Legenda(app::TConsCorrecaoLogic::TCriterio::Descricao), "Descricao ");

  // The activation screen toggles a field from any cell of its row.
  app::TCamposCartaLogic ativar(*dm);
  ativar.Pesquisar(app::TCamposCartaLogic::TCriterio::Campo, "XOBS");
  ASSERT_EQ(ativar.Q().RecordCount(), 1);
  // The field was set to 'N' above, so the first toggle gives 'S' and the second brings 'N' back.
  ativar.Alterna(0);
  EXPECT_EQ(Valor("select ATIVO from CORRECAO_CAMPO where CAMPO = 'xObs'").AsString(), "S");
  ativar.Alterna(0);
  EXPECT_EQ(Valor("select ATIVO from CORRECAO_CAMPO where CAMPO = 'xObs'").AsString(), "N");
}

// Follows one letter through its whole life: typed, sent, recorded, printed, and then refused once
// the CT-e's XML is gone.
TEST_F(Carta, TresCartasUmEventoComSequencia3) {
  Vazias();
  // The CT-e is authorised before the letter screen opens, because the event refers to its key and
  // its file.
  Iniciar();
  Autorizar();
  Abrir();
  ASSERT_TRUE(carta->FormShow());
  // Not yet sent: nothing to print.
  ai.registros.clear();
  carta->btnImprimirClick();
  EXPECT_EQ(Ultima(), "INFO|Sem carta de correção|Carta ainda não enviada|");
  Linha("compl", "xObs", "ENTREGA NO PERIODO DA TARDE");
  Linha("ide", "xMunFim", "RIO DE JANEIRO");
  Linha("infCarga", "proPred", "MOVEIS");
  ASSERT_EQ(carta->QCarta().RecordCount(), 3);
  // RecNo counts from zero. The current row matters, since it is the one that sending marks.
  ASSERT_EQ(carta->QCarta().RecNo(), 0);  // newest first: SEQ 3
  ASSERT_EQ(carta->QCarta().FieldByName("SEQ").AsInteger(), 3);
  EXPECT_EQ(carta->QCarta().FieldByName("DESC_STATUS").AsString(), "NAO ENVIADO");

  // Authorising already left requests behind, so the test compares against this count to prove
  // that sending adds exactly one.
  const size_t antes = fake->Requests().size();
  // The answer must be in place before the click. Its protocol number is the one expected in
  // PROTOCOLO below.
  Responder(kEvento, Envelope("cteRecepcaoEventoResult", RetEvento(chave, 135, "110110", "135260000000555", 3)));
  ai.registros.clear();
  carta->btnEnviarClick();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.front().titulo + "|" + ai.registros.front().texto,
            "Envido - Carta de Correção|Enviar a carta de correção?");
  // What the authority recorded: one event, sequence 3, the three items in order.
  const auto pedidos = fake->Requests();
  ASSERT_EQ(pedidos.size(), antes + 1);
  const std::string evento = Corpo(pedidos.back().Body, "eventoCTe");
  std::string saida;
  // The schema and the signature are checked on the XML that actually went out, not on a copy kept
  // by the program.
  EXPECT_TRUE(ValidarXSD(evento, "eventoCTe_v4.00.xsd", saida)) << saida;
  EXPECT_TRUE(VerificarAssinatura(evento, "infEvento", saida)) << saida;
  EXPECT_NE(evento.find("<nSeqEvento>3</nSeqEvento>"), std::string::npos) << evento;
  // The identifier is "ID", the event type, the key and the sequence padded to three digits, so 3
  // becomes 003.
  EXPECT_NE(evento.find("Id=\"ID110110" + chave + "003\""), std::string::npos) << evento;
  // Each search starts where the previous value was found, so items in another order would fail.
  size_t p = 0;
  for (const char* valor : {"ENTREGA NO PERIODO DA TARDE", "RIO DE JANEIRO", "MOVEIS"}) {
    const size_t q = evento.find(std::string("<valorAlterado>") + valor + "</valorAlterado>", p);
    ASSERT_NE(q, std::string::npos) << valor << "\n" << evento;
    p = q;
  }
  // The loop above proves the three values are there; this count proves there is no fourth item.
  size_t itens = 0;
  for (size_t i = evento.find("<infCorrecao>"); i != std::string::npos; i = evento.find("<infCorrecao>", i + 1)) ++itens;
  EXPECT_EQ(itens, 3u);

  // Only the row sent is marked, with the event's protocol and the key.
  EXPECT_EQ(Valor("select list(SEQ || ':' || coalesce(STATUS, 0), ',') from (select SEQ, STATUS from CTE_CCE "
                  "where COD = 1 order by SEQ)")
                .AsString(),
            "1:0,2:0,3:1");
  EXPECT_EQ(Valor("select PROTOCOLO from CTE_CCE where COD = 1 and SEQ = 3").AsString(), "135260000000555");
  EXPECT_EQ(Valor("select CHAVE from CTE_CCE where COD = 1 and SEQ = 3").AsString(), chave);
  EXPECT_FALSE(Valor("select DH_ENV from CTE_CCE where COD = 1 and SEQ = 3").IsNull());
  // Sending has already printed the event once, without the print button.
  EXPECT_EQ(impressoesEvento, 1);
  // The status was written in the database, so the list is read again before its text is compared.
  carta->QCarta().Refresh();
  EXPECT_EQ(carta->QCarta().FieldByName("DESC_STATUS").AsString(), "ENVIADO");

  // A sent row is frozen and not sent again.
  carta->QCarta().Edit();
  // Edit on a sent row is ignored without an exception; the data set simply stays in browse.
  EXPECT_EQ(carta->QCarta().State(), platform::db::TDataSetState::dsBrowse);
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(Ultima(), "INFO|Carta de correção enviada|Carta já foi enviada|");

  // The print finds the event file by its identifier and shows the corrections.
  const std::string arquivo = carta->ArquivoEvento();
  // The file carries the same identifier as the event, without the leading "ID".
  EXPECT_EQ(pu::ExtractFileName(arquivo), "110110" + chave + "003-procEventoCTe.xml");
  ASSERT_TRUE(fs::exists(arquivo)) << arquivo;
  // Clears the folder first, so that the text read below can only come from the print that
  // follows.
  const std::string pdfs = dm->DACQR().GetPathPDF();
  for (const auto& e : fs::recursive_directory_iterator(pdfs)) fs::remove(e.path());
  ai.registros.clear();
  carta->btnImprimirClick();
  EXPECT_TRUE(ai.registros.empty()) << Ultima();
  EXPECT_EQ(impressoesEvento, 2);
  // The name of the PDF is not assumed: the text of every PDF found is joined and searched.
  std::string texto;
  for (const auto& e : fs::recursive_directory_iterator(pdfs)) {
    if (e.path().extension() != ".pdf") continue;
    std::string t;
    // The final "-" makes pdftotext write to standard output, where RunCommand collects it.
    ASSERT_EQ(dunel::test::RunCommand("pdftotext -layout " + dunel::test::ShellQuote(e.path().string()) + " -", &t), 0);
    texto += t;
  }
  EXPECT_NE(texto.find("ENTREGA NO PERIODO DA TARDE"), std::string::npos) << texto;
  EXPECT_NE(texto.find("MOVEIS"), std::string::npos) << texto;
  // The name of the corrected field is printed too, not just its new value.
  EXPECT_NE(texto.find("xMunFim"), std::string::npos) << texto;

  // The CT-e's XML moved away: sending and printing both name the path.
  const std::string xml = Arquivo();
  // A rename keeps the content but makes the expected path fail.
  fs::rename(xml, xml + ".movido");
  ai.registros.clear();
  carta->btnImprimirClick();
  EXPECT_EQ(Ultima(), "INFO2|Emissao de CTe|Arquivo não Encontrado|" + app::DetalheArquivoNaoEncontrado(xml));
  // A fresh letter is needed: with the sent one current, the click would end at "Carta já foi
  // enviada" and never report the file.
  Linha("compl", "xCaracAd", "REFRIGERADO");
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(Ultima(), "INFO2|Emissao de CTe|Arquivo não Encontrado|" + app::DetalheArquivoNaoEncontrado(xml));
}

// Clears one obstacle at a time, so each click gets one step further: the right, the key, the
// letter rows and finally the item number.
TEST_F(Carta, EnviarRecusaSemChaveOuSemCampo) {
  Vazias();
  Abrir();
  ASSERT_TRUE(carta->FormShow());
  // Sending a letter changes the CT-e: the right to change on its screen.
  std::vector<std::string> pedidos;
  // Records which right is asked for and denies it. The single entry "CT1A" is the function "CT1"
  // followed by the letter for changing.
  carta->Acesso = [&](const std::string& f, const std::string& t) {
    pedidos.push_back(f + t);
    return false;
  };
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(Ultima(), "INFO|Murvalta - Permissões|Você não tem permissão para esta função|");
  EXPECT_EQ(pedidos, std::vector<std::string>{"CT1A"});
  carta->Acesso = [](const std::string&, const std::string&) { return true; };
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(Ultima(), "INFO|Enviar CTe primeiro|CTe não enviado|");
  // A key in the row is enough to pass the "not sent" check, so the next refusal is about the
  // missing letter rows.
  Exec("update CTE set ENVIO_CHAVE = '" + cte_test::Chave(57, 1) + "' where COD = 1");
  ai.registros.clear();
  carta->btnEnviarClick();
  EXPECT_EQ(Ultima(), "INFO|Preencher correção|Preencher os campos da carta de correção|");
  // An item number that is no integer stops before anything goes out.
  Exec("insert into CTE_CCE (COD, COD_EMP, SEQ, GRUPO, CAMPO, VALOR, NUMERO) values (1, 1, 1, 'infQ', 'qCarga', "
       "'10', 'X')");
  // The CT-e's file in this test's folder, not in the program's own "Docs".
  dm->CTe().Configuracoes().Arquivos().SetPathSalvar(folder + "/docs");
  fs::create_directories(pu::ExtractFilePath(Arquivo()));
  // The file has to exist: a missing one ends the click with a message, as in the test above, and
  // not with the exception expected here.
  std::ofstream(Arquivo()) << "<cteProc/>";
  carta->QCarta().Refresh();
  EXPECT_THROW(carta->btnEnviarClick(), std::exception);
  // The table holds this one letter, and its status is still null: the failed send left no mark.
  EXPECT_TRUE(Valor("select STATUS from CTE_CCE where COD = 1").IsNull());
}
