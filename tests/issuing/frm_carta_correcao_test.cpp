// The bindings of the list's actions and of the correction-letter windows,
// offscreen, with pictures for people to look at.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "cte/support/writer_fixture.h"
#include "issuing/cte/acoes_cte.h"
#include "issuing/cte/carta/frm_carta_correcao.h"
#include "issuing/cte/emissao/acoes_lista.h"
#include "issuing/cte/emissao/frm_emissao.h"
#include "acoes_fixture.h"
#include "balconista.h"
#include "cliques.h"
#include "issuing_fixture.h"
#include "platform/db/grid_model.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/recusa.h"
#include "shell/dialogos/ask_inform.h"
#include "shell/dialogos/frm_dialog.h"

namespace {

using issuing_test::Clica;
using platform::db::TDataSetState;

// A window shown and active, as the one a clerk works in: its boxes take
// the focus a click gives them.
void Ativa(QWidget* w) {
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w, 60000));
}

// The letter's group and field, each clicked at its middle, typed and left
// by Tab, as a clerk fills them before the value.
void GrupoECampo(QWidget& janela, const std::string& grupo, const std::string& campo) {
  for (auto [nome, texto] : {std::pair{"edtGrupo", grupo}, std::pair{"edtCampo", campo}}) {
    auto* e = janela.findChild<QLineEdit*>(nome);
    ASSERT_NE(e, nullptr) << nome;
    Clica(e);
    QTest::keyClicks(e, QString::fromStdString(texto));
    QTest::keyClick(e, Qt::Key_Tab);
  }
}

// The letters' windows opened by a clerk whose group may change CT-es.
class CartaForm : public issuing_test::Banco {
protected:
  void SetUp() override {
    Banco::SetUp();
    Direitos("A");
  }
  void Direitos(std::string_view d) {
    issuing_test::EntraBalconista([this](const std::string& sql) { Exec(sql); }, d);
  }
  app::ScriptedAskInform ai;
  void Foto(QWidget& w, const QString& nome) {
    const QByteArray pasta = qgetenv("DUNEL_SCREENSHOTS");
    if (pasta.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(QString::fromUtf8(pasta) + "/" + nome + ".png");
  }
  void Digita(QLineEdit* e, const QString& t) {
    ASSERT_NE(e, nullptr);
    e->setFocus();
    QTest::keyClicks(e, t);
    QTest::keyClick(e, Qt::Key_Tab);
  }
};

TEST_F(CartaForm, AcoesDaListaECopiaDaChave) {
  const std::string chave = cte_test::Chave(57, 1);
  Exec("update CTE set ENVIO_CHAVE = '" + chave + "' where COD = 1");
  app::TfrmEmissao f(*dm, ai);
  app::TAcoesCte& acoes = app::AdicionaAcoesLista(f, *dm, ai);
  acoes.CarregaParametros = {};
  f.resize(1100, 600);
  f.show();
  QApplication::processEvents();
  for (const char* nome : {"btnConsultar", "btnCancelar", "btnStatus", "btnImprimir", "btnEmail", "btnCarta"}) {
    auto* b = f.findChild<QPushButton*>(nome);
    ASSERT_NE(b, nullptr) << nome;
    EXPECT_TRUE(b->isVisible()) << nome;
  }
  for (const char* nome : {"btnInutilizar", "btnDownload"}) {
    auto* b = f.findChild<QPushButton*>(nome);
    ASSERT_NE(b, nullptr) << nome;
    EXPECT_FALSE(b->isVisible()) << nome;
  }
  Foto(f, "cte_lista_acoes");
  ASSERT_TRUE(f.Emissao().QCTe().Locate("COD", 1));
  auto* copiar = f.findChild<QAction*>("c1");
  ASSERT_NE(copiar, nullptr);
  EXPECT_EQ(copiar->text(), "Copiar Chave do CTe");
  QApplication::clipboard()->clear();
  copiar->trigger();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), chave);
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "A chave do CT-e foi copiada!");
  // "Consulta CT-e" on a row never sent, through the button.
  ai.registros.clear();
  Exec("update CTE set ENVIO_CHAVE = null where COD = 1");
  f.Emissao().QCTe().Refresh();
  ASSERT_TRUE(f.Emissao().QCTe().Locate("COD", 1));
  f.findChild<QPushButton*>("btnConsultar")->click();
  ASSERT_FALSE(ai.registros.empty());
  EXPECT_EQ(ai.registros.back().texto, "CTe Não Transmitido");
}

TEST_F(CartaForm, CartaPadraoSemeiaDigitaELookups) {
  Exec("delete from CORRECAO_CAMPO");
  Exec("delete from CORRECAO_GRUPO");
  app::TdmFuncoesCte funcoesCarta(*dm);
  app::TfrmCartaCorrecao f(*dm, ai, funcoesCarta, [] { return 1; });
  std::vector<bool> abertas;
  f.AbreConsulta = [&](bool campo) { abertas.push_back(campo); };
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 60000));
  EXPECT_EQ(f.windowTitle(), "Carta de Correção");
  EXPECT_GT(Valor("select count(*) from CORRECAO_CAMPO").AsInteger(), 0);
  auto* novo = f.findChild<QPushButton*>("btnNovo");
  auto* enviar = f.findChild<QPushButton*>("btnEnviar");
  ASSERT_NE(novo, nullptr);
  EXPECT_TRUE(novo->isEnabled());
  novo->click();
  EXPECT_FALSE(novo->isEnabled());
  EXPECT_FALSE(enviar->isEnabled());
  auto* grupo = f.findChild<QLineEdit*>("edtGrupo");
  EXPECT_EQ(QApplication::focusWidget(), grupo);
  // F2 opens the lookup beside the box.
  QTest::keyClick(grupo, Qt::Key_F2);
  EXPECT_EQ(abertas, std::vector<bool>{false});
  Digita(grupo, "COMPL");
  Digita(f.findChild<QLineEdit*>("edtCampo"), "XOBS");
  auto* valor = f.findChild<QLineEdit*>("edtValor");
  valor->setFocus();
  QTest::keyClicks(valor, "ENTREGA A TARDE");
  Foto(f, "carta_correcao");
  QTest::keyClick(valor, Qt::Key_Tab);  // leaving the value of a new row saves it
  EXPECT_EQ(Valor("select GRUPO || '.' || CAMPO || '=' || VALOR from CTE_CCE where COD = 1 and SEQ = 1").AsString(),
            "compl.xObs=ENTREGA A TARDE");
  EXPECT_TRUE(novo->isEnabled());
  EXPECT_TRUE(enviar->isEnabled());

  // The field lookup of group "IDE": only its fields, and a double click chooses one.
  f.Logic().btnNovoClick();
  f.Logic().SaiGrupo("IDE");
  app::TFrmConsCampoCorrecao c(*dm, &f.Logic(), "IDE", &f);
  EXPECT_EQ(c.windowTitle(), "Carta de Correção - Consulta de Campo");
  auto& q = c.Logic().Q();
  ASSERT_GT(q.RecordCount(), 0);
  for (int i = 0; i < q.RecordCount(); ++i) EXPECT_EQ(q.ValueAt(i, q.FieldIndex("GRUPO")).AsString(), "ide");
  auto* busca = c.findChild<QLineEdit*>("edtBusca");
  QTest::keyClicks(busca, "mun");
  EXPECT_EQ(busca->text(), "MUN");
  QTest::keyClick(busca, Qt::Key_Return);
  ASSERT_EQ(q.RecordCount(), 3);  // xMunEnv, xMunIni, xMunFim, by description
  c.Escolhe(0);
  EXPECT_EQ(f.Logic().QCarta().FieldByName("GRUPO").AsString(), "ide");
  EXPECT_FALSE(f.Logic().QCarta().FieldByName("CAMPO").AsString().empty());
  f.Logic().btnCancelarClick();

  // The activation: a click on the description cell toggles the field.
  app::TfrmCamposCartaCorrecao ativar(*dm, &f);
  ativar.show();
  auto* b = ativar.findChild<QLineEdit*>("edtBusca");
  QTest::keyClicks(b, "GERAIS");
  auto* grade = ativar.findChild<platform::ui::DataGrid*>("dbgCampos");
  ASSERT_NE(grade, nullptr);
  ASSERT_EQ(ativar.Logic().Q().RecordCount(), 1);
  auto* modelo = dynamic_cast<platform::db::TDataSetGridModel*>(grade->model());
  ASSERT_NE(modelo, nullptr);
  int coluna = -1;
  for (int c = 0; c < modelo->columnCount(); ++c)
    if (modelo->FieldOf(c) == "DESCRICAO") coluna = c;
  ASSERT_GE(coluna, 0);
  const QRect r = grade->visualRect(grade->model()->index(0, coluna));
  QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(Valor("select ATIVO from CORRECAO_CAMPO where CAMPO = 'xObs'").AsString(), "N");
  Foto(ativar, "carta_campos");
}

TEST_F(CartaForm, CartaAntigaDigitadaLivre) {
  app::TdmFuncoesCte funcoesCarta(*dm);
  app::TfrmCartaCorrecaoCte f(*dm, ai, funcoesCarta, 1);
  f.Logic().QCarta().ParamByName("cod") = 1;
  f.Logic().QCarta().ParamByName("cod_emp") = 1;
  f.Logic().QCarta().Open();
  f.show();
  f.findChild<QPushButton*>("navInserir")->click();
  for (auto [nome, texto] : {std::pair{"edtGrupo", "infQ"}, std::pair{"edtCampo", "qCarga"},
                             std::pair{"edtValor", "120"}, std::pair{"edtNumero", "2"}}) {
    auto* e = f.findChild<QLineEdit*>(nome);
    ASSERT_NE(e, nullptr) << nome;
    e->setFocus();
    QTest::keyClicks(e, texto);
  }
  f.findChild<QPushButton*>("navGravar")->click();
  EXPECT_EQ(Valor("select SEQ || GRUPO || CAMPO || VALOR || NUMERO from CTE_CCE where COD = 1").AsString(),
            "1infQqCarga1202");
  Foto(f, "carta_correcao_antiga");
}

// Writing a letter asks the right to change the CT-e, as sending it does:
// "Novo" refuses a clerk without it at once, and "Salvar" (clicked right
// after typing) a clerk who lost it meanwhile, on both screens; nothing of
// the letter reaches the database.
TEST_F(CartaForm, NovoESalvarPedemODireitoDeAlterar) {
  app::TdmFuncoesCte funcoesCarta(*dm);
  const std::string semDireito = "INFO|Murvalta - Permissões|Você não tem permissão para esta função";
  auto ultima = [&] {
    if (ai.registros.empty()) return std::string("(nada)");
    const auto& r = ai.registros.back();
    return r.tipo + "|" + r.titulo + "|" + r.texto;
  };
  for (const char* d : {"", "I", "E", "IE"}) {
    SCOPED_TRACE(std::string("direitos: ") + d);
    Direitos(d);
    app::TfrmCartaCorrecao f(*dm, ai, funcoesCarta, [] { return 1; });
    ASSERT_NO_FATAL_FAILURE(Ativa(&f));
    ai.registros.clear();
    Clica(f.findChild<QPushButton*>("btnNovo"));
    EXPECT_EQ(ultima(), semDireito);
    EXPECT_EQ(f.Logic().QCarta().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(f.findChild<QLineEdit*>("edtValor")->isReadOnly());
    app::TfrmCartaCorrecaoCte antiga(*dm, ai, funcoesCarta, 1);
    antiga.Logic().QCarta().ParamByName("cod") = 1;
    antiga.Logic().QCarta().ParamByName("cod_emp") = 1;
    antiga.Logic().QCarta().Open();
    ASSERT_NO_FATAL_FAILURE(Ativa(&antiga));
    ai.registros.clear();
    Clica(antiga.findChild<QPushButton*>("navInserir"));
    EXPECT_EQ(ultima(), semDireito);
    EXPECT_EQ(antiga.Logic().QCarta().State(), TDataSetState::dsBrowse);
  }

  // With the right the letter is typed; taken away before "Salvar", the
  // save is refused and the letter stays on screen to be cancelled.
  Direitos("A");
  app::TfrmCartaCorrecao f(*dm, ai, funcoesCarta, [] { return 1; });
  ASSERT_NO_FATAL_FAILURE(Ativa(&f));
  Clica(f.findChild<QPushButton*>("btnNovo"));
  ASSERT_EQ(f.Logic().QCarta().State(), TDataSetState::dsInsert) << ultima();
  ASSERT_NO_FATAL_FAILURE(GrupoECampo(f, "COMPL", "XOBS"));
  auto* valor = f.findChild<QLineEdit*>("edtValor");
  Clica(valor);
  QTest::keyClicks(valor, "ENTREGA A TARDE");
  Direitos("IE");
  ai.registros.clear();
  Clica(f.findChild<QPushButton*>("btnGravar"));
  EXPECT_EQ(ultima(), semDireito);
  EXPECT_EQ(Valor("select count(*) from CTE_CCE").AsInteger(), 0);
  EXPECT_EQ(f.Logic().QCarta().State(), TDataSetState::dsInsert);
  Direitos("A");
  Clica(f.findChild<QPushButton*>("btnGravar"));
  EXPECT_EQ(Valor("select GRUPO || '.' || CAMPO || '=' || VALOR from CTE_CCE where COD = 1").AsString(),
            "compl.xObs=ENTREGA A TARDE")
      << ultima();

  // The older screen: the right lost before "Gravar" keeps the typed row out.
  app::TfrmCartaCorrecaoCte antiga(*dm, ai, funcoesCarta, 1);
  antiga.Logic().QCarta().ParamByName("cod") = 1;
  antiga.Logic().QCarta().ParamByName("cod_emp") = 1;
  antiga.Logic().QCarta().Open();
  ASSERT_NO_FATAL_FAILURE(Ativa(&antiga));
  Clica(antiga.findChild<QPushButton*>("navInserir"));
  ASSERT_EQ(antiga.Logic().QCarta().State(), TDataSetState::dsInsert) << ultima();
  for (auto [nome, texto] : {std::pair{"edtGrupo", "infQ"}, std::pair{"edtCampo", "qCarga"},
                             std::pair{"edtValor", "120"}}) {
    auto* e = antiga.findChild<QLineEdit*>(nome);
    Clica(e);
    QTest::keyClicks(e, texto);
  }
  Direitos("I");
  ai.registros.clear();
  Clica(antiga.findChild<QPushButton*>("navGravar"));
  EXPECT_EQ(ultima(), semDireito);
  EXPECT_EQ(Valor("select count(*) from CTE_CCE").AsInteger(), 1);
}

// A text longer than its column is refused in its box as it is typed or
// pasted, with the field's name, on both screens: nothing opens, the box
// keeps what fits and that is what is stored, never a longer text cut
// without a word.
TEST_F(CartaForm, TextoAlemDaColunaRecusadoComONomeDoCampo) {
  app::TLigaAvisos avisos(ai);
  app::TdmFuncoesCte funcoesCarta(*dm);
  struct Caso {
    const char* nome;
    bool antiga;
    const char* caixa;
    int limite;
    bool cola;
    std::string mensagem;
  } casos[] = {
      {"valor digitado", false, "edtValor", 200, false, "O campo Valor aceita no máximo 200 caracteres."},
      {"valor colado", false, "edtValor", 200, true, "O campo Valor aceita no máximo 200 caracteres."},
      {"valor digitado na antiga", true, "edtValor", 200, false, "O campo Valor aceita no máximo 200 caracteres."},
      {"grupo colado na antiga", true, "edtGrupo", 100, true, "O campo Grupo aceita no máximo 100 caracteres."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("delete from CTE_CCE");
    std::unique_ptr<QDialog> janela;
    std::function<void()> grava;
    if (c.antiga) {
      auto* f = new app::TfrmCartaCorrecaoCte(*dm, ai, funcoesCarta, 1);
      janela.reset(f);
      f->Logic().QCarta().ParamByName("cod") = 1;
      f->Logic().QCarta().ParamByName("cod_emp") = 1;
      f->Logic().QCarta().Open();
      ASSERT_NO_FATAL_FAILURE(Ativa(f));
      Clica(f->findChild<QPushButton*>("navInserir"));
      grava = [f] { Clica(f->findChild<QPushButton*>("navGravar")); };
    } else {
      auto* f = new app::TfrmCartaCorrecao(*dm, ai, funcoesCarta, [] { return 1; });
      janela.reset(f);
      ASSERT_NO_FATAL_FAILURE(Ativa(f));
      Clica(f->findChild<QPushButton*>("btnNovo"));
      grava = [f] { Clica(f->findChild<QPushButton*>("btnGravar")); };
    }
    for (auto [nome, texto] : {std::pair{"edtGrupo", "compl"}, std::pair{"edtCampo", "xObs"}}) {
      if (std::string(nome) == c.caixa) continue;
      auto* e = janela->findChild<QLineEdit*>(nome);
      Clica(e);
      QTest::keyClicks(e, texto);
      QTest::keyClick(e, Qt::Key_Tab);
    }
    auto* e = janela->findChild<QLineEdit*>(c.caixa);
    ASSERT_NE(e, nullptr);
    Clica(e);
    ai.registros.clear();
    const QString longo(c.limite + 50, 'A');
    if (c.cola) {
      QApplication::clipboard()->setText(longo);
      QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(e, longo);
    }
    EXPECT_TRUE(ai.registros.empty()) << ai.registros.front().texto;
    EXPECT_EQ(platform::ui::MotivoRecusa(e).toStdString(), c.mensagem);
    EXPECT_EQ(QApplication::focusWidget(), e);
    // Typed: what fits stays; pasted: the paste is refused whole.
    EXPECT_EQ(e->text().size(), c.cola ? 0 : c.limite);
    if (c.cola) QTest::keyClicks(e, "compl");
    ai.registros.clear();
    grava();
    const std::string coluna = std::string(c.caixa).substr(3);
    EXPECT_EQ(Valor("select char_length(" + coluna + ") from CTE_CCE where COD = 1").AsInteger(),
              c.cola ? 5 : c.limite)
        << (ai.registros.empty() ? "" : ai.registros.back().texto);
  }
}

// The same refusal with the program's own message windows bound, as the
// clerk works: "Valor" typed past its end at full speed, then his click on
// "Salvar". No window opens while he types, the click lands on "Salvar",
// and the letter is stored with what the box kept.
TEST_F(CartaForm, TextoAlemDoValorSemJanelaEOCliqueSeguinteNoSeuLugar) {
  app::TdmFuncoesCte funcoesCarta(*dm);
  struct Caso {
    const char* nome;
    bool cola;
    int guardado;
  } casos[] = {{"digitado", false, 200}, {"colado sobre o que ja havia", true, 2}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("delete from CTE_CCE");
    app::TfrmCartaCorrecao f(*dm, ai, funcoesCarta, [] { return 1; });
    app::QtAskInform janelas(&f);
    app::TLigaAvisos avisos(janelas);
    ASSERT_NO_FATAL_FAILURE(Ativa(&f));
    Clica(f.findChild<QPushButton*>("btnNovo"));
    ASSERT_NO_FATAL_FAILURE(GrupoECampo(f, "compl", "xObs"));
    auto* valor = f.findChild<QLineEdit*>("edtValor");
    Clica(valor);
    // Any window that opens is counted and closed, so the test goes on.
    int janelasAbertas = 0, voltas = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      if (++voltas > 20000) vigia.stop();
      if (QWidget* m = QApplication::activeModalWidget(); m && m != &f && m->isVisible()) {
        ++janelasAbertas;
        m->close();
      }
    });
    vigia.start(5);
    if (c.cola) {
      QTest::keyClicks(valor, "AB");
      QApplication::clipboard()->setText(QString(250, 'A'));
      QTest::keyClick(valor, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(valor, QString(250, 'A'));
    }
    EXPECT_EQ(valor->text().size(), c.guardado);
    EXPECT_FALSE(platform::ui::MotivoRecusa(valor).isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), valor);
    EXPECT_EQ(Valor("select count(*) from CTE_CCE").AsInteger(), 0);  // still being typed
    Clica(f.findChild<QPushButton*>("btnGravar"));
    vigia.stop();
    EXPECT_EQ(janelasAbertas, 0);
    EXPECT_EQ(f.Logic().QCarta().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Valor("select char_length(VALOR) || '|' || CAMPO from CTE_CCE where COD = 1").AsString(),
              std::to_string(c.guardado) + "|xObs");
  }
}

// A group or field code no row has, typed at full speed and left by a click
// into the next box: nothing opens, the clerk's next keys land there, the box
// keeps the code and says why. "Salvar", clicked with no Tab, refuses it in a
// message naming the field, gives it the focus and writes nothing.
TEST_F(CartaForm, CodigoSemCadastroMarcadoNaCaixaERecusadoAoSalvar) {
  app::TdmFuncoesCte funcoesCarta(*dm);
  struct Caso {
    const char* nome;
    const char* grupo;
    const char *caixa, *codigo, *seguinte, *motivo;
  } casos[] = {
      {"grupo", "", "edtGrupo", "NADA", "edtCampo", "Grupo não cadastrado!"},
      {"campo", "compl", "edtCampo", "XNADA", "edtValor", "Campo não encontrado!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Exec("delete from CTE_CCE");
    app::TfrmCartaCorrecao f(*dm, ai, funcoesCarta, [] { return 1; });
    ASSERT_NO_FATAL_FAILURE(Ativa(&f));
    Clica(f.findChild<QPushButton*>("btnNovo"));
    ai.registros.clear();
    auto* caixa = f.findChild<QLineEdit*>(c.caixa);
    auto* seguinte = f.findChild<QLineEdit*>(c.seguinte);
    if (*c.grupo) {
      Clica(f.findChild<QLineEdit*>("edtGrupo"));
      QTest::keyClicks(QApplication::focusWidget(), c.grupo);
    }
    Clica(caixa);
    ASSERT_TRUE(ai.registros.empty()) << ai.registros.front().texto;
    QTest::keyClicks(caixa, c.codigo);
    Clica(seguinte);
    QTest::keyClicks(seguinte, "ENTREGA");
    EXPECT_TRUE(ai.registros.empty()) << ai.registros.front().texto;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), seguinte);
    EXPECT_EQ(seguinte->text(), "ENTREGA");
    EXPECT_EQ(caixa->text(), c.codigo);
    EXPECT_EQ(platform::ui::MotivoRecusa(caixa).toStdString(), c.motivo);
    Clica(f.findChild<QPushButton*>("btnGravar"));
    ASSERT_EQ(ai.registros.size(), 1u);
    EXPECT_EQ(ai.registros.back().texto, c.motivo);
    EXPECT_EQ(QApplication::focusWidget(), caixa);
    EXPECT_EQ(caixa->text(), c.codigo);
    EXPECT_TRUE(f.Logic().Editando());
    EXPECT_EQ(Valor("select count(*) from CTE_CCE").AsInteger(), 0);
  }
}

}  // namespace

namespace {

using namespace issuing_test;

// The CT-e window and its letters over the fake authority, CT-e 1 sent and
// authorised, clicked through as a clerk does.
class JanelasComAutoridade : public Acoes {
protected:
  void Direitos(std::string_view d) {
    EntraBalconista([this](const std::string& sql) { Exec(sql); }, d);
  }
  // The cell of `coluna` (its caption) on the row whose `chave` column holds `valor`.
  static QModelIndex Celula(platform::ui::DataGrid* g, const char* chave, const QVariant& valor, const QString& coluna) {
    auto* m = dynamic_cast<platform::db::TDataSetGridModel*>(g->model());
    if (!m) return {};
    int c = -1, k = -1;
    for (int i = 0; i < m->columnCount(); ++i) {
      if (m->headerData(i, Qt::Horizontal).toString().trimmed() == coluna.trimmed()) c = i;
      if (m->FieldOf(i) == chave) k = i;
    }
    for (int r = 0; r < m->rowCount() && c >= 0 && k >= 0; ++r)
      if (m->index(r, k).data().toString() == valor.toString()) return m->index(r, c);
    return {};
  }
  static void ClicaCelula(platform::ui::DataGrid* g, const QModelIndex& i) {
    ASSERT_TRUE(i.isValid());
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
  }
};

}  // namespace

// A letter sent from its window shows "ENVIADO" in its row at once and
// "Enviar" is off for it; a new letter is sendable again, and choosing the
// sent row turns "Enviar" off once more.
TEST_F(JanelasComAutoridade, CartaEnviadaApareceEnviadaNaLista) {
  Iniciar();
  Autorizar();
  Direitos("A");
  app::TfrmCartaCorrecao f(*dm, ai, *funcoes, [] { return 1; });
  int impressas = 0;
  f.Logic().ImprimirEvento = [&] { ++impressas; };
  ASSERT_NO_FATAL_FAILURE(Ativa(&f));
  auto* grade = f.findChild<platform::ui::DataGrid*>("DBCarta");
  auto* enviar = f.findChild<QPushButton*>("btnEnviar");
  ASSERT_TRUE(grade && enviar);
  auto escreve = [&](const char* grupo, const char* campo, const char* valor) {
    Clica(f.findChild<QPushButton*>("btnNovo"));
    ASSERT_NO_FATAL_FAILURE(GrupoECampo(f, grupo, campo));
    auto* v = f.findChild<QLineEdit*>("edtValor");
    Clica(v);
    QTest::keyClicks(v, valor);
    Clica(f.findChild<QPushButton*>("btnGravar"));
  };
  escreve("COMPL", "XOBS", "ENTREGA NO PERIODO DA TARDE");
  ASSERT_EQ(f.Logic().QCarta().State(), TDataSetState::dsBrowse) << Ultima();
  EXPECT_EQ(Celula(grade, "SEQ", 1, "Status").data().toString(), "NAO ENVIADO");
  EXPECT_TRUE(enviar->isEnabled());

  Responder(kEvento, Envelope("cteRecepcaoEventoResult", RetEvento(chave, 135, "110110", "135260000000555", 1)));
  ai.registros.clear();
  Clica(enviar);  // "Enviar a carta de correção?": yes
  EXPECT_EQ(Valor("select coalesce(STATUS, 0) from CTE_CCE where COD = 1 and SEQ = 1").AsInteger(), 1) << Ultima();
  EXPECT_EQ(impressas, 1);
  EXPECT_EQ(Celula(grade, "SEQ", 1, "Status").data().toString(), "ENVIADO");
  EXPECT_FALSE(Celula(grade, "SEQ", 1, QString::fromUtf8("Emissão")).data().toString().isEmpty());
  // Listed at the state's wall clock, as its event is written, whatever this process's zone.
  const std::string enviada =
      Valor("select substring(cast(DH_ENV as varchar(30)) from 1 for 19) from CTE_CCE where COD = 1 and SEQ = 1")
          .AsString();
  EXPECT_LT(DistanciaDoRelogioDeSaoPaulo(enviada), 10 * 60) << enviada;
  EXPECT_FALSE(enviar->isEnabled());

  escreve("IDE", "XMUNFIM", "RIO DE JANEIRO");
  EXPECT_EQ(Celula(grade, "SEQ", 2, "Status").data().toString(), "NAO ENVIADO");
  EXPECT_TRUE(enviar->isEnabled());
  ClicaCelula(grade, Celula(grade, "SEQ", 1, "Status"));
  EXPECT_EQ(f.Logic().QCarta().FieldByName("SEQ").AsInteger(), 1);
  EXPECT_FALSE(enviar->isEnabled());
  ClicaCelula(grade, Celula(grade, "SEQ", 2, "Status"));
  EXPECT_TRUE(enviar->isEnabled());

  // The older screen over the same letters: its "Enviar" follows the row.
  app::TfrmCartaCorrecaoCte antiga(*dm, ai, *funcoes, 1);
  antiga.Logic().QCarta().ParamByName("cod") = 1;
  antiga.Logic().QCarta().ParamByName("cod_emp") = 1;
  antiga.Logic().QCarta().Open();
  ASSERT_NO_FATAL_FAILURE(Ativa(&antiga));
  auto* gradeAntiga = antiga.findChild<platform::ui::DataGrid*>();
  auto* enviarAntiga = antiga.findChild<QPushButton*>("btnValidar");
  ASSERT_TRUE(gradeAntiga && enviarAntiga);
  ClicaCelula(gradeAntiga, Celula(gradeAntiga, "SEQ", 1, "Status"));
  EXPECT_EQ(Celula(gradeAntiga, "SEQ", 1, "Status").data().toString(), "ENVIADO");
  EXPECT_FALSE(enviarAntiga->isEnabled());
  ClicaCelula(gradeAntiga, Celula(gradeAntiga, "SEQ", 2, "Status"));
  EXPECT_TRUE(enviarAntiga->isEnabled());
}

// "Cancelar" from the CT-e list: a registered cancellation says so and marks
// the row; a cancelled CT-e, by the list or by a repair ("Enviar" answered
// 101 by the authority), is refused before anything is asked or sent.
TEST_F(JanelasComAutoridade, CancelarPelaListaDizOQueFezERecusaOCancelado) {
  Iniciar();
  Autorizar();
  Direitos("E");
  app::TfrmEmissao f(*dm, ai);
  app::TAcoesCte& lista = app::AdicionaAcoesLista(f, *dm, ai);
  lista.CarregaParametros = {};
  f.Emissao().Enviar = [this](int cod) { envio->btnValidarClick(cod); };
  f.resize(1100, 600);
  ASSERT_NO_FATAL_FAILURE(Ativa(&f));
  auto* grade = f.findChild<platform::ui::DataGrid*>("VisualizaConsulta");
  auto* cancelar = f.findChild<QPushButton*>("btnCancelar");
  ASSERT_TRUE(grade && cancelar);
  ClicaCelula(grade, Celula(grade, "COD", 1, QString::fromUtf8(" Número")));
  ASSERT_EQ(f.Emissao().CodCte(), 1);

  Responder(kEvento, EventoCancelamento(135));
  const size_t antes = fake->Requests().size();
  ai.registros.clear();
  Clica(cancelar);
  ASSERT_EQ(ai.registros.size(), 2u) << Ultima();
  EXPECT_EQ(ai.registros.front().texto, "Tem certeza que deseja cancelar este CT-e?");
  EXPECT_EQ(Ultima(), "INFO|Emissao de CTe|Cancelamento do CT-e registrado pela SEFAZ.\r135: Evento registrado e "
                      "vinculado a CT-e\rProtocolo: 135260000000999|");
  EXPECT_EQ(Linha(), "SSS|Nota fiscal eletronica de transporte com erros.");
  EXPECT_EQ(fake->Requests().size(), antes + 1);

  ai.registros.clear();
  Clica(cancelar);
  ASSERT_EQ(ai.registros.size(), 1u) << Ultima();
  EXPECT_EQ(Ultima(), "INFO|Emissao de CTe|CT-e já cancelado|");
  EXPECT_EQ(fake->Requests().size(), antes + 1);

  // A row that lost its status after the send: "Enviar" offers the repair,
  // and the authority knows the CT-e as cancelled.
  Exec("update CTE set ENVIO_STATUS_TRANSMITIDA = null, ENVIO_STATUS_RECEBIDO = null, ENVIO_STATUS_CANCELADO = null, "
       "JUSTIFICA_CANCEL = null, PROTOCOLO = null where COD = 1");
  Responder(kConsulta, Envelope("cteConsultaCTResult",
                                RetConsSit(101, "Cancelamento homologado",
                                           ProtCTe("4.00", chave, 100, "Autorizado o uso do CT-e", digest) +
                                               ProcEventoCancelamento(chave, "135260000000777"))));
  Clica(f.findChild<QToolButton*>("Atualizar"));
  ClicaCelula(grade, Celula(grade, "COD", 1, QString::fromUtf8(" Número")));
  ui.shown.clear();
  Clica(f.findChild<QPushButton*>("btnEnvia2"));
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.back(), "Emissor de CTe|CT-e consta como cancelada!\rCancelamento homologado|");
  EXPECT_EQ(Linha(), "SSS|Sem Justificativa");
  const size_t depois = fake->Requests().size();
  ai.registros.clear();
  Clica(cancelar);
  EXPECT_EQ(Ultima(), "INFO|Emissao de CTe|CT-e já cancelado|");
  EXPECT_EQ(fake->Requests().size(), depois);
}
