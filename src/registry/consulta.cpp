#include "registry/consulta.h"

#include <QString>
#include <algorithm>

#include "data/dm.h"
#include "platform/util/text/text.h"
#include "shell/dialogos/mensagens.h"

namespace registry {

using platform::db::TDataSet;

namespace {
constexpr const char* kIni = "zerivuzozav.ini";
constexpr const char* kSecao = "PosicaoCombobox";

// Lookup searches end a shared transaction left open, so they see what other
// workstations saved meanwhile; the search itself reads on its own, which
// lets a long list be read page by page as the grid scrolls.
void ReiniciaTransacao(platform::db::TTransaction& tr) {
  if (tr.InTransaction()) tr.Commit();
}
void Encerra(platform::db::TTransaction& tr) {
  if (tr.InTransaction()) tr.Commit();
}

// The longest text Firebird takes as a UTF8 parameter.
constexpr int kMaiorTexto = 8191;

int Tamanho(const std::string& s) { return static_cast<int>(QString::fromStdString(s).size()); }

bool ComparaTexto(const std::string& condicao) {
  const std::string c = platform::util::UpperCase(condicao);
  return c.find(" LIKE ") != std::string::npos || c.find(" STARTING ") != std::string::npos;
}

// The parameter as a text of its own width: a pattern that with its "%"
// passes the column's width is compared, not refused as a truncation.
std::string Moldado(std::string condicao, int largura) {
  const std::string por = "CAST(:TEXTO AS VARCHAR(" + std::to_string(std::clamp(largura, 1, kMaiorTexto)) + "))";
  for (size_t p = condicao.find(":TEXTO"); p != std::string::npos; p = condicao.find(":TEXTO", p + por.size()))
    condicao.replace(p, 6, por);
  return condicao;
}

void Informa(data::TDM& dm, app::Mensagem m, const std::vector<std::string>& args, const std::string& detalhes = {}) {
  const app::TextoMensagem& t = app::Catalogo(m);
  const auto tipo = t.tipo == app::TipoMensagem::Erro ? data::TDialogKind::Erro : data::TDialogKind::Info;
  dm.UI().Inform(app::Formata(t.texto, args), std::string(t.titulo), tipo, detalhes);
}
}  // namespace

int LarguraColuna(platform::db::TTransaction& tr, const std::string& tabela, const std::string& campo) {
  if (tabela.empty() || campo.empty()) return 0;
  try {
    TDataSet meta(tr);
    meta.SetUpdateTable(tabela, {});
    return meta.TextLength(campo);
  } catch (const std::exception&) {
    return 0;
  }
}

int LeModo(data::TDM& dm, const std::string& nomeJanela, int modos) {
  if (nomeJanela.empty()) return 0;
  try {
    const std::string v = platform::util::Trim(dm.LeIni(kIni, kSecao, nomeJanela + ".ComboCons"));
    if (!platform::util::IsAllDigits(v) || v.size() > 3) return 0;
    const int m = std::stoi(v);
    return (m >= 0 && m < modos) ? m : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

void GravaModo(data::TDM& dm, const std::string& nomeJanela, int modo) {
  if (nomeJanela.empty()) return;
  try {
    dm.GravaIni(kIni, kSecao, nomeJanela + ".ComboCons", std::to_string(modo));
  } catch (const std::exception&) {
    // A read-only program folder only loses the remembered mode.
  }
}

// --- TConsNovosLogic ----------------------------------------------------------------

TConsNovosLogic::TConsNovosLogic(platform::db::TTransaction& tr, TConfigConsNovos config)
    : ds_(tr, config.sqlBase), config_(std::move(config)) {}

void TConsNovosLogic::FormShow() {
  if (!config_.colunas.empty()) {
    Busca_campo = config_.colunas.front().field;
    Descricao_campo_busca = config_.colunas.front().caption;
  }
  ds_.SetSQL(config_.sqlBase);
  if (config_.parametros) config_.parametros(ds_);
  ds_.Open();
}

int TConsNovosLogic::LarguraFiltro() {
  if (largura_ < 0) largura_ = LarguraColuna(ds_.Transaction(), config_.tabela, config_.campoFiltro);
  return largura_;
}

void TConsNovosLogic::Filtra(const std::string& texto) {
  // A text longer than the column matches nothing: the box does not take
  // one, and one set otherwise never reaches the database.
  const int largura = LarguraFiltro();
  const bool cabe = Tamanho(texto) <= (largura > 0 ? largura : kMaiorTexto - 2);
  // The pattern's own width, so the "%" around a text as wide as the column
  // are compared, not refused as a truncation.
  const std::string padrao = "%" + texto + "%";
  ds_.SetSQL(config_.sqlBase + config_.juncao +
             (cabe ? config_.campoFiltro + " LIKE CAST(:TEXTO AS VARCHAR(" + std::to_string(Tamanho(padrao)) + "))"
                   : std::string("1 = 0")) +
             (config_.ordem.empty() ? "" : " ORDER BY " + config_.ordem));
  if (config_.parametros) config_.parametros(ds_);
  if (cabe) ds_.ParamByName("TEXTO") = padrao;
  ds_.Open();
}

bool TConsNovosLogic::VisualizaConsultaTitleClick(int coluna) {
  if (coluna < 0 || coluna >= static_cast<int>(config_.colunas.size())) return false;
  Busca_campo = config_.colunas[static_cast<size_t>(coluna)].field;
  Descricao_campo_busca = config_.colunas[static_cast<size_t>(coluna)].caption;
  return true;
}

bool TConsNovosLogic::Escolhe() {
  if (!ds_.Active() || ds_.IsEmpty()) return false;
  if (!config_.campoCodigo.empty() && ds_.FieldByName(config_.campoCodigo).IsNull()) return false;
  return Destinos.Entrega(Tag, ds_);
}

void TConsNovosLogic::FormClose() { ds_.Close(); }

// --- TConsNovoLogic -----------------------------------------------------------------

TConsNovoLogic::TConsNovoLogic(data::TDM& dm, TConfigConsNovo config, TDataSet* ds)
    : dm_(dm), config_(std::move(config)) {
  if (!ds) {
    proprio_ = std::make_unique<TDataSet>(dm_.TRPrinc(), config_.sqlBase);
    ds = proprio_.get();
  }
  ds_ = ds;
  sqlOriginal_ = ds_->SQL();
}

TConsNovoLogic::~TConsNovoLogic() = default;

void TConsNovoLogic::FormShow() {
  texto_.clear();
  ComboConsChange(LeModo(dm_, config_.nomeJanela, static_cast<int>(config_.modos.size())));
  if (config_.listaAoMostrar) BtnOKClick();
}

void TConsNovoLogic::ComboConsChange(int modo) {
  if (modo < 0 || modo >= static_cast<int>(config_.modos.size())) modo = 0;
  modo_ = modo;
  texto_.clear();
  ltipo_ = modo < static_cast<int>(config_.rotulos.size()) ? config_.rotulos[static_cast<size_t>(modo)] : "";
}

bool TConsNovoLogic::AceitaTecla(char c) const {
  if (modo_ != config_.modoCodigo) return true;
  return (c >= '0' && c <= '9') || (c == '.' && config_.codigoComPonto) || c == '\b' || c == '\r';
}

bool TConsNovoLogic::PulaParaLetra(char c) {
  if (config_.campoLetra.empty() || !ds_->Active()) return false;
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  const int col = ds_->FieldIndex(config_.campoLetra);
  if (col < 0) return false;
  const std::string letra(1, c);
  for (int i = 0;; ++i) {
    if (i >= ds_->RecordCount() && ds_->FetchMore(256) == 0) return false;
    if (platform::util::StartsText(letra, ds_->ValueAt(i, col).AsString())) {
      ds_->MoveTo(i);
      return true;
    }
  }
}

int TConsNovoLogic::LarguraTexto() {
  if (modo_ < 0 || modo_ >= static_cast<int>(config_.camposModo.size())) return 0;
  if (larguras_.size() != config_.camposModo.size()) larguras_.assign(config_.camposModo.size(), -1);
  int& l = larguras_[static_cast<size_t>(modo_)];
  if (l < 0) l = LarguraColuna(ds_->Transaction(), config_.tabela, config_.camposModo[static_cast<size_t>(modo_)]);
  return l;
}

void TConsNovoLogic::BtnOKClick() {
  if (modo_ >= static_cast<int>(config_.consultas.size())) return;
  const TModoConsulta& m = config_.consultas[static_cast<size_t>(modo_)];
  const std::string texto = platform::util::Trim(texto_);
  std::string cond = m.condicao, ordem = m.ordem;
  if (texto.empty()) {
    if (m.semTextoTodos) cond.clear();
    else if (!m.condicaoVazia.empty()) cond = m.condicaoVazia;
    if (!m.ordemVazia.empty()) ordem = m.ordemVazia;
  }
  std::string valor;
  if (cond.find(":TEXTO") != std::string::npos) {
    // Longer than the column it is compared with, the text can match
    // nothing: said plainly, before the database would fail on it.
    // A code compared as a number is the mode's value function's to read.
    const int largura = LarguraTexto();
    const bool comoTexto = largura > 0 || ComparaTexto(cond);
    const int limite = largura > 0 ? largura : kMaiorTexto - 2;
    if (comoTexto && Tamanho(texto) > limite) {
      const auto i = static_cast<size_t>(modo_);
      const std::string rotulo = i < config_.rotulos.size() ? config_.rotulos[i] : config_.modos[i];
      Informa(dm_, app::Mensagem::TextoLongo, {"O filtro de " + rotulo, std::to_string(limite)});
      return;
    }
    valor = m.valor ? m.valor(texto) : texto;
    if (comoTexto) cond = Moldado(cond, Tamanho(valor));
  }
  // The code mode with a text that is no number lists nothing rather than failing.
  std::string sql = config_.sqlBase + (cond.empty() ? "" : config_.juncao + cond) +
                    (ordem.empty() ? "" : " ORDER BY " + ordem);
  try {
    auto& tr = ds_->Transaction();
    ReiniciaTransacao(tr);
    ds_->SetSQL(sql);
    if (cond.find(":TEXTO") != std::string::npos) ds_->ParamByName("TEXTO") = valor;
    ds_->Open();
  } catch (const std::exception& e) {
    // A lost connection and the like: told, the window and its text stay.
    Informa(dm_, app::Mensagem::ErroGravarRegistro, {e.what()}, e.what());
  }
}

bool TConsNovoLogic::Escolhe() {
  if (!ds_->Active() || ds_->IsEmpty()) return false;
  if (!config_.campoCodigo.empty() && ds_->FieldByName(config_.campoCodigo).IsNull()) return false;
  return Destinos.Entrega(Tag, *ds_);
}

void TConsNovoLogic::FormClose() {
  GravaModo(dm_, config_.nomeJanela, modo_);
  Encerra(ds_->Transaction());
  ds_->Close();
  ds_->SetSQL(sqlOriginal_);
}

}  // namespace registry
