/*
 * Takes a new manifest from the choice of CT-e to a stored row that is then sent. The CT-e offered
 * are loaded first; leaving the first step turns the chosen rows into a key list, a cargo value
 * and a quantity, and the later steps fill the entry record and the route. Saving writes all of
 * this in one transaction and sends only after the commit. The code of the stored row is kept
 * between calls, so a second save updates that row instead of creating another.
 */
#include "issuing/mdfe/novo_mdfe.h"

#include <array>

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "issuing/mdfe/funcoes_mdfe.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"
#include "platform/util/types.h"

namespace app {

namespace pu = platform::util;
using data::TDialogKind;
using platform::db::TQuery;

const char* const TNovoMDFe::kTitulos[kPaginas] = {"Passo 1/3 - Selecione os CTe para o estado Desejado",
                                                    "Passo 2/3 - Selecione o Veículo e Condutor",
                                                    "Passo 3/3 - Percurso"};

namespace {
constexpr int kTentativasCodigo = 20;
// The left joins keep a CT-e whose start or end municipality is not in the table; its names then
// come back null. A null cancellation mark counts as not cancelled.
constexpr const char* kSqlCTes =
    "select C.COD, C.SERIE, C.NUMERO, C.DH_EMI, MI.DESCRICAO as MUN_INI, MI.UF as UF_INI, MF.DESCRICAO as "
    "MUN_FIM, MF.UF as UF_FIM, C.VALOR_PRESTACAO, C.ENVIO_CHAVE, C.CARGA_VALOR from CTE C "
    "left join MUNICIPIOS MI on MI.CODIGO_MUNICIPIO = C.INI_IBGE "
    "left join MUNICIPIOS MF on MF.CODIGO_MUNICIPIO = C.FIM_IBGE "
    "where C.COD_EMP = :COD_EMP and C.ENVIO_STATUS_TRANSMITIDA = 'S' and "
    "(C.ENVIO_STATUS_CANCELADO is null or C.ENVIO_STATUS_CANCELADO <> 'S') and "
    "C.PROTOCOLO is not null and C.PROTOCOLO <> '' order by C.SERIE desc, C.NUMERO desc";

// The position in this list is the unit code, so the order must not change: KG is 1 and LITROS is
// 4.
constexpr const char* kUnidades[] = {"M3", "KG", "TON", "UNIDADE", "LITROS", "MMBTU"};

// The layout's unit (0 m³ … 5 MMBTU) of a CT-e cargo row, as the CT-e
// itself declared it: its unit from the list, a unit outside it counting as
// units, then the measure's name where it names one.
int UnidadeCarga(const std::string& unidade, const std::string& descricao) {
  // The description is tested last and so overrides the unit: unit "UNIDADE" with description
  // "TON" gives 2, while "KG" with "PESO BRUTO" stays 1. The result stays within 0 to 5, which
  // callers rely on when they use it as an array index.
  const std::string u = pu::UpperCase(pu::Trim(unidade)), d = pu::UpperCase(pu::Trim(descricao));
  int r = 3;
  for (int k = 0; k < 6; ++k)
    if (u == kUnidades[k]) r = k;
  if (d == "KG") r = 1;
  else if (d == "M3") r = 0;
  else if (d == "TON") r = 2;
  else if (d == "LITROS") r = 4;
  else if (d == "CAIXA") r = 3;
  return r;
}
}  // namespace

TNovoMDFe::TNovoMDFe(data::TDM& DM) : DM_(DM) {
  // The default check captures this object, so the object has to stay in place for as long as the
  // hook may be called.
  Acesso = [this](const std::string& f, const std::string& t) { return DM_.Acesso(f, t); };
}

void TNovoMDFe::AbrirCTes() {
  // Selections are indexes into this list, so those made before a reload no longer apply after it.
  ctes_.clear();
  auto& tr = DM_.TRAux();
  // A transaction still open here is committed, not rolled back, so its pending changes are kept.
  if (tr.InTransaction()) tr.Commit();
  tr.Run([&] {
    TQuery q(tr, kSqlCTes);
    q.ParamByName("COD_EMP") = data::iEmp;
    q.Open();
    for (; !q.Eof(); q.Next()) {
      TCTe c;
      c.Cod = q.FieldByName("COD").AsInteger();
      c.Serie = q.FieldByName("SERIE").AsInteger();
      c.Numero = q.FieldByName("NUMERO").AsInteger();
      c.Emissao = q.FieldByName("DH_EMI").AsString();
      c.MunIni = pu::Trim(q.FieldByName("MUN_INI").AsString());
      c.UFIni = pu::Trim(q.FieldByName("UF_INI").AsString());
      c.MunFim = pu::Trim(q.FieldByName("MUN_FIM").AsString());
      c.UFFim = pu::Trim(q.FieldByName("UF_FIM").AsString());
      c.Total = q.FieldByName("VALOR_PRESTACAO").AsFloat();
      c.Chave = pu::Trim(q.FieldByName("ENVIO_CHAVE").AsString());
      c.CargaValor = q.FieldByName("CARGA_VALOR").AsFloat();
      ctes_.push_back(std::move(c));
    }
  });
}

bool TNovoMDFe::AdicionaCTes(const std::vector<int>& Selecionados) {
  // Emptied before any check, so a refused selection leaves no keys from an earlier one. Choosing
  // again after going back replaces the list instead of adding to it.
  lista_.clear();
  if (Selecionados.empty()) {
    DM_.UI().Inform("Selecione ao menos um CTe!", "CTe Não Selecionado", TDialogKind::Info);
    return false;
  }
  // Summed in currency precision, as the record keeps it.
  pu::Currency soma;
  std::vector<std::string> chaves;
  std::vector<const TCTe*> escolhidos;
  for (int i : Selecionados) {
    if (i < 0 || i >= static_cast<int>(ctes_.size())) continue;
    // These pointers point into ctes_, so the list must not be reloaded or resized before this
    // method ends.
    escolhidos.push_back(&ctes_[i]);
    lista_.emplace_back(ctes_[i].Chave, ctes_[i].Cod);
    chaves.push_back(ctes_[i].Chave);
    soma += pu::Currency::FromDouble(ctes_[i].CargaValor);
  }
  // One cargo is manifested once: a CT-e still in transit in another
  // manifest is refused here, naming that manifest.
  if (const auto linhas = CTeEmTransito(DM_, chaves, codigo_); !linhas.empty()) {
    // The transit check was given codigo_, so a manifest already stored by this window does not
    // block its own CT-e when the selection is repeated.
    std::string texto;
    for (const auto& l : linhas) texto += (texto.empty() ? "" : "\r") + l;
    AvisoMDFe(DM_.UI(), Mensagem::MDFeCTeEmTransito, {texto});
    lista_.clear();
    return false;
  }
  entrada_.CARGA_VALOR = soma.ToDouble();
  // Each chosen CT-e's cargo rows, by the layout's unit.
  struct TMedida {
    int unidade;
    bool bruto;  // named "PESO BRUTO"
    double quantidade;
  };
  // Shares its index with escolhidos: medidas[k] holds the cargo rows of the k-th chosen CT-e, and
  // stays empty when it has none.
  std::vector<std::vector<TMedida>> medidas(escolhidos.size());
  std::array<bool, 6> temUnidade{};
  auto& tr = DM_.TRAux();
  if (tr.InTransaction()) tr.Commit();
  tr.Run([&] {
    for (size_t k = 0; k < escolhidos.size(); ++k) {
      TQuery q(tr, "select UNIDADE, DESCRICAO, QUANTIDADE from CTE_CARGA where COD_EMP = :COD_EMP and COD_CTE = :COD "
                   "order by ORDEM");
      q.ParamByName("COD_EMP") = data::iEmp;
      q.ParamByName("COD") = escolhidos[k]->Cod;
      q.Open();
      for (; !q.Eof(); q.Next()) {
        const std::string descricao = q.FieldByName("DESCRICAO").AsString();
        const int u = UnidadeCarga(q.FieldByName("UNIDADE").AsString(), descricao);
        medidas[k].push_back({u, pu::UpperCase(pu::Trim(descricao)) == "PESO BRUTO",
                              q.FieldByName("QUANTIDADE").AsFloat()});
        temUnidade[static_cast<size_t>(u)] = true;
      }
    }
  });
  // Text that is not a number, or a code outside 0 to 5, falls back to 1 (KG).
  int unidade = pu::StrToIntDef(entrada_.CARGA_UNIDADE, 1);
  if (unidade < 0 || unidade > 5) unidade = 1;
  if (!temUnidade[static_cast<size_t>(unidade)]) {
    // The cargo given in one other unit only: the manifest takes that unit.
    int unica = -1, quantas = 0;
    for (int u = 0; u < 6; ++u)
      if (temUnidade[static_cast<size_t>(u)]) unica = u, ++quantas;
    // If the entry has KG and the rows give only LITROS, the unit becomes 4. If they give both M3
    // and TON there is no single answer, so KG stays and each CT-e is named below as having no
    // measure.
    if (quantas == 1) unidade = unica;
  }
  // Written back so that the stored unit is the one the quantity was summed in.
  entrada_.CARGA_UNIDADE = std::to_string(unidade);
  // A CT-e declares its weight several times (gross, the tax base's,
  // measured): each CT-e adds one measure, its gross weight in a weight unit
  // (or its only weight), its only measure in another unit. A CT-e without
  // such a measure adds nothing and is named, so the clerk types the total.
  const bool peso = unidade == 1 || unidade == 2;
  pu::Currency quantidade;
  std::string fora;
  for (size_t k = 0; k < escolhidos.size(); ++k) {
    std::vector<double> naUnidade, brutos;
    for (const auto& m : medidas[k]) {
      if (m.unidade != unidade) continue;
      naUnidade.push_back(m.quantidade);
      if (m.bruto) brutos.push_back(m.quantidade);
    }
    // With KG rows "PESO BRUTO" 1000 and another weight of 1200, only the gross 1000 counts. With
    // no gross row, a single KG row of 800 counts as it is.
    const std::vector<double>& unica = peso && !brutos.empty() ? brutos : naUnidade;
    // Exactly one measure is required. Two KG rows without a gross one, or two gross rows, are
    // ambiguous, so the CT-e is named instead of being added twice.
    if (unica.size() == 1) {
      quantidade += pu::Currency::FromDouble(unica[0]);
      continue;
    }
    const TCTe& c = *escolhidos[k];
    fora += (fora.empty() ? "" : "\r") + std::string("CTe ") + std::to_string(c.Serie) + "/" +
            std::to_string(c.Numero) + " (" + c.Chave + ")";
  }
  // Replaces any quantity typed before and covers only the CT-e that gave a measure. The message
  // that follows does not stop the step.
  entrada_.CARGA_QUANT = quantidade.ToDouble();
  if (!fora.empty())
    AvisoMDFe(DM_.UI(), Mensagem::MDFeQuantidadeSemCTe,
              {std::string(peso ? "o peso bruto em " : "a medida em ") + kUnidades[unidade], fora});
  return true;
}

bool TNovoMDFe::Avancar(const std::vector<int>& Selecionados) {
  if (!PodeAvancar()) return false;
  // Only leaving the first step uses the selection; if it is refused, the page does not change.
  if (pagina_ == 0 && !AdicionaCTes(Selecionados)) return false;
  ++pagina_;
  return true;
}

void TNovoMDFe::Voltar() {
  // Going back keeps the entries, but leaving the first step again recalculates the cargo value
  // and quantity over anything typed there.
  if (PodeVoltar()) --pagina_;
}

bool TNovoMDFe::AdicionaPercurso(const std::string& UF) {
  const std::string uf = pu::Trim(UF);
  if (uf.empty()) return false;
  // The comparison is exact after trimming: with start state "SP", " SP " is refused.
  if (uf == entrada_.UF_INI || uf == entrada_.UF_FIM) {
    DM_.UI().Inform("Os Estados de Origem e Destino não podem conter no percurso!", "Não Informar",
                    TDialogKind::Info);
    return false;
  }
  // The order of the calls is the order of the route, stored later as ORDEM.
  percurso_.push_back(uf);
  return true;
}

void TNovoMDFe::RemovePercurso(int i) {
  // An index outside the list, such as -1 for no current row, does nothing.
  if (i >= 0 && i < static_cast<int>(percurso_.size())) percurso_.erase(percurso_.begin() + i);
}

// Returns true only when the send hook reports success. If the send fails the row stays stored and
// codigo_ keeps its code, so the next call takes the update path.
bool TNovoMDFe::GravarMDFe() {
  auto& ui = DM_.UI();
  // The wizard inserts a manifest and sends it: as the MDF-e screen's own insert.
  bool permitido = !Acesso;
  try {
    // The short circuit keeps an empty hook from being called, which would throw. An exception
    // from the check gets its own message, apart from a plain refusal.
    permitido = permitido || Acesso(std::string(data::funcoes::MDFe), "I");
  } catch (const std::exception& ex) {
    ui.Inform("Não foi possível inserir o MDFe!", "Erro MDFe", TDialogKind::Erro, ex.what());
    return false;
  }
  if (!permitido) {
    AvisoMDFe(ui, Mensagem::SemPermissao);
    return false;
  }
  auto& tr = DM_.Conec().Transaction("TTransMDFe");
  const auto& e = entrada_;
  // A working copy: codigo_ changes only after a commit, so a failed attempt cannot leave the
  // window pointing at a row that was rolled back.
  int32_t codigo = codigo_;
  for (int tentativa = 1; tentativa <= kTentativasCodigo; ++tentativa) {
    if (tr.InTransaction()) tr.Commit();
    tr.StartTransaction();
    // Tracks the stage for the catch block: 3 is the manifest row, 5 the CT-e keys, 6 the route.
    // It picks the error text and limits the retry to stage 3.
    int passo = 3;
    std::string item;
    try {
      const bool novo = codigo == 0;
      if (novo) {
        TQuery m(tr, "select max(CODIGO) from MDFE_NEW");
        m.Open();
        // The highest code is read across all companies. If two workstations both read 41, both
        // try 42; the second fails on the key, starts a new transaction, and can then read 42 and
        // take 43.
        codigo = m.Field(0).AsInteger(0) + 1;
      }
      // A new row is a plain insert: a code another workstation took first
      // fails on the key and is taken again, never overwritten. A later
      // "Concluir" changes only this window's row while it is unanswered.
      const std::string colunas =
          "TP_EMI = :TP_EMI, MODELO = 58, DH_EMI = :DH_EMI, UF_INI = :UF_INI, UF_FIM = :UF_FIM, "
          "CARGA_VALOR = :CARGA_VALOR, CARGA_UNID = :CARGA_UNID, CARGA_QUANT = :CARGA_QUANT, INFO_ADD = :INFO_ADD, "
          "COD_VEIC = :COD_VEIC, COD_COND = :COD_COND, PRODPRED_TPCARGA = :PRODPRED_TPCARGA, "
          "PRODPRED_XPROD = :PRODPRED_XPROD, PRODPRED_EAN = :PRODPRED_EAN, PRODPRED_NCM = :PRODPRED_NCM, "
          "PRODPRED_CEPCARGA = :PRODPRED_CEPCARGA, PRODPRED_CEPDESCARGA = :PRODPRED_CEPDESCARGA, MODULO = 1";
      // Both statements use the same parameter names, so one set of bindings serves either. A new
      // column has to go into the insert, into colunas and into the bindings below.
      TQuery q(tr, novo ? "insert into MDFE_NEW (CODIGO, COD_EMP, TP_EMI, MODELO, DH_EMI, UF_INI, UF_FIM, "
                          "CARGA_VALOR, CARGA_UNID, CARGA_QUANT, INFO_ADD, COD_VEIC, COD_COND, PRODPRED_TPCARGA, "
                          "PRODPRED_XPROD, PRODPRED_EAN, PRODPRED_NCM, PRODPRED_CEPCARGA, PRODPRED_CEPDESCARGA, "
                          "MODULO, STATUS_GERAL) values (:CODIGO, :COD_EMP, :TP_EMI, 58, :DH_EMI, :UF_INI, :UF_FIM, "
                          ":CARGA_VALOR, :CARGA_UNID, :CARGA_QUANT, :INFO_ADD, :COD_VEIC, :COD_COND, "
                          ":PRODPRED_TPCARGA, :PRODPRED_XPROD, :PRODPRED_EAN, :PRODPRED_NCM, :PRODPRED_CEPCARGA, "
                          ":PRODPRED_CEPDESCARGA, 1, 0)"
                        : "update MDFE_NEW set " + colunas +
                              " where CODIGO = :CODIGO and COD_EMP = :COD_EMP and coalesce(RET_STATUS, 0) = 0 and "
                              "coalesce(STATUS_GERAL, 0) = 0");
      // A code of 0 means nothing was chosen and is stored as NULL.
      auto nulo = [](int32_t v) { return v == 0 ? QVariant() : QVariant(v); };
      q.ParamByName("CODIGO") = codigo;
      q.ParamByName("COD_EMP") = data::iEmp;
      q.ParamByName("TP_EMI") = e.TIPO;
      // Taken anew at each save, so a corrected manifest gets a new issue time when it is stored
      // again.
      q.ParamByName("DH_EMI") = DM_.MDFe().DataHoraEmitente();
      q.ParamByName("UF_INI") = e.UF_INI;
      q.ParamByName("UF_FIM") = e.UF_FIM;
      q.ParamByName("CARGA_VALOR") = e.CARGA_VALOR;
      q.ParamByName("CARGA_UNID") = pu::StrToIntDef(e.CARGA_UNIDADE, 1);
      q.ParamByName("CARGA_QUANT") = e.CARGA_QUANT;
      q.ParamByName("INFO_ADD") = e.INFO_ADD;
      q.ParamByName("COD_VEIC") = nulo(e.COD_VEICULO);
      q.ParamByName("COD_COND") = nulo(e.COD_CONDUTOR);
      q.ParamByName("PRODPRED_TPCARGA") = nulo(e.PRODPRED_TPCARGA);
      q.ParamByName("PRODPRED_XPROD") = e.PRODPRED_XPROD;
      q.ParamByName("PRODPRED_EAN") = e.PRODPRED_EAN;
      q.ParamByName("PRODPRED_NCM") = e.PRODPRED_NCM;
      q.ParamByName("PRODPRED_CEPCARGA") = e.PRODPRED_CEPCARGA;
      q.ParamByName("PRODPRED_CEPDESCARGA") = e.PRODPRED_CEPDESCARGA;
      q.ExecSQL();
      // The update's conditions match no row once an answer or a general status is recorded, so
      // nothing is changed and the send is not reached.
      if (!novo && q.RowsAffected() != 1) {
        tr.Rollback();
        ui.Inform("MDFe já foi enviada!", "MDFe", TDialogKind::Info);
        return false;
      }
      // The child rows are replaced as a whole, so a CT-e or state dropped since the last save
      // does not linger. In MDFE_NEW_CTE the column COD_CTE holds the manifest's code, not a
      // CT-e's.
      for (const char* sql : {"delete from MDFE_NEW_CTE where COD_CTE = :COD_MDFE",
                              "delete from MDFE_NEW_PERCURSO where COD_MDFE = :COD_MDFE"}) {
        TQuery d(tr, sql);
        d.ParamByName("COD_MDFE") = codigo;
        d.ExecSQL();
      }
      passo = 5;
      int ordem = 0;
      for (const auto& [chave, cod] : lista_) {
        // Remembered so that the error message can name the key, or below the state, that failed.
        item = chave;
        TQuery i(tr, "insert into MDFE_NEW_CTE (COD_CTE, CHAVE, ORDEM) values (:COD_CTE, :CHAVE, :ORDEM)");
        i.ParamByName("COD_CTE") = codigo;
        i.ParamByName("CHAVE") = chave;
        i.ParamByName("ORDEM") = ++ordem;
        i.ExecSQL();
      }
      passo = 6;
      // The route has its own numbering, which also starts at 1.
      ordem = 0;
      for (const auto& uf : percurso_) {
        item = uf;
        TQuery i(tr, "insert into MDFE_NEW_PERCURSO (COD_MDFE, ORDEM, UF) values (:COD_MDFE, :ORDEM, :UF)");
        i.ParamByName("COD_MDFE") = codigo;
        i.ParamByName("ORDEM") = ++ordem;
        i.ParamByName("UF") = uf;
        i.ExecSQL();
      }
      tr.Commit();
      codigo_ = codigo;
      break;
    } catch (const std::exception& ex) {
      // A failing rollback is swallowed so that the first error is the one reported.
      try {
        tr.Rollback();
      } catch (...) {
      }
      const auto* db = dynamic_cast<const platform::db::EDatabaseError*>(&ex);
      // Only a new row's code can collide, so the retry needs an unsaved window, a key or update
      // conflict at stage 3, and an attempt left. Any other error, or a collision on the twentieth
      // attempt, is shown and ends the save.
      if (passo == 3 && codigo_ == 0 && db && (db->IsUniqueViolation() || db->IsUpdateConflict()) &&
          tentativa < kTentativasCodigo) {
        codigo = 0;  // taken by another workstation meanwhile
        continue;
      }
      const std::string texto = passo == 3   ? "Não foi possível inserir o MDFe!"
                                : passo == 5 ? "Erro ao Inserir CTe no MDFe!\r\n" + item
                                             : "Erro ao Inserir Percurso no MDFe!\r\n" + item;
      ui.Inform(texto, "Erro MDFe", TDialogKind::Erro, ex.what());
      return false;
    }
  }
  if (codigo_ == 0) return false;
  // Runs after the commit, so a failed send does not undo the stored manifest. Without a hook the
  // result is false and the window stays open.
  return EnviaMDFe ? EnviaMDFe(codigo_) : false;
}

}  // namespace app
