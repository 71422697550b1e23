// Two workstations on one private server, each its own data module and its
// own windows, as two clerks work: a change saved on one is never written
// over by the other without a word, a CT-e sent from one is never changed by
// a save begun on the other, and a far search on one while the other deletes
// shows each row once.
#include <algorithm>
#include <iterator>
#include <set>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "banco_servidor.h"
#include "cliques.h"
#include "cte/support/writer_fixture.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "registry/pessoas/frm_cad_cliente.h"
#include "shell/dialogos/ask_inform.h"

namespace {

using platform::db::TDataSetState;

// A second workstation on the same server's database.
struct TOutraEstacao {
  data_test::ScriptedUI ui;
  std::unique_ptr<data::TDM> dm;
  explicit TOutraEstacao(issuing_test::TBancoNoServidor& banco) : dm(banco.OutraEstacao(ui)) {}
  void Exec(const std::string& sql) {
    dm->TRPrinc().Run([&] { platform::db::TQuery(dm->TRPrinc(), sql).ExecSQL(); });
  }
};

// A window shown and active, every right granted.
template <class W>
void Mostra(W& w) {
  w.Logic().SetAcesso([](std::string_view, std::string_view) { return true; });
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.resize(1100, 760);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
}

using issuing_test::Clica;

// Into the box at its middle, all of it chosen and typed over.
void Digita(QWidget& janela, const char* caixa, const QString& texto) {
  auto* e = janela.findChild<QLineEdit*>(caixa);
  ASSERT_NE(e, nullptr) << caixa;
  Clica(e);
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(e, texto);
}

std::string Texto(QWidget& janela, const char* caixa) {
  auto* e = janela.findChild<QLineEdit*>(caixa);
  return e ? e->text().toStdString() : std::string("(sem caixa)");
}

std::string Ultima(const app::ScriptedAskInform& ai) {
  return ai.registros.empty() ? std::string() : ai.registros.back().titulo + "|" + ai.registros.back().texto;
}

class DuasEstacoes : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(banco.Abre()) << banco.Why();
    outra = std::make_unique<TOutraEstacao>(banco);
    data::iEmp = 1;
    data::iCodUsu = 1;
  }
  void TearDown() override {
    outra.reset();
    data::LimpaContextoLogin();
  }
  std::string Valor(const std::string& sql) {
    platform::db::TQuery q(banco.dm->TRAux(), sql);
    q.Open();
    return q.Eof() ? std::string("(nenhum)") : q.Field(0).AsString();
  }

  issuing_test::TBancoNoServidor banco;
  std::unique_ptr<TOutraEstacao> outra;
};

constexpr const char* kExcluido = "O registro não foi encontrado: foi alterado ou excluído por outro usuário.";
constexpr const char* kAlterado =
    "O registro foi alterado em outra estação depois de lido aqui: nada foi gravado e ele é mostrado como está agora.";

}  // namespace

// Both clerks open customer 1 and change it; the one who saves second is
// told, with the fields the other changed and what she typed, nothing of hers
// is written, and her window shows the row as the first left it. A field she did not type, changed by the other, is kept beside
// hers and shown; a row deleted meanwhile leaves her list.
TEST_F(DuasEstacoes, DuasGravacoesDoMesmoCliente) {
  struct Caso {
    const char* nome;
    const char* caixaUm;   // what the first workstation types and saves ("" : deletes the row)
    const char* textoUm;
    const char* caixaDois;  // what the second then types, clicking "Salvar" at once
    const char* textoDois;
    const char* esperado;   // NOME_FANTASIA || '|' || NOME_CLI in the database afterwards
    bool recusada;
  } casos[] = {
      {"the same field", "edtFANTASIA", "FANT UM", "edtFANTASIA", "FANT DOIS", "FANT UM|CLIENTE ORIGINAL", true},
      {"another field: both kept", "edtRAZAO", "RAZAO UM", "edtFANTASIA", "FANT DOIS", "FANT DOIS|RAZAO UM", false},
      {"deleted meanwhile", "", "", "edtFANTASIA", "FANT DOIS", "(nenhum)", true},
      {"nobody in between", nullptr, "", "edtFANTASIA", "FANT DOIS", "FANT DOIS|CLIENTE ORIGINAL", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    banco.Exec("delete from CLIENTE");
    banco.Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, NOME_FANTASIA, ATIVO_CLI, COD_PAIS) values "
               "(1, 'J', 'CLIENTE ORIGINAL', 'FANTASIA ORIGINAL', 'S', 1058)");
    banco.Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, NOME_FANTASIA, ATIVO_CLI, COD_PAIS) values "
               "(2, 'J', 'OUTRO CLIENTE', 'OUTRA', 'S', 1058)");
    app::ScriptedAskInform aiUm, aiDois;
    registry::TfrmCadCliente um(*outra->dm, aiUm);
    registry::TfrmCadCliente dois(*banco.dm, aiDois);
    Mostra(um);
    Mostra(dois);
    ASSERT_FALSE(HasFatalFailure());
    // The second opens the row before the first saves.
    ASSERT_TRUE(dois.Cliente().QCLiente().Locate("COD_CLI", 1));
    Clica(dois.findChild<QToolButton*>("alterar"));
    ASSERT_EQ(dois.Cliente().QCLiente().State(), TDataSetState::dsEdit);

    if (c.caixaUm && *c.caixaUm) {
      um.activateWindow();
      ASSERT_TRUE(um.Cliente().QCLiente().Locate("COD_CLI", 1));
      Clica(um.findChild<QToolButton*>("alterar"));
      Digita(um, c.caixaUm, c.textoUm);
      Clica(um.findChild<QToolButton*>("gravar"));
      ASSERT_EQ(um.Cliente().QCLiente().State(), TDataSetState::dsBrowse) << Ultima(aiUm);
    } else if (c.caixaUm) {
      outra->Exec("delete from CLIENTE where COD_CLI = 1");
    }

    dois.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dois, 60000));
    Digita(dois, c.caixaDois, c.textoDois);
    Clica(dois.findChild<QToolButton*>("gravar"));
    EXPECT_EQ(Valor("select NOME_FANTASIA || '|' || NOME_CLI from CLIENTE where COD_CLI = 1"), c.esperado);
    auto& q = dois.Cliente().QCLiente();
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
    if (c.recusada) {
      // Told what happened, which fields the other changed and what was
      // typed here, which was not written.
      const std::string digitado = "\nDigitado aqui, não gravado:\nNOME_FANTASIA: " + std::string(c.textoDois);
      if (c.caixaUm && *c.caixaUm)
        EXPECT_EQ(Ultima(aiDois), std::string("Murvalta - Erros|") + kAlterado + "\nAlterado lá: NOME_FANTASIA." +
                                      digitado);
      else
        EXPECT_EQ(Ultima(aiDois), std::string("Murvalta - Erros|") + kExcluido + digitado);
      if (c.caixaUm && *c.caixaUm) {
        // Shown as it now is, in the boxes and in the list.
        EXPECT_EQ(q.FieldByName("COD_CLI").AsInteger(), 1);
        const std::string agora = Valor("select NOME_FANTASIA from CLIENTE where COD_CLI = 1");
        EXPECT_EQ(Texto(dois, "edtFANTASIA"), agora);
        EXPECT_EQ(Texto(dois, "edtRAZAO"), Valor("select NOME_CLI from CLIENTE where COD_CLI = 1"));
        EXPECT_EQ(q.FieldByName("NOME_FANTASIA").AsString(), agora);
      } else {
        EXPECT_FALSE(q.Locate("COD_CLI", 1));
        EXPECT_EQ(q.RecordCount(), 1);
      }
    } else {
      EXPECT_TRUE(aiDois.registros.empty()) << Ultima(aiDois);
      EXPECT_EQ(Texto(dois, "edtRAZAO"), Valor("select NOME_CLI from CLIENTE where COD_CLI = 1"));
    }
    // The refused clerk goes on: a new change of the row as it now is is saved.
    if (c.recusada && c.caixaUm && *c.caixaUm) {
      Clica(dois.findChild<QToolButton*>("alterar"));
      Digita(dois, "edtFANTASIA", "FANT TRES");
      Clica(dois.findChild<QToolButton*>("gravar"));
      EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima(aiDois);
      EXPECT_EQ(Valor("select NOME_FANTASIA from CLIENTE where COD_CLI = 1"), "FANT TRES");
    }
  }
}

// A CT-e draft opened with "Alterar" here while the other workstation numbers,
// sends or has it authorised: "Salvar" here is refused with what happened to
// it, the row keeps what the other wrote (its observation that of the
// document sent), and the window shows it as it now is. A draft nobody
// touched meanwhile is saved.
TEST_F(DuasEstacoes, CTeGravadoDepoisQueAOutraEnviou) {
  auto exec = [&](const std::string& sql) { banco.Exec(sql); };
  issuing_test::SemearEmpresa(exec);
  banco.Exec("update CLIENTE set ATIVO_CLI = 'S'");
  const std::string chave = cte_test::Chave(57, 10);
  struct Caso {
    const char* nome;
    std::string envio;  // what the other workstation's send left in the row ("" : nothing)
    const char* motivo;
  } casos[] = {
      {"numbered", "update CTE set SERIE = 1, NUMERO = 10 where COD = 1", "numerado"},
      {"sent", "update CTE set SERIE = 1, NUMERO = 10, ENVIO_CHAVE = '" + chave +
                   "', ENVIO_STATUS_TRANSMITIDA = 'S' where COD = 1", "transmitido"},
      {"authorised", "update CTE set SERIE = 1, NUMERO = 10, ENVIO_CHAVE = '" + chave +
                         "', ENVIO_STATUS_TRANSMITIDA = 'S', ENVIO_STATUS_RECEBIDO = 'S', "
                         "PROTOCOLO = '135260000012345' where COD = 1", "autorizado"},
      {"nobody in between", "", nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    banco.Exec("delete from CTE_NOTAS");
    banco.Exec("delete from CTE_CARGA");
    banco.Exec("delete from CTE_SERVICOS");
    banco.Exec("delete from CTE");
    issuing_test::SemearCte(exec, 1);
    app::ScriptedAskInform ai;
    app::TfrmEmissao f(*banco.dm, ai);
    Mostra(f);
    ASSERT_FALSE(HasFatalFailure());
    auto& q = f.Emissao().QCTe();
    ASSERT_TRUE(q.Locate("COD", 1));
    Clica(f.findChild<QToolButton*>("alterar"));
    ASSERT_EQ(q.State(), TDataSetState::dsEdit) << Ultima(ai);
    if (!c.envio.empty()) outra->Exec(c.envio);
    auto* abas = f.Paginas2();
    for (int i = 0; i < abas->count(); ++i)
      if (abas->tabText(i) == "Obs")
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(i).center());
    Digita(f, "edtOBS", "DIGITADA NA ESTACAO UM");
    Clica(f.findChild<QToolButton*>("gravar"));
    EXPECT_EQ(q.State(), TDataSetState::dsBrowse) << Ultima(ai);
    const std::string obs = Valor("select OBS from CTE where COD = 1");
    if (c.motivo) {
      EXPECT_EQ(obs, "ENTREGAR; NO DOCA 3");
      EXPECT_EQ(Ultima(ai), "Emissão de CTe|Este CT-e foi " + std::string(c.motivo) +
                                " em outra estação depois de aberto aqui: as alterações não foram gravadas e ele é "
                                "mostrado como está agora.");
      ASSERT_TRUE(q.Locate("COD", 1));
      EXPECT_EQ(q.FieldByName("NUMERO").AsInteger(), 10);
      EXPECT_EQ(q.FieldByName("OBS").AsString(), "ENTREGAR; NO DOCA 3");
      EXPECT_EQ(Texto(f, "edtOBS"), "ENTREGAR; NO DOCA 3");
    } else {
      EXPECT_EQ(obs, "DIGITADA NA ESTACAO UM");
      EXPECT_TRUE(ai.registros.empty()) << Ultima(ai);
    }
  }
}

// A far "Busca Fina" here while the other workstation deletes customers
// before, between and after the rows this list has read: the list, scrolled
// to its end, shows each customer once and none left out, as one read of the
// moment of the search; deletions after it show at the next "Atualizar".
TEST_F(DuasEstacoes, BuscaFinaDistanteEnquantoAOutraExclui) {
  banco.Exec("delete from CLIENTE");
  banco.Exec("insert into CLIENTE (COD_CLI, FJ_CLI, NOME_CLI, ATIVO_CLI) select N, 'J', 'CLIENTE ' || N, 'S' "
             "from (select row_number() over () as N from (select first 40 1 as X from MUNICIPIOS) A "
             "cross join (select first 25 1 as X from MUNICIPIOS) B)");
  app::ScriptedAskInform ai;
  registry::TfrmCadCliente janela(*banco.dm, ai);
  Mostra(janela);
  ASSERT_FALSE(HasFatalFailure());
  auto& q = janela.Cliente().QCLiente();
  ASSERT_LT(q.RecordCount(), 1000);  // the list has read its first rows only
  // Among the rows read, between them and the match, and past the match.
  outra->Exec("delete from CLIENTE where COD_CLI between 100 and 149 or COD_CLI between 400 and 449 "
              "or COD_CLI between 950 and 959");
  const std::set<int> naBusca = [&] {
    std::set<int> s;
    platform::db::TQuery c(banco.dm->TRAux(), "select COD_CLI from CLIENTE");
    for (c.Open(); !c.Eof(); c.Next()) s.insert(c.Field(0).AsInteger());
    return s;
  }();
  ASSERT_EQ(naBusca.size(), 890u);

  auto* busca = janela.findChild<QLineEdit*>("Localizar");
  ASSERT_NE(busca, nullptr);
  Clica(busca);
  QTest::keyClicks(busca, "900");
  EXPECT_EQ(q.FieldByName("COD_CLI").AsInteger(), 900);
  outra->Exec("delete from CLIENTE where COD_CLI between 960 and 969");  // after the search

  // Scrolled to the end as a person does, page after page.
  auto* grade = janela.findChild<QTableView*>("VisualizaConsulta");
  ASSERT_NE(grade, nullptr);
  grade->setFocus();
  for (int i = 0, antes = -1; i < 400 && q.RecNo() != antes; ++i) {
    antes = q.RecNo();
    QTest::keyClick(grade, Qt::Key_PageDown);
  }
  auto* m = grade->model();
  while (m->canFetchMore({})) m->fetchMore({});
  std::vector<int> vistos;
  for (int r = 0; r < m->rowCount(); ++r) vistos.push_back(m->index(r, 0).data().toInt());
  const std::set<int> unicos(vistos.begin(), vistos.end());
  EXPECT_EQ(vistos.size(), unicos.size()) << "a customer shown twice";
  std::vector<int> fora, demais;
  std::set_difference(naBusca.begin(), naBusca.end(), unicos.begin(), unicos.end(), std::back_inserter(fora));
  std::set_difference(unicos.begin(), unicos.end(), naBusca.begin(), naBusca.end(), std::back_inserter(demais));
  EXPECT_TRUE(fora.empty()) << fora.size() << " customers left out, the first " << (fora.empty() ? 0 : fora[0]);
  EXPECT_TRUE(demais.empty()) << demais.size() << " deleted before the search shown, the first "
                              << (demais.empty() ? 0 : demais[0]);

  Clica(janela.findChild<QToolButton*>("Atualizar"));
  EXPECT_FALSE(q.Locate("COD_CLI", 965));
  EXPECT_TRUE(q.Locate("COD_CLI", 970));
}
