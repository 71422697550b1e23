#include "registry/consulta.h"

#include <QString>

#include "data/dm.h"
#include "platform/util/text.h"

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
}  // namespace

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

void TConsNovosLogic::Filtra(const std::string& texto) {
  // The pattern's own width, so a text longer than the column matches
  // nothing instead of failing with a truncation error.
  const std::string padrao = "%" + texto + "%";
  ds_.SetSQL(config_.sqlBase + config_.juncao + config_.campoFiltro + " LIKE CAST(:TEXTO AS VARCHAR(" +
             std::to_string(QString::fromStdString(padrao).size()) + "))" +
             (config_.ordem.empty() ? "" : " ORDER BY " + config_.ordem));
  if (config_.parametros) config_.parametros(ds_);
  ds_.ParamByName("TEXTO") = padrao;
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
  // The code mode with a text that is no number lists nothing rather than failing.
  std::string sql = config_.sqlBase + (cond.empty() ? "" : config_.juncao + cond) +
                    (ordem.empty() ? "" : " ORDER BY " + ordem);
  auto& tr = ds_->Transaction();
  ReiniciaTransacao(tr);
  ds_->SetSQL(sql);
  if (cond.find(":TEXTO") != std::string::npos) ds_->ParamByName("TEXTO") = m.valor ? m.valor(texto) : texto;
  ds_->Open();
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
