/*
 * Keeps a CT-e and its detail rows in step with what the document's stored state allows. One
 * dataset holds the document, and each detail table has a TGradeCte whose dialog writes pass
 * through hooks that re-read the document under a lock in the same transaction. TEmissaoLogic sets
 * those hooks in its constructor and clears them before its datasets close. Typed values reach the
 * document only while it is in insert or edit, and a change of services, CST or rate leads to the
 * ICMS calculation. Change and delete clicks test the state first, then hand over to
 * TCadNovoLogic.
 */
#include "issuing/cte/emissao/emissao.h"

#include <QDateTime>
#include <charconv>
#include <algorithm>
#include <map>
#include <random>

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/login_context.h"
#include "dfe/util.h"
#include "issuing/cte/icms.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/util/text/text.h"

namespace app {

using platform::db::TDataSet;
using platform::db::TDataSetState;
using platform::db::TQuery;
using platform::db::TTransaction;

namespace {

constexpr size_t kObs = 2000;

// Trimmed so that "S " compares equal to "S" and a column holding only blanks counts as empty.
std::string T(const TDataSet& q, const char* campo) {
  return platform::util::Trim(q.FieldByName(campo).AsString());
}

// The columns that say a CT-e was numbered, sent, authorised, cancelled or voided.
const char* const kEstadoCte[] = {"NUMERO", "ENVIO_CHAVE", "ENVIO_STATUS_TRANSMITIDA", "ENVIO_STATUS_RECEBIDO",
                                  "ENVIO_STATUS_CANCELADO", "PROTOCOLO", "JUSTIFICA_CANCEL"};

// What the stored state of a CT-e row says happened to it; empty for a draft.
template <class Q>
std::string MotivoDoEstado(Q& q) {
  // The furthest step is tested first, because a later state keeps the columns of the earlier
  // ones: a row with a NUMERO and a PROTOCOLO is "autorizado", not "numerado". It is a template
  // because both the open dataset and a separate TQuery are passed in.
  if (!platform::util::Trim(q.FieldByName("PROTOCOLO").AsString()).empty()) return "autorizado";
  if (platform::util::Trim(q.FieldByName("ENVIO_STATUS_TRANSMITIDA").AsString()) == "S") return "transmitido";
  if (!q.FieldByName("NUMERO").IsNull()) return "numerado";
  return {};
}

bool Editando(const TDataSet& q) {
  return q.State() == TDataSetState::dsInsert || q.State() == TDataSetState::dsEdit;
}

// Cuts at a character boundary: OBS is UTF-8 text of at most 2000 characters.
std::string Primeiros(const std::string& s, size_t n) {
  const auto u = QString::fromStdString(s);
  // The length is measured on the QString, where "ç" counts once; in the UTF-8 string it takes two
  // bytes, so a byte count would cut accented text too early and could split a letter.
  return u.size() <= static_cast<qsizetype>(n) ? s : u.left(static_cast<qsizetype>(n)).toStdString();
}

// `extra` is glued on straight after the where clause, so it must begin with a space and then
// "and" or "order by".
std::string SqlGrade(const std::string& tabela, const std::string& extra = {}) {
  return "select * from " + tabela + " where COD_EMP = :cod_emp and COD_CTE = :cod_cte" + extra;
}

// An nfTipo of -1 means the SQL has no :nf_tipo parameter; Abrir binds it, and Novo writes
// NF_TIPO, only from 0 upwards.
TGradeCte::TConfig Cfg(const std::string& tabela, const std::string& sql, bool maiuscula = false, int nfTipo = -1) {
  return {tabela, sql, maiuscula ? "Erro ao buscar Sequencia" : "Erro ao buscar sequencia", nfTipo, false};
}

const char* const kTituloGrade = "Emissor de CT-e";

}  // namespace

const char* TextoEstadoCte(TEstadoCte e) {
  switch (e) {
    case TEstadoCte::Novo: return "Novo";
    case TEstadoCte::Salvo: return "Salvo";
    case TEstadoCte::Numerado: return "Numerado";
    case TEstadoCte::Transmitido: return "Transmitido";
    case TEstadoCte::Autorizado: return "Autorizado";
    case TEstadoCte::Cancelado: return "Cancelado";
    case TEstadoCte::Inutilizado: return "Inutilizado";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "";
}

// The order decides, as a row keeps the marks of earlier steps. Cancelled wins over voided, and
// voided over authorised. Authorised needs both the received flag and a protocol: a row with
// NUMERO 120, transmitted "S" and no protocol comes out as Transmitido. A closed or empty dataset,
// or a row without COD, is Novo.
TEstadoCte EstadoCte(const TDataSet& q) {
  if (!q.Active() || q.IsEmpty() || q.FieldByName("COD").IsNull()) return TEstadoCte::Novo;
  if (T(q, "ENVIO_STATUS_CANCELADO") == "S") return TEstadoCte::Cancelado;
  if (T(q, "JUSTIFICA_CANCEL") == "INUTILIZADA") return TEstadoCte::Inutilizado;
  if (T(q, "ENVIO_STATUS_RECEBIDO") == "S" && !T(q, "PROTOCOLO").empty()) return TEstadoCte::Autorizado;
  if (T(q, "ENVIO_STATUS_TRANSMITIDA") == "S") return TEstadoCte::Transmitido;
  if (!q.FieldByName("NUMERO").IsNull()) return TEstadoCte::Numerado;
  return TEstadoCte::Salvo;
}

// Each pair is built from the flags alone, so it can be computed for a row that is not current.
// With transmitted, cancelled and e-mail all "S" and a protocol present, the result is {1,5},
// {0,41}, {2,23}. The pair {5,77} appears for a transmitted row that has a key but still no
// protocol.
std::vector<TIconeStatus> IconesStatus(const std::string& justificaCancel, const std::string& cancelado,
                                       const std::string& transmitida, const std::string& email,
                                       const std::string& protocolo, const std::string& chave) {
  using platform::util::Trim;
  // Tested before the transmitted flag because such a row may never have been transmitted and
  // would otherwise get the pair of an unsent one.
  if (Trim(justificaCancel) == "INUTILIZADA" && Trim(cancelado) == "S") return {{0, 41}};
  if (Trim(transmitida) != "S") return {{3, 5}};
  std::vector<TIconeStatus> r{{1, 5}};
  if (Trim(cancelado) == "S") r.push_back({0, 41});
  if (Trim(email) == "S") r.push_back({2, 23});
  if (Trim(protocolo).empty() && !Trim(chave).empty()) r.push_back({5, 77});
  return r;
}

// The typed text has priority over the company's: with 1990 characters typed and 50 from the
// company, only the first 10 of the latter fit in the 2000. Without a company text the typed one
// comes back uncut.
std::string ObservacaoGravada(const std::string& obs, const std::string& observacaoEmpresa) {
  if (observacaoEmpresa.empty()) return obs;
  return Primeiros(Primeiros(obs, kObs) + observacaoEmpresa, kObs);
}

// The stored number is the index into the names, 0 for "Remetente" to 5 for "Tomador". Null, and a
// number outside 0 to 5, give an empty text instead of reading past the array.
std::string ResSeguro(const platform::db::TValue& responsavel) {
  static const char* const nomes[] = {"Remetente", "Expedidor", "Recebedor", "Destinatário", "Emitente", "Tomador"};
  if (responsavel.IsNull()) return {};
  const int r = responsavel.AsInteger(-1);
  return r >= 0 && r <= 5 ? nomes[r] : std::string();
}

// The result tells whether the text was acceptable, not whether there is a number: blank text
// returns true with `valor` unset, which callers store as null. False means the text could not be
// read in the given format.
bool NumeroDigitado(const std::string& texto, std::optional<double>& valor, const platform::ui::TFormatoNumero& formato) {
  valor.reset();
  if (platform::util::Trim(texto).empty()) return true;
  valor = platform::ui::LeNumero(texto, formato);
  return valor.has_value();
}

const std::vector<std::pair<int, std::string>>& TiposDocAnt() {
  static const std::vector<std::pair<int, std::string>> t{{7, "ATRE"}, {8, "DTA"},  {9, "CAI"}, {10, "CCPI"},
                                                          {11, "CA"},  {12, "TIF"}, {13, "BL"}};
  return t;
}

// ---- detail grids ----

TGradeCte::TGradeCte(data::TDM& dm, app::IAskInform& ai, TConfig c)
    : dm_(dm), ai_(ai), c_(std::move(c)), q_(std::make_unique<TDataSet>(dm.TRPrinc(), c_.sql)) {
  // Posts go to this one table by its three-part key, because some grids' queries join other
  // tables just for display, as Veiculos does for PLACA.
  q_->SetUpdateTable(c_.tabela, {"COD_CTE", "COD_EMP", "ORDEM"});
  // Insert and edit leave botoes_ as it was; only a closed dataset turns it off and only browse
  // turns it on.
  q_->OnStateChange = [this](TDataSet& q) {
    if (!q.Active()) botoes_ = false;
    else if (q.State() == TDataSetState::dsBrowse) botoes_ = true;
  };
}

// The handler captures `this`, so it is removed before the dataset itself is destroyed.
TGradeCte::~TGradeCte() { q_->OnStateChange = nullptr; }

void TGradeCte::Abrir(int codCte) {
  codCte_ = codCte;
  q_->Close();
  // A document not yet saved has no code, so the grid stays closed, and Novo, Alterar and Excluir
  // refuse a closed grid.
  if (codCte <= 0) return;
  q_->ParamByName("cod_emp") = data::iEmp;
  q_->ParamByName("cod_cte") = codCte;
  if (c_.nfTipo >= 0) q_->ParamByName("nf_tipo") = c_.nfTipo;
  if (c_.eletronico >= 0) q_->ParamByName("ELET") = c_.eletronico;
  q_->Open();
}

void TGradeCte::Fechar() { q_->Close(); }

// Shared by Novo and Alterar. AntesGravar may refuse the row; then the document check and the Post
// run inside one transaction, so a lock taken by the check still holds when the row is written.
// Exceptions pass to the caller, which cancels the row and shows the message. DepoisMudar runs
// only after a write that was not refused.
bool TGradeCte::Grava() {
  if (AntesGravar && !AntesGravar(*q_)) return false;
  std::string motivo;
  q_->Transaction().Run([&] {
    if (DocumentoMudou) motivo = DocumentoMudou(q_->Transaction());
    // AntesGravar can return true after having cancelled or deleted the row itself, as the
    // services' hook does; the state test avoids posting a row that is no longer open.
    if (motivo.empty() && Editando(*q_)) q_->Post();
  });
  if (!motivo.empty()) {
    // The row is given up before the callback, which shows a message and may refresh the document.
    if (Editando(*q_)) q_->Cancel();
    if (DocumentoRecusado) DocumentoRecusado(motivo);
    return false;
  }
  if (DepoisMudar) DepoisMudar();
  return true;
}

// The row is appended first so that the dialog edits it directly, and the sequence is asked for
// only once the dialog is accepted. The keys are filled in afterwards, so a dialog callback cannot
// rely on COD_CTE, ORDEM or NF_TIPO being set. Every failure cancels the appended row and returns
// false.
bool TGradeCte::Novo(const TDialogo& dialogo) {
  if (!q_->Active() || codCte_ <= 0) return false;
  q_->Append();
  if (!dialogo(*q_)) {
    q_->Cancel();
    return false;
  }
  int ordem = 0;
  try {
    std::string tabela = c_.tabela;
    for (auto& ch : tabela) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ordem = dm_.BuscaUltimoCodigo(tabela, "ordem", "cod_cte", "cod_emp", std::to_string(codCte_),
                                  std::to_string(data::iEmp));
  } catch (const std::exception&) {
    // An exception is turned into the same value as "no number found", so both end in the grid's
    // own sequence message.
    ordem = 0;
  }
  if (ordem <= 0) {
    ai_.Inform(c_.erroSequencia, kTituloGrade, data::TDialogKind::Erro);
    q_->Cancel();
    return false;
  }
  q_->SetField("COD_CTE", codCte_);
  q_->SetField("COD_EMP", data::iEmp);
  q_->SetField("ORDEM", ordem);
  if (c_.nfTipo >= 0) q_->SetField("NF_TIPO", c_.nfTipo);
  try {
    return Grava();
  } catch (const std::exception& e) {
    q_->Cancel();
    ai_.Inform(e.what(), kTituloGrade, data::TDialogKind::Erro);
    return false;
  }
}

bool TGradeCte::Alterar(const TDialogo& dialogo) {
  // ORDEM is part of the update key, so a row without it cannot be addressed in the table.
  if (!q_->Active() || q_->IsEmpty() || q_->FieldByName("ORDEM").IsNull()) return false;
  q_->Edit();
  if (!dialogo(*q_)) {
    q_->Cancel();
    return false;
  }
  try {
    return Grava();
  } catch (const std::exception& e) {
    if (Editando(*q_)) q_->Cancel();
    ai_.Inform(e.what(), kTituloGrade, data::TDialogKind::Erro);
    return false;
  }
}

bool TGradeCte::Excluir() {
  if (!q_->Active() || q_->IsEmpty() || q_->FieldByName("ORDEM").IsNull()) return false;
  if (!c_.excluiSemPerguntar && !ai_.Ask("Tem Certeza Que Deseja Excluir este Registro?", kTituloGrade)) return false;
  std::string motivo;
  // Same pattern as Grava: the document is checked in the transaction that deletes, and a
  // non-empty reason leaves the row in place.
  q_->Transaction().Run([&] {
    if (DocumentoMudou) motivo = DocumentoMudou(q_->Transaction());
    if (motivo.empty()) q_->Delete();
  });
  if (!motivo.empty()) {
    if (DocumentoRecusado) DocumentoRecusado(motivo);
    return false;
  }
  if (DepoisMudar) DepoisMudar();
  return true;
}

// Stands in for a dialog that fills one field and is accepted at once, so the row still gets its
// sequence number, document check and hooks from Novo.
bool TGradeCte::InsereCodigo(const std::string& campo, int codigo) {
  return Novo([&](TDataSet& q) {
    q.SetField(campo, codigo);
    return true;
  });
}

// ---- the window ----

const char* const TEmissaoLogic::kSql =
    "select C.*, cast('' as varchar(1)) as STATUS_GERAL, TOMADOR.NOME_CLI as NOME_TOMADOR, "
    "EXPEDIDOR.NOME_CLI as NOME_EXPEDIRO, REMETENTE.NOME_CLI as NOME_REMETENTE, RECEBEDOR.NOME_CLI as NOME_RECEBEDOR, "
    "DESTINATARIO.NOME_CLI as NOME_DESTINATARIO, ENTREGA.NOME_CLI as NOME_ENTREGA from CTE C "
    "left outer join CLIENTE TOMADOR on TOMADOR.COD_CLI = case C.COM_TOMADOR when 0 then C.COD_REMETENTE "
    "when 1 then C.COD_EXPEDIDOR when 2 then C.COD_RECEBEDOR when 3 then C.COD_DESTINATARIO else C.COD_TOMADOR end "
    "left outer join CLIENTE EXPEDIDOR on EXPEDIDOR.COD_CLI = C.COD_EXPEDIDOR "
    "left outer join CLIENTE REMETENTE on REMETENTE.COD_CLI = C.COD_REMETENTE "
    "left outer join CLIENTE RECEBEDOR on RECEBEDOR.COD_CLI = C.COD_RECEBEDOR "
    "left outer join CLIENTE DESTINATARIO on DESTINATARIO.COD_CLI = C.COD_DESTINATARIO "
    "left outer join CLIENTE ENTREGA on ENTREGA.COD_CLI = C.COD_LOCAL_ENTREGA "
    "where C.COD_EMP = :cod_emp";

// The dataset belongs to the base TDonoDataSet, so it already exists when TCadNovoLogic receives a
// reference to it. kSql ends inside a where clause, which is why further conditions are joined
// with " and ". The grids that show names from other tables carry their own joins; the rest use
// SqlGrade.
TEmissaoLogic::TEmissaoLogic(data::TDM& dm, app::IAskInform& ai)
    : TDonoDataSet(registry::internal::NovoDataSet(dm.TRPrinc(), kSql, "CTE", {"COD", "COD_EMP"})),
      TCadNovoLogic(dm, ai, *dono_,
                    {{"STATUS_GERAL", " Status "},
                     {"COD", "Código"},
                     {"SERIE", " Série"},
                     {"NUMERO", " Número"},
                     {"DH_EMI", " Data"},
                     {"VALOR_PRESTACAO", " Valor "},
                     {"NOME_REMETENTE", " Remetente"},
                     {"NOME_TOMADOR", " Tomador"},
                     {"NOME_EXPEDIRO", " Expedidor"},
                     {"NOME_RECEBEDOR", " Recebedor "},
                     {"NOME_DESTINATARIO", " Destinatário"}},
                    std::string(data::funcoes::CTe), kSql, " and "),
      Notas(dm, ai, Cfg("CTE_NOTAS", SqlGrade("CTE_NOTAS", " and NF_TIPO = :nf_tipo"), false, 0)),
      Servicos(dm, ai, {"CTE_SERVICOS", SqlGrade("CTE_SERVICOS"), "Erro ao buscar Sequencia", -1, true}),
      Seguro(dm, ai, Cfg("CTE_SEGURO", SqlGrade("CTE_SEGURO", " order by ORDEM"))),
      Carga(dm, ai, Cfg("CTE_CARGA", SqlGrade("CTE_CARGA"))),
      Perigosos(dm, ai, Cfg("CTE_PERIGOSOS", SqlGrade("CTE_PERIGOSOS"))),
      VeiculosNovos(dm, ai, Cfg("CTE_VEICULOS_NOVOS", SqlGrade("CTE_VEICULOS_NOVOS"))),
      ObsFisco(dm, ai, Cfg("CTE_OBS_FISCO", SqlGrade("CTE_OBS_FISCO"))),
      ObsContribuinte(dm, ai, Cfg("CTE_OBS_CONT", SqlGrade("CTE_OBS_CONT"))),
      Veiculos(dm, ai, Cfg("CTE_VEICULOS", "select CV.*, V.RENAVAM, V.PLACA from CTE_VEICULOS CV left outer join "
                                           "VEICULOS V on V.COD = CV.COD_VEICULO and V.COD_EMP = CV.COD_EMP "
                                           "where CV.COD_EMP = :cod_emp and CV.COD_CTE = :cod_cte")),
      Motoristas(dm, ai, Cfg("CTE_MOTORISTAS", "select CM.*, F.NOME_FUN, F.CPF_FUN from CTE_MOTORISTAS CM left outer "
                                               "join FUNCIONARIO F on F.COD_FUN = CM.COD_FUNCIONARIO "
                                               "where CM.COD_EMP = :cod_emp and CM.COD_CTE = :cod_cte")),
      ValePedagio(dm, ai, Cfg("CTE_VALE_PEDAGIO", SqlGrade("CTE_VALE_PEDAGIO"))),
      Balsas(dm, ai, Cfg("CTE_BALSAS", SqlGrade("CTE_BALSAS"), true)),
      Anteriores(dm, ai, Cfg("CTE_DOC_ANT", SqlGrade("CTE_DOC_ANT", " and ELETRONICO = :ELET order by ORDEM"))),
      qcfop_(std::make_unique<TDataSet>(
          dm.TRPrinc(), "select C.*, cast(C.COD_CFO as varchar(10)) || ' - ' || C.NOME_CFO as DESC_MOST from CFOP C "
                        "order by C.COD_CFO")),
      qmunicipios_(std::make_unique<TDataSet>(
          dm.TRPrinc(), "select M.*, M.DESCRICAO || ' / ' || M.UF || ' - ' || cast(M.CODIGO_MUNICIPIO as varchar(10)) "
                        "as DESC_MOST from MUNICIPIOS M order by M.DESCRICAO")) {
  // Anteriores is the one grid whose SQL has :ELET, and it must have a value before Abrir binds
  // it. AbrirAnteriores later switches it between 1 and 0.
  Anteriores.SetEletronico(1);
  ReabreListas();
  // A row typed in the grid belongs to the CT-e and its page; its position
  // is given when it is first posted.
  Anteriores.Q().AfterInsert = [this](TDataSet& q) {
    q.SetField("COD_CTE", CodCte());
    q.SetField("COD_EMP", QCTe().FieldByName("COD_EMP").AsInteger(data::iEmp));
    q.SetField("ELETRONICO", eletronicoAnt_ ? 1 : 0);
  };
  Anteriores.Q().BeforePost = [this](TDataSet& q) {
    // A row that already has its position keeps it, so an edit never renumbers it.
    if (!q.FieldByName("ORDEM").IsNull()) return;
    const int ordem = DM().BuscaUltimoCodigo("CTE_DOC_ANT", "ORDEM", "COD_EMP", "COD_CTE",
                                             q.FieldByName("COD_EMP").AsString(), q.FieldByName("COD_CTE").AsString());
    // The exception stops the post; AnteriorSai catches it, cancels the row and shows this text.
    if (ordem <= 0) throw std::runtime_error("Erro ao buscar sequencia");
    q.SetField("ORDEM", ordem);
  };
  // Services: a row without description or value goes instead of being kept;
  // the total and the ICMS follow every change.
  Servicos.AntesGravar = [this](TDataSet& q) {
    if (!platform::util::Trim(q.FieldByName("DESCRICAO").AsString()).empty() && !q.FieldByName("VALOR").IsNull() &&
        q.FieldByName("VALOR").AsFloat() != 0)
      return true;
    // A new row disappears with Cancel alone, while a stored one must first leave edit and then be
    // deleted. A service "Frete" with value 0 goes this way. True is still returned so that Grava
    // carries on to DepoisMudar and the total no longer includes the row.
    if (q.State() == TDataSetState::dsInsert) {
      q.Cancel();
    } else {
      q.Cancel();
      q.Delete();
    }
    return true;
  };
  Servicos.DepoisMudar = [this] {
    if (QCTe().Active() && !QCTe().IsEmpty()) PegaTotalServicos(QCTe(), DM().TRAux());
  };
  // NF-e: a valid key, once per CT-e. The dialog asks on "Salvar" and stays
  // open on the key with what was typed; the post asks again.
  auto chaveRecusada = [this, &ai](TDataSet& q) {
    const auto chave = platform::util::Trim(q.FieldByName("NFE_CHAVE").AsString());
    if (!dfe::ValidarChave(chave)) {
      ai.Informa("A chave da NF-e Informada não é válida!", "Emissor de CT-e");
      return true;
    }
    // Only other rows of the same CT-e with NF_TIPO 1 count. Without the ORDEM condition, an
    // edited row would find its own stored key and be refused as a duplicate.
    TQuery d(DM().TRAux(),
             "select count(*) from CTE_NOTAS where COD_EMP = :e and COD_CTE = :c and NF_TIPO = 1 and NFE_CHAVE = :k "
             "and ORDEM <> :o");
    d.ParamByName("e") = data::iEmp;
    d.ParamByName("c") = CodCte();
    d.ParamByName("k") = chave;
    d.ParamByName("o") = q.FieldByName("ORDEM").AsInteger();
    d.Open();
    const bool existe = !d.Eof() && d.Field(0).AsInteger() > 0;
    d.Close();
    if (existe) {
      ai.Inform("Chave da NF-e já existente!", "Emissor de CT-e", data::TDialogKind::Erro);
      return true;
    }
    return false;
  };
  // Gives the name of the field to go back to, or an empty text when the row is accepted. The type
  // comes from the grid's configuration because Novo writes NF_TIPO on the row only after the
  // dialog closes.
  Notas.Confere = [this, chaveRecusada](TDataSet& q) {
    return Notas.Config().nfTipo == 1 && chaveRecusada(q) ? std::string("NFE_CHAVE") : std::string();
  };
  // By now the row carries its NF_TIPO, so that is read here. A refused row is cancelled at once,
  // and the false makes Grava stop before opening its transaction.
  Notas.AntesGravar = [chaveRecusada](TDataSet& q) {
    if (q.FieldByName("NF_TIPO").AsInteger(-1) != 1 || !chaveRecusada(q)) return true;
    q.Cancel();
    return false;
  };
  QCTe().AfterCancel = [this](TDataSet&) { Reseta(); };
  // A CT-e numbered, sent or authorised by another workstation since it was
  // read here is never written over by a save begun before.
  QCTe().SetGuardFields(std::vector<std::string>(std::begin(kEstadoCte), std::end(kEstadoCte)));
  // Nor are its grids' rows.
  for (auto* g : Grades()) {
    g->DocumentoMudou = [this](TTransaction& tr) { return MotivoMudanca(tr); };
    g->DocumentoRecusado = [this](const std::string& motivo) {
      app::Mostra(AI(), Mensagem::CTeMudouEmOutraEstacao, {motivo});
      // Only in browse: a refresh during an edit would throw away what was typed in the document.
      if (QCTe().State() == TDataSetState::dsBrowse) QCTe().Refresh();
    };
  }
  registry::LigaClientesCTe(destinos_, QCTe());
  QCTe().SetSQL(MontaSql({}));
  QCTe().ParamByName("cod_emp") = data::iEmp;
  QCTe().Open();
}

// Callbacks are cleared before anything is closed, since closing changes dataset states and could
// call into this object, or into a window behind PaginasReset, while it is being torn down. The
// grids close before the document they belong to.
TEmissaoLogic::~TEmissaoLogic() {
  for (auto* g : Grades()) {
    g->DocumentoMudou = nullptr;
    g->DocumentoRecusado = nullptr;
  }
  Anteriores.Q().AfterInsert = nullptr;
  Anteriores.Q().BeforePost = nullptr;
  QCTe().AfterCancel = nullptr;
  PaginasReset = nullptr;
  for (auto* g : Grades()) g->Fechar();
  qcfop_->Close();
  qmunicipios_->Close();
  QCTe().Close();
}

// The constructor installs the document check, and the destructor removes it, by walking this
// list. A grid left out would write its rows without that check and would not be closed here.
std::vector<TGradeCte*> TEmissaoLogic::Grades() {
  return {&Notas,    &Servicos,        &Seguro,    &Carga,      &Perigosos,   &VeiculosNovos, &ObsFisco,
          &ObsContribuinte, &Veiculos, &Motoristas, &ValePedagio, &Balsas,  &Anteriores};
}

// The condition lands between the base where clause and the order by, so it is either empty or
// starts with " and ".
std::string TEmissaoLogic::MontaSql(const std::string& condicao) const { return sqlBase_ + condicao + " order by NUMERO"; }

// 0 stands for "no document"; the callers test for it before opening grids, sending or inserting.
int TEmissaoLogic::CodCte() const {
  auto& q = *dono_;
  if (!q.Active() || q.IsEmpty()) return 0;
  return q.FieldByName("COD").AsInteger();
}

void TEmissaoLogic::DepoisInserir() {
  auto& q = QCTe();
  // The issuer state's wall clock, as the document will carry it.
  const auto agora = platform::db::ToVariant(DM().CTe().DataHoraEmitente()).toDateTime();
  static std::random_device rd;
  q.SetField("COD_EMP", data::iEmp);
  // The upper bound is inclusive, so the number runs from 0 to 99999998 and never has more than
  // eight digits.
  q.SetField("CT", static_cast<int>(std::uniform_int_distribution<int>(0, 99999998)(rd)));
  q.SetField("COD_USU", data::iCodUsu);
  q.SetField("DH_EMI", agora);
  for (const char* c : {"DATA_PREV_ENTREGA", "DATA_PREVISTA_ENTREGA", "PERIODO_INI", "PERIODO_FIM"})
    q.SetField(c, agora.date());
  q.SetField("CST", "99");
  q.SetField("P_ICMS", 12.0);
  if (!data::RNTRC.empty()) q.SetField("RNTRC", data::RNTRC);
  for (const char* c : {"PREVISAO_ENTREGA", "PREV_HORA_ENTREGA", "FORMA_PAG", "MODO", "TIPO_SERVICO", "MODELO",
                        "REMETENTE", "COM_TOMADOR"})
    q.SetField(c, 0);
  for (const char* c : {"COM_EXPEDIDOR", "COM_RECEBEDOR", "LOCAL_ENTREGA_DIFERENTE"}) q.SetField(c, "0");
  q.SetField("COM_DESTINATARIO", "S");
}

// Only a new row is completed here. Its code is fetched at save time, so an entry that is
// abandoned never asks for one, and without a code the false stops the save.
bool TEmissaoLogic::AntesGravar() {
  auto& q = QCTe();
  if (q.State() != TDataSetState::dsInsert) return true;
  const int cod = ProximoCodigo("cte", "cod", "cod_emp", std::to_string(data::iEmp),
                                "Erro interno ao buscar ultimo código para o CTe");
  if (cod <= 0) return false;
  const auto observacao =
      DM().RetornaStringTabela("OBSERVACAO", "PARAMETROS_CTE", "COD_EMP", {}, std::to_string(data::iEmp), {});
  const auto usuario =
      DM().RetornaStringTabela("NOME_USU", "USUARIO", "COD_USU", {}, std::to_string(data::iCodUsu), {});
  q.SetField("INF_EMITENTE", usuario);
  q.SetField("COD_EMP", data::iEmp);
  q.SetField("COD", cod);
  // Done on the first save only; repeating it on later edits would append the company's text again
  // each time.
  if (!observacao.empty()) q.SetField("OBS", ObservacaoGravada(q.FieldByName("OBS").AsString(), observacao));
  return true;
}

void TEmissaoLogic::RegistroMudou(const std::exception& e) {
  auto& q = QCTe();
  // The dataset shows the row as it now is: what happened to it is the reason.
  const std::string motivo = q.Active() && !q.IsEmpty() ? MotivoDoEstado(q) : std::string();
  // A row that still reads as a draft was changed in some other way, so the general message of the
  // base class is used.
  if (motivo.empty()) {
    TCadNovoLogic::RegistroMudou(e);
    return;
  }
  // What was typed, not written, under "Leia mais".
  app::Mostra(AI(), Mensagem::CTeMudouEmOutraEstacao, {motivo}, e.what());
}

// An empty result means the grid may write. Otherwise it is the word for what happened to the
// document since it was read here. A document still in insert has no stored row to compare.
std::string TEmissaoLogic::MotivoMudanca(TTransaction& tr) {
  auto& q = QCTe();
  if (!q.Active() || q.IsEmpty() || q.State() == TDataSetState::dsInsert) return {};
  std::string colunas;
  for (const char* c : kEstadoCte) colunas += (colunas.empty() ? "" : ", ") + std::string(c);
  // "with lock" holds the CT-e row until this transaction ends, so no other workstation can number
  // or send it between this check and the grid's own write.
  TQuery atual(tr, "select " + colunas + " from CTE where COD_EMP = :e and COD = :c with lock");
  atual.ParamByName("e") = q.FieldByName("COD_EMP").AsInteger();
  atual.ParamByName("c") = q.FieldByName("COD").AsInteger();
  try {
    atual.Open();
  } catch (const platform::db::EDatabaseError& e) {
    // Only an update conflict is explained to the user; any other database error goes on to the
    // caller.
    if (!e.IsUpdateConflict()) throw;
    // Changed after this transaction began: the reason is read as it now is.
    TQuery agora(DM().TRAux(), "select " + colunas + " from CTE where COD_EMP = :e and COD = :c");
    agora.ParamByName("e") = q.FieldByName("COD_EMP").AsInteger();
    agora.ParamByName("c") = q.FieldByName("COD").AsInteger();
    agora.Open();
    const std::string motivo = agora.Eof() ? std::string() : MotivoDoEstado(agora);
    // The conflict proves that the row changed, so a reason must be given even when its state
    // reads as a draft or the row is gone: an empty text would let the write proceed.
    return motivo.empty() ? std::string("alterado") : motivo;
  }
  if (atual.Eof()) return {};  // gone: the grid's own write finds no CT-e
  bool igual = true;
  // Null is compared apart from the text, since a null and an empty column both read as "". If
  // NUMERO was null when the list was read and is 120 now, the rows differ and the reason is
  // "numerado".
  for (const char* c : kEstadoCte)
    igual = igual && atual.FieldByName(c).AsString() == q.FieldByName(c).AsString() &&
            atual.FieldByName(c).IsNull() == q.FieldByName(c).IsNull();
  // Only a difference blocks the write: a document already numbered when it was read here, and
  // unchanged since, passes.
  if (igual) return {};
  const std::string motivo = MotivoDoEstado(atual);
  return motivo.empty() ? std::string("alterado") : motivo;
}

void TEmissaoLogic::alterarClick() {
  auto& q = QCTe();
  if (!q.Active() || q.IsEmpty()) return;
  // The transmitted flag is what closes the document; one that is merely numbered can still be
  // changed.
  if (T(q, "ENVIO_STATUS_TRANSMITIDA") == "S") {
    AI().Inform("CT-e Já Transmitido", "Emissor de CTe", data::TDialogKind::Info);
    return;
  }
  TCadNovoLogic::alterarClick();
}

void TEmissaoLogic::VisualizaConsultaDblClick() {
  auto& q = QCTe();
  if (!q.Active() || q.IsEmpty()) return;
  const bool chave = !T(q, "ENVIO_CHAVE").empty();
  // Any transmitted row is closed to change, as "Alterar" says; the authorised one keeps its own words.
  if (T(q, "ENVIO_STATUS_TRANSMITIDA") == "S") {
    if (chave && !T(q, "PROTOCOLO").empty())
      AI().Inform("CTE já Autorizada! Não é possível alterar.", "Emissao de CTe", data::TDialogKind::Info);
    else
      AI().Inform("CT-e Já Transmitido", "Emissor de CTe", data::TDialogKind::Info);
    return;
  }
  // A voided number was never transmitted, so the test above does not catch it. It is recognised
  // by its text together with the absence of both key and protocol.
  if (!chave && T(q, "JUSTIFICA_CANCEL") == "INUTILIZADA" && T(q, "PROTOCOLO").empty()) {
    AI().Inform("Já Inutilizada! Não é possível alterar.", "Emissao de CTe", data::TDialogKind::Info);
    return;
  }
  TCadNovoLogic::VisualizaConsultaDblClick();
}

void TEmissaoLogic::excluirClick() {
  auto& q = QCTe();
  // A number that has been given out blocks deletion even if nothing was sent, as the message says
  // it can be voided instead. A row in insert is left to the base class.
  if (q.Active() && !q.IsEmpty() && q.State() != TDataSetState::dsInsert && !q.FieldByName("NUMERO").IsNull()) {
    AI().Inform("Já gerado numeraçao para este CTe o mesmo pode ser Inutilizado!", "Emissão de CTe",
                data::TDialogKind::Info);
    return;
  }
  TCadNovoLogic::excluirClick();
}

void TEmissaoLogic::btnFiltroClick(const std::string& filtro) {
  // STATUS_GERAL is an empty constant in the select, so there is no stored value to search.
  if (Busca_campo == "STATUS_GERAL") return;
  static const std::vector<std::pair<std::string, std::string>> nomes{
      {"NOME_TOMADOR", "TOMADOR.nome_cli"},       {"NOME_EXPEDIRO", "EXPEDIDOR.nome_cli"},
      {"NOME_REMETENTE", "REMETENTE.nome_cli"},   {"NOME_RECEBEDOR", "RECEBEDOR.nome_cli"},
      {"NOME_DESTINATARIO", "DESTINATARIO.nome_cli"}};
  std::string expr;
  // The column name becomes part of the SQL text, so it is accepted only when it matches one of
  // the list's columns; the searched value itself goes in as a parameter.
  for (const auto& c : Colunas())
    if (c.field == Busca_campo) expr = "C." + c.field;
  if (expr.empty()) return;  // only the list's own columns
  // The name columns are aliases of the select list, which a where clause cannot use. NOME_TOMADOR
  // first yields "C.NOME_TOMADOR", and this step replaces it with "TOMADOR.nome_cli".
  for (const auto& [campo, e] : nomes)
    if (campo == Busca_campo) expr = e;
  try {
    auto& q = QCTe();
    q.Close();
    if (filtro.empty()) {
      q.SetSQL(MontaSql({}));
    } else {
      q.SetSQL(MontaSql(" and " + expr + " like :param"));
      edtFiltro = StringSearch(filtro);
      q.ParamByName("param") = edtFiltro;
    }
    q.ParamByName("cod_emp") = data::iEmp;
    q.Open();
  } catch (const std::exception& e) {
    Falha(e);
  }
}

registry::TCadNovoLogic::TOrigem TEmissaoLogic::OrigemColuna(const std::string& campo) const {
  // The names of the document's people are the customers'.
  if (campo.rfind("NOME_", 0) == 0) return {"CLIENTE", "NOME_CLI"};
  return TCadNovoLogic::OrigemColuna(campo);
}

bool TEmissaoLogic::EnviaLigado() const { return dono_->State() == TDataSetState::dsBrowse; }

// Blank or "0" clears the party and counts as accepted. A code that is unreadable, unknown or
// belongs to an inactive customer also clears the field but returns false, so that no party
// remains which the clerk did not choose. Nothing is touched when the document is not being
// edited.
bool TEmissaoLogic::ParteDigitada(registry::TTagConsulta tag, const std::string& texto) {
  const char* campo = registry::CampoDoTagCliente(tag);
  auto& q = QCTe();
  const auto t = platform::util::Trim(texto);
  if (!campo || !Editando(q)) return false;
  if (t.empty() || t == "0") {
    q.SetField(campo, nullptr);
    return true;
  }
  int cod = 0;
  try {
    cod = std::stoi(t);
  } catch (const std::exception&) {
    cod = -1;
  }
  bool existe = false;
  if (cod > 0) {
    TQuery c(DM().TRAux(), "select COD_CLI, NOME_CLI from CLIENTE where ATIVO_CLI = 'S' and COD_CLI = :CLIENTE");
    c.ParamByName("CLIENTE") = cod;
    c.Open();
    existe = !c.Eof();
    c.Close();
  }
  if (!existe) {
    q.SetField(campo, nullptr);
    return false;
  }
  q.SetField(campo, cod);
  return true;
}

std::string TEmissaoLogic::ParteNaoCadastrada(registry::TTagConsulta tag) {
  static const std::map<int, const char*> msg{{1, "Remetente não cadastrado"}, {2, "Destinatário não cadastrado"},
                                              {3, "Expedidor não cadastrado"}, {4, "Recebedor não cadastrado"},
                                              {5, "Tomador não cadastrado"},   {6, "Cliente não cadastrado"}};
  const auto i = msg.find(static_cast<int>(tag));
  return i == msg.end() ? std::string() : i->second;
}

// A choice made in a lookup needs an open edit to be written to, so a stored document is put into
// edit first. One already in insert or edit stays as it is.
void TEmissaoLogic::AntesConsultaParte() {
  auto& q = QCTe();
  if (q.State() == TDataSetState::dsBrowse && !q.IsEmpty()) Edita();
}

void TEmissaoLogic::Reseta() {
  if (PaginasReset) PaginasReset();
}

// gravando_ covers both the save and the refresh, as each can move the dataset and make
// DepoisRolar reset the pages. The reset is done once at the end instead, and only if the row
// really left insert or edit.
void TEmissaoLogic::gravarClick() {
  gravando_ = true;
  const auto antes = QCTe().State();
  TCadNovoLogic::gravarClick();
  // The stored row is read back with its parties' names, as the list shows them.
  if ((antes == TDataSetState::dsInsert || antes == TDataSetState::dsEdit) &&
      QCTe().State() == TDataSetState::dsBrowse)
    QCTe().Refresh();
  gravando_ = false;
  if (QCTe().State() == TDataSetState::dsBrowse && ResetarPaginas) Reseta();
}

void TEmissaoLogic::DepoisRolar() {
  if (!gravando_ && QCTe().State() == TDataSetState::dsBrowse) Reseta();
}

// Leaving the first page saves a new document, because the grids on the other pages need its code.
// ResetarPaginas is off meanwhile, so the save does not reset the pages just as the user moves to
// another one.
void TEmissaoLogic::SaiPrimeiraAba() {
  if (QCTe().State() != TDataSetState::dsInsert) return;
  ResetarPaginas = false;
  gravarClick();
  ResetarPaginas = true;
}

// A null MODELO counts as 0, the value DepoisInserir gives a new document.
bool TEmissaoLogic::Rodoviario() const { return dono_->FieldByName("MODELO").AsInteger(0) == 0; }

bool TEmissaoLogic::MostraSeguro() {
  return platform::util::Trim(DM().RetornaStringTabela("UTILIZA_SEGURO", "PARAMETROS_CTE", "COD_EMP", {},
                                                        std::to_string(data::iEmp), {})) == "S";
}

std::string TEmissaoLogic::DetalheRota() {
  // Empty comes back both when no route is set and when the stored code no longer has a row;
  // otherwise the two abbreviations are joined as "origin / destination".
  const auto rota = T(QCTe(), "FLUXO_ROTA");
  if (rota.empty()) return {};
  TQuery r(DM().TRAux(), "select SIGLA_ORIGEM, SIGLA_DESTINO from CTE_ROTAS where COD = :r and COD_EMP = :e");
  r.ParamByName("r") = QCTe().FieldByName("FLUXO_ROTA").AsInteger();
  r.ParamByName("e") = data::iEmp;
  r.Open();
  std::string s = r.Eof() ? std::string() : r.Field(0).AsString() + " / " + r.Field(1).AsString();
  r.Close();
  return s;
}

// The first opening makes sure the grid stands on this CT-e, as Novo refuses a closed one. The
// second reads the rows again so that the new one shows RENAVAM and PLACA, which come from the
// joined table.
void TEmissaoLogic::InsereVeiculo(int codVeiculo) {
  if (CodCte() <= 0) return;
  AbrirGrade(Veiculos);
  Veiculos.InsereCodigo("COD_VEICULO", codVeiculo);
  AbrirGrade(Veiculos);
}

// Works as InsereVeiculo does; the second opening brings in the driver's name and CPF from
// FUNCIONARIO.
void TEmissaoLogic::InsereMotorista(int codMoto) {
  if (CodCte() <= 0) return;
  AbrirGrade(Motoristas);
  Motoristas.InsereCodigo("COD_FUNCIONARIO", codMoto);
  AbrirGrade(Motoristas);
}

TCamposIcms TEmissaoLogic::CamposImpostos() {
  if (!Editando(QCTe())) return {};
  // A CST without an entry keeps the fields of the last known one instead of clearing them.
  // Outside an edit the default set is returned and campos_ stays untouched.
  if (const auto c = CamposIcmsCte(T(QCTe(), "CST"))) campos_ = *c;
  return campos_;
}

bool TEmissaoLogic::CalculaIcmsClick() { return CalculaIcms(QCTe()); }

void TEmissaoLogic::CstEscolhido(const std::string& cst) {
  if (!Editando(QCTe())) return;
  QCTe().SetField("CST", cst);
  CalculaIcms(QCTe());
}

// Unreadable or oversized text returns false and leaves the field as it was, while blank text is
// accepted and stored as null.
bool TEmissaoLogic::ValorDigitado(const std::string& campo, const std::string& texto) {
  auto& q = QCTe();
  if (!Editando(q) || !q.HasField(campo)) return false;
  std::optional<double> v;
  // Rates take three whole digits, values thirteen: the document's limits.
  const bool taxa = campo == "PC_RED_BC" || campo == "P_ICMS";
  if (!NumeroDigitado(texto, v, {2, taxa ? 3 : 13, false, 2})) return false;
  if (v) q.SetField(campo, *v);
  else q.SetField(campo, nullptr);
  // The reduction and the rate feed the calculation; the other values are
  // the clerk's own until one of those changes again.
  if (campo == "PC_RED_BC" || campo == "P_ICMS") CalculaIcms(q);
  return true;
}

bool TEmissaoLogic::RotaEscolhida() {
  auto& r = DM().QRotas();
  if (!r.Active() || r.IsEmpty() || r.FieldByName("COD").IsNull()) return false;
  AntesConsultaParte();
  // Tested again because the request to edit just above can be refused, for instance when the
  // document may not be changed.
  if (!Editando(QCTe())) return false;
  QCTe().SetField("FLUXO_ROTA", r.FieldByName("COD").AsInteger());
  return true;
}

// Unlike ParteDigitada, this does not ask for an active customer, so a document still shows the
// name of one deactivated later. Text that does not start with a positive number gives an empty
// name without an exception.
std::string TEmissaoLogic::NomeCliente(const std::string& codigo) {
  const auto t = platform::util::Trim(codigo);
  int cod = 0;
  if (std::from_chars(t.data(), t.data() + t.size(), cod).ec != std::errc() || cod <= 0) return {};
  TQuery c(DM().TRAux(), "select NOME_CLI from CLIENTE where COD_CLI = :CLIENTE");
  c.ParamByName("CLIENTE") = cod;
  c.Open();
  std::string nome = c.Eof() ? std::string() : c.Field(0).AsString();
  c.Close();
  return nome;
}

// Closing and opening again picks up codes registered since the last read, and FetchAll loads
// every row at once so that the choice lists are complete.
void TEmissaoLogic::ReabreListas() {
  for (auto* q : {qcfop_.get(), qmunicipios_.get()}) {
    q->Close();
    q->Open();
    q->FetchAll();
  }
}

// Serves just these three fields and ignores other names. A code of 0 or less means nothing was
// chosen and stores null.
void TEmissaoLogic::CodigoEscolhido(const std::string& campo, int codigo) {
  if (campo != "CFOP" && campo != "INI_IBGE" && campo != "FIM_IBGE") return;
  if (!Editando(QCTe())) return;
  if (codigo > 0) QCTe().SetField(campo, codigo);
  else QCTe().SetField(campo, nullptr);
}

std::vector<std::pair<int, std::string>> TEmissaoLogic::ClientesAtivos() {
  std::vector<std::pair<int, std::string>> r;
  TQuery c(DM().TRAux(), "select COD_CLI, NOME_CLI from CLIENTE where ATIVO_CLI = 'S' order by NOME_CLI");
  c.Open();
  for (; !c.Eof(); c.Next()) r.emplace_back(c.Field(0).AsInteger(), c.Field(1).AsString());
  c.Close();
  return r;
}

void TEmissaoLogic::AbrirAnteriores(bool eletronico) {
  // Has to come before the switch: a row still being typed belongs to the page being left, and
  // must be posted or dropped while the grid still stands on it.
  AnteriorSai();
  eletronicoAnt_ = eletronico;
  Anteriores.SetEletronico(eletronico ? 1 : 0);
  AbrirGrade(Anteriores);
}

// Ends the typing of a row. An edit without changes and a new row without typed data are dropped
// quietly; anything else is posted. False means that the post failed and the row was cancelled, so
// callers must not carry on as if it were stored.
bool TEmissaoLogic::AnteriorSai() {
  auto& q = Anteriores.Q();
  if (q.State() == TDataSetState::dsEdit) {
    if (!q.Modified()) {
      q.Cancel();
      return true;
    }
  } else if (q.State() == TDataSetState::dsInsert) {
    bool digitado = false;
    // COD_CTE, COD_EMP and ELETRONICO are not looked at, because AfterInsert fills them and a row
    // would then never count as blank.
    for (const char* c : {"COD_CLI", "TP_DOC", "SERIE", "NUMERO", "DH_EMI", "CHAVE"})
      digitado = digitado || !q.FieldByName(c).IsNull();
    if (!digitado) {
      q.Cancel();
      return true;
    }
  } else {
    return true;
  }
  try {
    q.Post();
    return true;
  } catch (const std::exception& e) {
    q.Cancel();
    AI().Inform(e.what(), kTituloGrade, data::TDialogKind::Erro);
    return false;
  }
}

// Takes one cell typed in the grid and moves the dataset to the right row and state before writing
// it. Further cells of the same row go into the edit already open, so the row is posted once and
// not per cell.
bool TEmissaoLogic::AnteriorDigitado(int linha, const std::string& campo, const QVariant& valor) {
  static const char* const campos[] = {"COD_CLI", "TP_DOC", "SERIE", "NUMERO", "DH_EMI", "CHAVE"};
  auto& q = Anteriores.Q();
  if (!q.Active() || CodCte() <= 0 || linha < 0 ||
      std::find(std::begin(campos), std::end(campos), campo) == std::end(campos))
    return false;
  const bool linhaNova = linha >= q.RecordCount();
  // Another row than the one being typed: that one is posted first.
  if ((q.State() == TDataSetState::dsInsert && !linhaNova) ||
      (q.State() == TDataSetState::dsEdit && q.RecNo() != linha)) {
    if (!AnteriorSai()) return false;
  }
  if (q.State() == TDataSetState::dsBrowse) {
    if (linhaNova) {
      q.Append();
    } else {
      q.MoveTo(linha);
      q.Edit();
    }
  }
  try {
    q.SetFieldValue(campo, valor);
  } catch (const std::exception& e) {
    AI().Inform(e.what(), kTituloGrade, data::TDialogKind::Erro);
    return false;
  }
  // The last field of each page closes the row: the key on the electronic page, the date on the
  // other. The row is posted and a blank one opened for the next document; if nothing is typed
  // there, AnteriorSai drops it.
  if (campo == (eletronicoAnt_ ? "CHAVE" : "DH_EMI")) {
    if (!AnteriorSai()) return false;
    q.Append();
  }
  return true;
}

void TEmissaoLogic::EnviarClick() {
  // enviando_ keeps a second click from sending the same CT-e again while the first call is still
  // running.
  if (enviando_ || !EnviaLigado() || CodCte() <= 0 || !Enviar) return;
  const int cod = CodCte();
  // Clears the flag on every way out, an exception from Enviar included; otherwise the button
  // would stay dead.
  struct TFim {
    bool& b;
    ~TFim() { b = false; }
  } fim{enviando_};
  enviando_ = true;
  Enviar(cod);
  // Sending changes the stored row, and the list must show the new state, which the change and
  // delete checks rely on.
  QCTe().Refresh();
}

void TEmissaoLogic::VisualizarClick() {
  if (CodCte() <= 0 || !Previsualizar) return;
  Previsualizar(CodCte());
}

}  // namespace app
