// Employees, vehicles and CFOP, and their lookups and those of municipalities.
#include <QDate>

#include "registry/fiscal/cad_cfop.h"
#include "registry/frota/cad_veiculos.h"
#include "registry/pessoas/cad_funcionario.h"
#include "registry_fixture.h"

namespace {

using namespace registry;
using platform::db::TDataSet;
using platform::db::TDataSetState;
using registry_test::Cadastro;

using Cadastros = Cadastro;

// Runs one whole insert through the logic's own buttons and returns the saved row's code, read
// from the first grid column. It gives -1 when the insert never opened or the save did not end in
// dsBrowse, so a failure shows up as a wrong code in the caller's comparison.
int Grava(TCadNovoLogic& t, const std::function<void(TDataSet&)>& preenche) {
  t.novoClick();
  if (t.DSPadrao().State() != TDataSetState::dsInsert) return -1;
  preenche(t.DSPadrao());
  t.gravarClick();
  return t.DSPadrao().State() == TDataSetState::dsBrowse ? t.DSPadrao().FieldByName(t.Colunas()[0].field).AsInteger() : -1;
}

TEST_F(Cadastros, VehicleCodesCountPerCompany) {
  Exec("INSERT INTO EMPRESA (COD_EMP, RAZAO_EMP) VALUES (2, 'OUTRA')");
  // Each call returns a filler for Grava. The inner lambda copies the pointer, which stays valid
  // because the plates are string literals.
  auto placa = [](const char* p) { return [p](TDataSet& q) { q.SetField("PLACA", p); }; };
  {
    TCadVeiculosLogic t(*dm_, ai_);
    t.FormShow();
    EXPECT_EQ(Grava(t, placa("AAA1111")), 1) << Ultima();
    EXPECT_EQ(Grava(t, placa("AAA2222")), 2);
    EXPECT_EQ(t.QVeiculos().FieldByName("COD_EMP").AsInteger(), 1);
  }
  // The current company is a global. It changes before the second logic is built, so that logic's
  // list and its next code both belong to company 2.
  data::iEmp = 2;
  TCadVeiculosLogic t(*dm_, ai_);
  t.FormShow();
  EXPECT_EQ(t.QVeiculos().RecordCount(), 0);  // the other company's vehicles are not listed
  EXPECT_EQ(Grava(t, placa("BBB1111")), 1);   // codes restart in each company
  // AAA1111 and BBB1111 both hold code 1, so COD alone does not identify a vehicle; the company is
  // needed too.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM VEICULOS WHERE COD = 1"), "2");
  // An empty filter turns into a bare "%", which matches every plate. One row out of the three
  // stored shows that the company condition still applies.
  t.btnFiltroClick("");
  EXPECT_EQ(t.edtFiltro, "%");
  EXPECT_EQ(t.QVeiculos().RecordCount(), 1);
}

TEST_F(Cadastros, OwnerPanelShowsForThirdPartyVehicles) {
  TCadVeiculosLogic t(*dm_, ai_);
  t.FormShow();
  t.novoClick();
  auto& q = t.QVeiculos();
  EXPECT_EQ(q.FieldByName("PROPRIEDADE_VEIC").AsString(), "P");
  EXPECT_FALSE(t.pnlPropVisivel());
  // Writing the field is enough to switch the panel, in both directions; no control has to be
  // clicked.
  q.SetField("PROPRIEDADE_VEIC", "T");  // "Veículo Próprio" unchecked
  EXPECT_TRUE(t.pnlPropVisivel());
  q.SetField("PROPRIEDADE_VEIC", "P");
  EXPECT_FALSE(t.pnlPropVisivel());
  EXPECT_EQ(OpcoesRodado()[2].caption, "Cavalo Mecânico");
  EXPECT_EQ(OpcoesCarroceria()[3].caption, "Granelera");
}

TEST_F(Cadastros, EmployeesStartAtOneAndToday) {
  TCadFuncionarioLogic t(*dm_, ai_);
  t.FormShow();
  EXPECT_EQ(Grava(t, [](TDataSet& q) {
              // The callback runs between novoClick and gravarClick, so the date is already in the
              // row before anything is saved.
              EXPECT_EQ(q.FieldByName("DATA_ADM_FUN").AsDate(), QDate::currentDate());
              q.SetField("NOME_FUN", "JOSE MOTORISTA");
            }),
            1)
      << Ultima();
  // Code 5 goes in behind the logic's back. The next save must give 6, the highest stored code
  // plus one; counting the two rows would give 3, and continuing from the last save would give 2.
  Exec("INSERT INTO FUNCIONARIO (COD_FUN, NOME_FUN) VALUES (5, 'ANA')");
  EXPECT_EQ(Grava(t, [](TDataSet& q) { q.SetField("NOME_FUN", "PEDRO"); }), 6);
  TConsNovosLogic c(dm_->TRPrinc(), ConfigConsFuncionario());
  int escolhido = 0;
  c.Destinos.Liga(TTagConsulta::FuncionarioViagem, [&](const TDataSet& d) { escolhido = d.FieldByName("COD_FUN").AsInteger(); });
  c.FormShow();
  c.Dados().FetchAll();
  EXPECT_EQ(c.Dados().RecordCount(), 3);
  c.Filtra("");
  EXPECT_EQ(c.Dados().RecordCount(), 3);  // every employee with a name
  // Only PEDRO matches, so the row handed to the callback is the one with code 6.
  c.Filtra("PED");
  c.Tag = 1;
  ASSERT_TRUE(c.Escolhe());
  EXPECT_EQ(escolhido, 6);
  c.Tag = 0;
  EXPECT_FALSE(c.Escolhe());  // the CT-e screen is not there: nothing written
  // A text longer than the column finds nothing instead of failing.
  c.Filtra(std::string(300, 'P'));
  c.Dados().FetchAll();
  EXPECT_EQ(c.Dados().RecordCount(), 0);
}

TEST_F(Cadastros, CFOPFixedValuesAndDuplicateCode) {
  TCadCFOPLogic t(*dm_, ai_);
  t.FormShow();
  // Here the user types the code, unlike vehicles and employees, and the save must keep it as
  // typed.
  EXPECT_EQ(Grava(t,
                  [](TDataSet& q) {
                    q.SetField("COD_CFO", 9999);
                    q.SetField("NOME_CFO", "TESTE");
                  }),
            9999);
  // One letter per column, in the order selected: DESTACA_ICMS is N, SAIR_REL_RESUMO_ALIQ is S,
  // and so on. A null in any of them would make the whole concatenation null and fail the
  // comparison.
  EXPECT_EQ(Valor("SELECT DESTACA_ICMS || SAIR_REL_RESUMO_ALIQ || TIPO || REGISTRADO_ECF || CALCULA_PIS_COFINS || "
                  "USA_CSOSN FROM CFOP WHERE COD_CFO = 9999"),
            "NSSNNS");
  // Grava would only report -1 here, so the steps are written out to leave the pending row and the
  // message open to checks.
  t.novoClick();
  t.DSPadrao().SetField("COD_CFO", 9999);
  t.DSPadrao().SetField("NOME_CFO", "DE NOVO");
  t.gravarClick();
  EXPECT_EQ(t.DSPadrao().State(), TDataSetState::dsInsert);  // refused by the database, still pending
  EXPECT_EQ(ai_.registros.back().titulo, "Murvalta - Erros");
  // Told in Portuguese; the engine's own words only under "Leia mais".
  EXPECT_EQ(ai_.registros.back().texto, app::Catalogo(app::Mensagem::BaseRecusou).texto);
  EXPECT_NE(ai_.registros.back().detalhes.find("violation of PRIMARY or UNIQUE KEY"), std::string::npos)
      << ai_.registros.back().detalhes;
}

TEST_F(Cadastros, LookupsByMode) {
  TConsNovoLogic cfop(*dm_, ConfigConsCFOP(), &dm_->QCFOP());
  cfop.FormShow();
  // The mode is a position in this lookup's own combo: 2 is the code here, while the customer
  // lookup has its code at 0.
  cfop.ComboConsChange(2);
  cfop.BtnOKClick();  // code mode, empty: everything by code
  // The reference is taken once and read again after the next search, so BtnOKClick has to refill
  // this same dataset.
  auto& d = cfop.Dados();
  ASSERT_GT(d.RecordCount(), 1);
  EXPECT_LT(d.ValueAt(0, d.FieldIndex("COD_CFO")).AsInteger(), d.ValueAt(1, d.FieldIndex("COD_CFO")).AsInteger());
  cfop.SetEdtCons("5353");
  cfop.BtnOKClick();
  ASSERT_EQ(d.RecordCount(), 1);
  int cfopEscolhido = 0;
  cfop.Destinos.Liga(TTagConsulta::CFOPCTe, [&](const TDataSet& r) { cfopEscolhido = r.FieldByName("COD_CFO").AsInteger(); });
  EXPECT_TRUE(cfop.Escolhe());
  EXPECT_EQ(cfopEscolhido, 5353);
  cfop.FormClose();

  TConsNovoLogic m(*dm_, ConfigConsMunicipios(), &dm_->QMunicipio());
  m.FormShow();
  m.ComboConsChange(1);  // "Nome": begins with
  m.SetEdtCons("CURITIBA");
  m.BtnOKClick();
  m.Dados().FetchAll();
  // The text was typed in capitals and the names are stored as "Curitiba", so the search ignores
  // case. rfind from position 0 equals 0 only when the name starts with the word.
  for (int i = 0; i < m.Dados().RecordCount(); ++i)
    EXPECT_EQ(m.Dados().ValueAt(i, m.Dados().FieldIndex("DESCRICAO")).AsString().rfind("Curitiba", 0), 0u);
  m.ComboConsChange(0);  // "Palavra Chave": contains
  m.SetEdtCons("RITIBA");
  m.BtnOKClick();
  EXPECT_GE(m.Dados().RecordCount(), 1);
  m.Tag = 1;  // the CT-e's start municipality: nothing written back
  EXPECT_FALSE(m.Escolhe());
  m.FormClose();
  // FormClose writes the mode, so this read comes after it. The value is the last mode chosen, 0,
  // and not the 1 used before.
  EXPECT_EQ(dm_->LeIni("zerivuzozav.ini", "PosicaoCombobox", "FrmConsMunicipios.ComboCons"), "0");
}

// A failed read of the next code shows its own error and abandons the save.
class CodigoIlegivel : public TCadFuncionarioLogic {
public:
  using TCadFuncionarioLogic::TCadFuncionarioLogic;
  // The query fails because the table does not exist. The last argument is expected in the
  // message's details, not in its main text.
  int Le() { return ProximoCodigo("TABELA_QUE_NAO_EXISTE", "COD", {}, {}, "Erro interno ao buscar ultimo código para o CTe"); }
};

TEST_F(Cadastros, UnreadableNextCodeShowsItsError) {
  CodigoIlegivel t(*dm_, ai_);
  // Zero cannot be mistaken for a generated code, since those start at one.
  EXPECT_EQ(t.Le(), 0);
  ASSERT_FALSE(ai_.registros.empty());
  const auto& r = ai_.registros.back();
  EXPECT_EQ(r.tipo + "|" + r.titulo + "|" + r.texto, "ERRO|Murvalta - Erros|Erro ao Buscar ultimo código");
  EXPECT_NE(r.detalhes.find("Erro interno ao buscar ultimo código para o CTe"), std::string::npos);
  EXPECT_NE(r.detalhes.find("TABELA_QUE_NAO_EXISTE"), std::string::npos) << r.detalhes;
}

}  // namespace
