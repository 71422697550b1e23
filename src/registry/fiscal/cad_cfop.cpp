/*
 * Supplies the CFOP registration screen and the settings of three lookups: CFOP, municipalities
 * and countries. The screen opens its dataset on construction, closes it on destruction and fills
 * the defaults of a new row. The lookup functions only build configurations; TConsNovoLogic later
 * picks a mode's condition, passes the typed text through its value function and binds the result
 * as :TEXTO.
 */
#include "registry/fiscal/cad_cfop.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "platform/util/text/text.h"

namespace registry {

// The dataset owner must be constructed before TCadNovoLogic, which keeps a reference to the
// dataset it is given.
TCadCFOPLogic::TCadCFOPLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(internal::NovoDataSet(dm.TRPrinc(), kSql, "CFOP", {"COD_CFO"})),
      TCadNovoLogic(dm, ai, *dono_, {{"COD_CFO", "Código"}, {"NOME_CFO", "Descrição"}},
                    std::string(data::funcoes::CFOP), kSql) {
  QCFOP().Open();
}

TCadCFOPLogic::~TCadCFOPLogic() { QCFOP().Close(); }

void TCadCFOPLogic::DepoisInserir() {
  auto& q = QCFOP();
  q.SetField("INF_COMPL_NF", "S");
  q.SetField("DESTACA_ICMS", "N");
  q.SetField("SAIR_REL_RESUMO_ALIQ", "S");
  q.SetField("TIPO", "S");
  q.SetField("REGISTRADO_ECF", "N");
  q.SetField("CALCULA_PIS_COFINS", "N");
  q.SetField("USA_CSOSN", "S");
}

namespace {

std::string Contem(const std::string& t) { return "%" + t + "%"; }
std::string Comeca(const std::string& t) { return t + "%"; }
// The code mode compares numbers: a text that is no number matches nothing.
std::string Numero(const std::string& t) {
  const std::string d = platform::util::OnlyNumber(t);
  // Nine digits, at most 999999999, fit a 32-bit integer; a ten-digit text becomes -1 instead of
  // overflowing the comparison.
  return d.empty() || d.size() > 9 ? std::string("-1") : d;
}

TConfigConsNovo PorModo(const std::string& campoNome, const std::string& campoCodigo) {
  TConfigConsNovo c;
  // The boxes type in capitals; the tables keep names as written.
  const std::string cond = "UPPER(" + campoNome + ") LIKE UPPER(:TEXTO)";
  // The text "SUL" becomes "%SUL%" here but "SUL%" in the next mode. An empty text keeps the
  // condition in both, so rows with a null name stay out.
  TModoConsulta chave{cond, campoNome, {}, {}, false, Contem};
  TModoConsulta nome{cond, campoNome, {}, {}, false, Comeca};
  // An empty text drops the condition and lists everything by code; otherwise Numero would turn it
  // into -1 and the list would be empty.
  TModoConsulta codigo{campoCodigo + " = :TEXTO", {}, {}, campoCodigo, true, Numero};
  c.consultas = {chave, nome, codigo};
  c.camposModo = {campoNome, campoNome, campoCodigo};
  c.campoCodigo = campoCodigo;
  return c;
}

}  // namespace

TConfigConsNovo ConfigConsCFOP() {
  TConfigConsNovo c = PorModo("NOME_CFO", "COD_CFO");
  c.caption = "Consulta de CFOP";
  c.nomeJanela = "FrmConsCFOP";
  c.sqlBase = "SELECT * FROM CFOP";
  c.tabela = "CFOP";
  c.colunas = {{"COD_CFO", "CFOP"}, {"NOME_CFO", "Descrição"}};
  return c;
}

TConfigConsNovo ConfigConsMunicipios() {
  TConfigConsNovo c = PorModo("DESCRICAO", "CODIGO_MUNICIPIO");
  c.caption = "Consulta de Municipios";
  c.nomeJanela = "FrmConsMunicipios";
  c.sqlBase = "SELECT * FROM MUNICIPIOS";
  c.tabela = "MUNICIPIOS";
  c.colunas = {{"CODIGO_MUNICIPIO", "Código"}, {"DESCRICAO", "Município"}, {"UF", "UF"}};
  return c;
}

TConfigConsNovo ConfigConsultaPais() {
  TConfigConsNovo c;
  c.caption = "Consulta Pais";
  c.sqlBase = "SELECT * FROM PAISES";
  TModoConsulta nome{"UPPER(DESCRICAO) LIKE UPPER(:TEXTO)", {}, {}, {}, false, Comeca};
  TModoConsulta codigo{"CAST(COD AS VARCHAR(12)) LIKE :TEXTO", {}, {}, {}, false, Comeca};
  // The modes are chosen by position, so the first two both search by the start of the name. In
  // the third, "1" becomes "1%" and finds 1, 10 and 105.
  c.consultas = {nome, nome, codigo};
  c.tabela = "PAISES";
  // The code mode has no entry, so its width is 0 and BtnOKClick applies its general text limit.
  c.camposModo = {"DESCRICAO", "DESCRICAO"};
  c.campoCodigo = "COD";
  c.colunas = {{"COD", "Código"}, {"DESCRICAO", "País"}};
  return c;
}

}  // namespace registry
