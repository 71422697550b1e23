#include "registry/cad_novo.h"

#include <QString>
#include <algorithm>

#include "data/dm.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/util/text/text.h"

namespace registry {

using platform::db::TDataSetState;
using app::Mensagem;

TBarra BarraPara(TDataSetState estado) {
  switch (estado) {
    case TDataSetState::dsInactive: return {};
    case TDataSetState::dsBrowse: return {true, false, false, true, true, true};
    case TDataSetState::dsInsert:
    case TDataSetState::dsEdit: return {false, true, true, false, true, false};
  }
  return {};
}

TCadNovoLogic::TCadNovoLogic(data::TDM& dm, app::IAskInform& ai, platform::db::TDataSet& ds,
                             std::vector<platform::db::TGridColumn> colunas, std::string funcao, std::string sqlBase,
                             std::string juncao)
    : sqlBase_(std::move(sqlBase)), juncao_(std::move(juncao)), dm_(dm), ai_(ai), ds_(ds),
      colunas_(std::move(colunas)), funcao_(std::move(funcao)) {
  acesso_ = [this](std::string_view f, std::string_view t) { return dm_.Acesso(f, t); };
  ds_.OnStateChange = [this](platform::db::TDataSet&) { Mudou(); };
  ds_.AfterScroll = [this](platform::db::TDataSet&) {
    DepoisRolar();
    Mudou();
  };
  ds_.AfterInsert = [this](platform::db::TDataSet&) { DepoisInserir(); };
  ds_.OnFieldChange = [this](platform::db::TDataSet&, const std::string& campo) {
    CampoMudou(campo);
    if (!aoCampo_.empty())
      for (auto& f : aoCampo_) f(campo);
    else
      for (auto& f : aoMudar_) f();
  };
  barra_ = BarraPara(ds_.State());
}

TCadNovoLogic::~TCadNovoLogic() {
  ds_.OnStateChange = nullptr;
  ds_.AfterScroll = nullptr;
  ds_.AfterInsert = nullptr;
  ds_.OnFieldChange = nullptr;
}

void TCadNovoLogic::Mudou() {
  const auto s = ds_.State();
  // Any other state keeps the buttons as they were; these four are all there is.
  barra_ = BarraPara(s);
  for (auto& f : aoMudar_) f();
}

TInfoCampo TCadNovoLogic::InfoCampo(const std::string& tabela, const std::string& campo) {
  if (tabela.empty()) return {};
  auto lida = std::find_if(infoCampos_.begin(), infoCampos_.end(),
                           [&](const auto& t) { return platform::util::SameText(t.first, tabela); });
  if (lida == infoCampos_.end()) {
    lida = infoCampos_.insert(infoCampos_.end(), {tabela, {}});
    try {
      platform::db::TQuery q(
          ds_.Transaction(),
          "SELECT TRIM(RF.RDB$FIELD_NAME) AS NOME, F.RDB$FIELD_TYPE AS TIPO, F.RDB$CHARACTER_LENGTH AS TAMANHO, "
          "F.RDB$FIELD_SCALE AS ESCALA FROM RDB$RELATION_FIELDS RF "
          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :TABELA");
      q.ParamByName("TABELA") = platform::util::UpperCase(tabela);
      q.Open();
      for (; !q.Eof(); q.Next()) {
        TInfoCampo i;
        const int escala = -q.FieldByName("ESCALA").AsInteger();
        switch (q.FieldByName("TIPO").AsInteger()) {
          case 14: case 37:
            i.tipo = TTipoCampo::Texto;
            i.tamanho = q.FieldByName("TAMANHO").AsInteger();
            break;
          case 7: case 8: case 16:
            i.tipo = escala > 0 ? TTipoCampo::Decimal : TTipoCampo::Inteiro;
            i.escala = escala > 0 ? escala : 0;
            break;
          case 10: case 27: i.tipo = TTipoCampo::Decimal; break;
          case 12: i.tipo = TTipoCampo::Data; break;
          case 13: i.tipo = TTipoCampo::Hora; break;
          case 35: i.tipo = TTipoCampo::DataHora; break;
          default: break;
        }
        lida->second.emplace_back(q.FieldByName("NOME").AsString(), i);
      }
    } catch (const std::exception&) {
      // Without the declaration the boxes keep the limits the screen gives.
    }
  }
  for (const auto& [nome, i] : lida->second)
    if (platform::util::SameText(nome, campo)) return i;
  return {};
}

int TCadNovoLogic::LarguraBusca() {
  if (Busca_campo.empty()) return 0;
  const TOrigem o = OrigemColuna(Busca_campo);
  const TInfoCampo i = InfoCampo(o.tabela, o.coluna);
  switch (i.tipo) {
    case TTipoCampo::Texto: if (i.tamanho > 0) return i.tamanho; break;
    case TTipoCampo::Inteiro: return 20;          // a BIGINT with its sign
    case TTipoCampo::Decimal: return 24;          // a double's digits, point and exponent
    case TTipoCampo::Data: return 10;             // 2026-12-18
    case TTipoCampo::Hora: return 13;             // 07:33:04.0000
    case TTipoCampo::DataHora: return 24;         // both, a blank between
    case TTipoCampo::Outro: break;
  }
  // Not declared where it is looked for: the most the database takes as a
  // text parameter, with the pattern's two "%".
  return 8189;
}

void TCadNovoLogic::MostraPagina(int p) {
  pagina_ = p;
  for (auto& f : aoPagina_) f(p);
}

void TCadNovoLogic::Falha(const std::exception& e) {
  app::MostraFalha(ai_, e);
}

bool TCadNovoLogic::Permite(std::string_view tipo) {
  bool ok = false;
  try {
    ok = acesso_ && acesso_(funcao_, tipo);
  } catch (const std::exception& e) {
    Falha(e);
    return false;
  }
  if (!ok) app::Mostra(ai_, Mensagem::SemPermissao);
  return ok;
}

void TCadNovoLogic::FormShow() {
  if (!colunas_.empty()) {
    Busca_campo = colunas_.front().field;
    Descricao_campo_Busca = colunas_.front().caption;
  }
  MostraPagina(0);
  Mudou();
}

bool TCadNovoLogic::FormClose() {
  const auto s = ds_.State();
  if (s != TDataSetState::dsInsert && s != TDataSetState::dsEdit) return true;
  if (!app::Mostra(ai_, Mensagem::RegistroEmEdicao)) return false;
  ds_.Cancel();
  return true;
}

void TCadNovoLogic::novoClick() {
  if (!ds_.Active()) return;
  // Checked before the row exists: a refused right leaves nothing pending.
  if (!Permite("I")) return;
  try {
    ds_.Append();
  } catch (const std::exception& e) {
    Falha(e);
    return;
  }
  MostraPagina(1);
}

void TCadNovoLogic::gravarClick() {
  const auto s = ds_.State();
  if (s != TDataSetState::dsInsert && s != TDataSetState::dsEdit) return;
  if (!ConfereTela()) return;
  try {
    if (!AntesGravar()) return;
    ds_.Post();
    if (ds_.CommitRecovered()) app::Mostra(ai_, Mensagem::GravadoAposQueda);
  } catch (const platform::db::ERowChangedError& e) {
    RegistroMudou(e);  // nothing written; the row shown as it now is
  } catch (const std::exception& e) {
    Falha(e);  // the row stays pending, to be corrected or cancelled
  }
}

void TCadNovoLogic::cancelarClick() { ds_.Cancel(); }

bool TCadNovoLogic::Edita() {
  if (!ds_.Active() || ds_.IsEmpty()) return false;
  const auto s = ds_.State();
  if (s == TDataSetState::dsInsert || s == TDataSetState::dsEdit) return true;
  if (!Permite("A")) return false;
  try {
    ds_.Edit();
  } catch (const std::exception& e) {
    Falha(e);
    return false;
  }
  return true;
}

void TCadNovoLogic::alterarClick() {
  if (!ds_.Active() || ds_.IsEmpty()) return;
  if (Edita()) MostraPagina(1);
}

void TCadNovoLogic::excluirClick() {
  if (!ds_.Active()) return;
  if (!Permite("E")) return;
  if (!app::Mostra(ai_, Mensagem::ConfirmaExclusao)) return;
  try {
    if (ds_.State() == TDataSetState::dsInsert) {
      ds_.Cancel();
      return;
    }
    if (ds_.IsEmpty()) return;
    ds_.Delete();
    if (ds_.CommitRecovered()) app::Mostra(ai_, Mensagem::ExcluidoAposQueda);
  } catch (const std::exception& e) {
    Falha(e);
  }
}

void TCadNovoLogic::AtualizarClick() {
  try {
    ds_.Refresh();
  } catch (const std::exception& e) {
    Falha(e);
  }
}

void TCadNovoLogic::VisualizaConsultaDblClick() {
  if (!ds_.Active() || ds_.IsEmpty()) return;
  MostraPagina(1);
}

bool TCadNovoLogic::VisualizaConsultaTitleClick(int coluna) {
  if (coluna < 0 || coluna >= static_cast<int>(colunas_.size())) return false;
  Busca_campo = colunas_[static_cast<size_t>(coluna)].field;
  Descricao_campo_Busca = colunas_[static_cast<size_t>(coluna)].caption;
  return true;
}

void TCadNovoLogic::LocalizarChange(const std::string& texto) {
  if (!ds_.Active() || Busca_campo.empty() || ds_.State() != TDataSetState::dsBrowse) return;
  const int col = ds_.FieldIndex(Busca_campo);
  if (col < 0) return;
  // Partial key, case-insensitive, blanks on the left ignored.
  auto casa = [&](int i) {
    return platform::util::StartsText(texto, platform::util::TrimLeft(ds_.ValueAt(i, col).AsString()));
  };
  // The rows read so far (up to rows a search before skipped) are compared here.
  const int lidas = ds_.RowsReadInOrder();
  for (int i = 0; i < lidas; ++i)
    if (casa(i)) {
      ds_.MoveTo(i);
      return;
    }
  if (lidas == ds_.RecordCount() && !ds_.CanFetchMore()) return;
  // Beyond them, the database walks the list in its own order to the match
  // and the grid moves there, the rows between read only when they are
  // shown, instead of reading and comparing row after row while the window
  // waits.
  const std::string condicao = CondicaoBusca(col, texto);
  if (!condicao.empty()) {
    platform::db::TParams valores;
    valores.ByName("DUNEL_TEXTO") = QString::fromStdString(texto).toUpper().toStdString();
    switch (ds_.SeekFirst(condicao, valores)) {
      case platform::db::TDataSet::TSeek::None:
        return;
      case platform::db::TDataSet::TSeek::Found:
        if (casa(ds_.RecNo())) return;
        break;
      case platform::db::TDataSet::TSeek::Unknown:
        break;
    }
  }
  // The database could not tell, or the rows changed meanwhile (another
  // workstation): read on and compare.
  for (int i = lidas;; ++i) {
    if (i >= ds_.RecordCount() && ds_.FetchMore(256) == 0) return;
    if (casa(i)) {
      ds_.MoveTo(i);
      return;
    }
  }
}

std::string TCadNovoLogic::CondicaoBusca(int col, const std::string& texto) {
  if (!platform::db::IsIdentifier(Busca_campo)) return {};
  // What the server compares must read as the list shows it: text, and
  // whole numbers by their digits. The kind is the first value's read.
  int tipo = QMetaType::UnknownType;
  for (int i = 0, lidas = ds_.RowsReadInOrder(); i < lidas && tipo == QMetaType::UnknownType; ++i)
    if (const QVariant v = ds_.ValueAt(i, col).AsVariant(); !v.isNull()) tipo = v.typeId();
  const std::string c = "L." + Busca_campo;
  switch (tipo) {
    case QMetaType::QString: {
      std::string inicio = "UPPER(" + c + ") STARTING WITH :DUNEL_TEXTO";
      // A text of ASCII alone is first compared with the column's bytes in
      // ASCII capitals, about half the cost of the full case mapping that
      // every row before the match would pay; the rows it lets through are
      // compared in full. Those it stops and the full mapping would take
      // hold ı or ſ, the only letters outside ASCII that the database makes
      // I and S, which the row-by-row comparison does not take either. The
      // bytes are cast to the column's own width (up to four to a
      // character): a wider cast is slow, a narrower one fails the walk and
      // the rows are then compared here.
      const bool ascii = std::all_of(texto.begin(), texto.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
      int largura = 0;
      try {
        largura = ascii ? ds_.TextLength(Busca_campo) : 0;
      } catch (const std::exception&) {
        // Without the column's width the full comparison alone.
      }
      if (largura > 0 && largura <= 8191)
        inicio = "UPPER(CAST(" + c + " AS VARCHAR(" + std::to_string(4 * largura) +
                 ") CHARACTER SET NONE)) STARTING WITH :DUNEL_TEXTO AND " + inicio;
      // Blanks on the left are taken off only where there are any.
      return inicio + " OR (" + c + " STARTING WITH ' ' AND UPPER(TRIM(LEADING FROM " + c +
             ")) STARTING WITH :DUNEL_TEXTO)";
    }
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
      return "CAST(" + c + " AS VARCHAR(20)) STARTING WITH :DUNEL_TEXTO";
    default:
      return {};
  }
}

std::string TCadNovoLogic::StringSearch(const std::string& filtro) {
  return filtro.empty() ? std::string("%") : "%" + filtro + "%";
}

std::string TCadNovoLogic::FiltroLongo(const std::string& filtro) {
  const int largura = LarguraBusca();
  if (largura <= 0 || QString::fromStdString(filtro).size() <= largura) return {};
  return app::Formata(app::Catalogo(Mensagem::TextoLongo).texto,
                      {"O filtro de " + platform::util::Trim(Descricao_campo_Busca), std::to_string(largura)});
}

void TCadNovoLogic::btnFiltroClick(const std::string& filtro) {
  // Only a column of the list's own may be named; the text is a parameter.
  bool conhecida = false;
  for (const auto& c : colunas_) conhecida = conhecida || c.field == Busca_campo;
  if (!conhecida || !platform::db::IsIdentifier(Busca_campo)) return;
  try {
    // A text longer than its column can match nothing: said plainly instead
    // of the database's truncation error.
    if (const std::string m = FiltroLongo(filtro); !m.empty()) {
      ai_.Inform(m, std::string(app::Catalogo(Mensagem::TextoLongo).titulo), data::TDialogKind::Info);
      return;
    }
    const std::string padrao = StringSearch(filtro);
    ds_.Close();
    if (filtro.empty()) {
      // "%" takes every row whose column is not null: said so, the server
      // then compares nothing.
      ds_.SetSQL(sqlBase_ + juncao_ + ExpressaoFiltro(Busca_campo) + " is not null");
    } else {
      // The pattern's own width: with its "%" it may pass the column's.
      ds_.SetSQL(sqlBase_ + juncao_ + ExpressaoFiltro(Busca_campo) + " like cast(:param as varchar(" +
                 std::to_string(std::max<qsizetype>(1, QString::fromStdString(padrao).size())) + "))");
      ds_.ParamByName("param") = padrao;
    }
    ds_.Open();
  } catch (const std::exception& e) {
    Falha(e);
  }
}

int TCadNovoLogic::ProximoCodigo(const std::string& tabela, const std::string& campo, const std::string& filtro,
                                 const std::string& valor, const std::string& detalhes) {
  try {
    return dm_.BuscaUltimoCodigo(tabela, campo, filtro, {}, valor, {});
  } catch (const std::exception& e) {
    // The read's own failure, not a guard on a value that cannot occur.
    std::string d = detalhes.empty() ? std::string(e.what()) : detalhes + "\n" + e.what();
    app::Mostra(ai_, Mensagem::ErroBuscarUltimoCodigo, {}, d);
    return 0;
  }
}

}  // namespace registry
