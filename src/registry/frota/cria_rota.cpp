/*
 * Calculates a route between two addresses with optional points on the way, shows its variants and
 * steps, and stores, loads or deletes it for the current company. Calcula starts Direcoes, whose
 * answer arrives in Terminou; that fills the lists and calls OnChange. Actions that change the
 * points or the stored route do nothing while Calculando() holds. Cod_Rota decides how Grava
 * saves: 0 inserts a route, another value updates that one. cdsRota holds what is to be saved and
 * is empty until a calculation has given results.
 */
#include "registry/frota/cria_rota.h"

#include <cmath>
#include <cstdio>

#include "data/dm.h"
#include "data/login_context.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/util/text/text.h"

namespace registry {
namespace {

constexpr const char* kIni = "zerivuzozav.ini";
constexpr const char* kSecao = "Mapas";
constexpr const char* kTitulo = "Cadastro de Rotas";
constexpr const char* kTituloSalvar = "Cadastro de Rotas ";

using platform::maps::TMarca;
using platform::maps::TTipoMarca;

}  // namespace

// Rounds to two decimals and drops the zeros at the end: 12.5 becomes "12,5 km". For 100 the text
// "100.00" shrinks to "100." and then "100"; the point stops the loop before it eats the zeros of
// the number itself.
std::string FormataKm(double km) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", std::round(km * 100) / 100);
  std::string s = b;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  for (char& c : s)
    if (c == '.') c = ',';  // the run-time's Brazilian decimal separator
  return s + " km";
}

platform::maps::TMapasConfig LeConfigMapas(data::TDM& dm) {
  platform::maps::TMapasConfig c;
  auto le = [&](const char* chave) { return platform::util::Trim(dm.LeIni(kIni, kSecao, chave)); };
  c.Geocodificador = le("Geocodificador");
  c.Roteador = le("Roteador");
  c.Mosaicos = le("Mosaicos");
  c.Atribuicao = le("Atribuicao");
  // "base//" becomes "base" in these two settings; Mosaicos and Atribuicao stay as read, apart
  // from the trim.
  for (std::string* s : {&c.Geocodificador, &c.Roteador})
    while (!s->empty() && s->back() == '/') s->pop_back();
  return c;
}

TCriaRotaLogic::TCriaRotaLogic(data::TDM& dm, app::IAskInform& ai) : dm_(dm), ai_(ai) {
  Direcoes.SetConfig(LeConfigMapas(dm));
  pastaSkins_ = platform::util::Trim(dm.LeIni(kIni, kSecao, "PastaSkins"));
  origemPadrao_ = platform::util::Trim(dm.LeIni(kIni, kSecao, "OrigemPadrao"));
  destinoPadrao_ = platform::util::Trim(dm.LeIni(kIni, kSecao, "DestinoPadrao"));
  // Reseta copies the default addresses into edtDe and edtPara, so it must follow the readings
  // above.
  Reseta();
}

std::string TCriaRotaLogic::displayRota() const {
  return Cod_Rota > 0 ? "Editando Rota " + std::to_string(Cod_Rota) : "Criando Rota";
}

void TCriaRotaLogic::novoClick() {
  // A reset during a calculation would be undone when Terminou fills the lists again.
  if (!Calculando()) Reseta();
}

void TCriaRotaLogic::Reseta() {
  Cod_Rota = 0;
  edtDe = origemPadrao_;
  edtPara = destinoPadrao_;
  edtSiglaD.clear();
  edtSiglaPara.clear();
  Direcoes.LimpaPontos();
  LimpaResultados();
}

// Clears what a calculation produced and keeps the addresses, the points and Cod_Rota, so a failed
// request can be repeated. Both selections go back to -1, as the lists they index are emptied.
void TCriaRotaLogic::LimpaResultados() {
  cdsRota.reset();
  cdsRotaSteps.clear();
  tvRotas.clear();
  rotaSelecionada = -1;
  tvParadas.clear();
  paradaSelecionada = -1;
  tvSteps.clear();
  Mark.clear();
  Linha.clear();
  lblDistancia = "Distância : ";
  kmRotas_.clear();
}

// An abbreviation the company does not have gives an empty address, which the callers put in the
// box in place of the earlier text.
std::string TCriaRotaLogic::EnderecoSigla(const std::string& sigla) {
  platform::db::TQuery q(dm_.TRAux(), "SELECT ENDERECO FROM CTE_SIGLAS WHERE COD_EMP = :E AND SIGLA = :S");
  q.ParamByName("E") = data::iEmp;
  q.ParamByName("S") = sigla;
  std::string r;
  dm_.TRAux().Run([&] {
    q.Open();
    if (!q.Eof()) r = q.FieldByName("ENDERECO").AsString();
  });
  return r;
}

void TCriaRotaLogic::btnVerClick() {
  if (Calculando()) return;
  // "Ver" starts over from the two boxes, so points added earlier are dropped; ConfirmaPonto
  // instead adds to those present.
  Direcoes.LimpaPontos();
  Direcoes.Origem = edtDe;
  Direcoes.Destino = edtPara;
  Calcula();
}

void TCriaRotaLogic::edtSiglaDExit() { edtDe = EnderecoSigla(edtSiglaD); }
void TCriaRotaLogic::edtSiglaParaExit() { edtPara = EnderecoSigla(edtSiglaPara); }
void TCriaRotaLogic::edtTituloPointEnter() { edtEndPoint = EnderecoSigla(edtTituloPoint); }

void TCriaRotaLogic::AbrePainelPonto() {
  edtEndPoint.clear();
  edtTituloPoint.clear();
  chkParar = false;
  pnlPointsVisivel = true;
}

bool TCriaRotaLogic::ConfirmaPonto() {
  if (Calculando()) return false;
  // A stop needs its abbreviation, a point merely passed through does not. The refusal returns
  // before the panel is hidden, so what was typed can be completed.
  if (chkParar && platform::util::Trim(edtTituloPoint).empty()) {
    ai_.Inform("Sigla obrigatória para pontos de parada!", kTitulo, data::TDialogKind::Info);
    return false;
  }
  Direcoes.AdicionaPonto({edtEndPoint, edtTituloPoint, chkParar});
  pnlPointsVisivel = false;
  Calcula();
  return true;
}

void TCriaRotaLogic::ApagaPonto() {
  // The test for a negative selection comes before the cast, since -1 as size_t would be a huge
  // index. When Direcoes declines, nothing is recalculated.
  if (Calculando() || paradaSelecionada < 0 || !Direcoes.ApagaPonto(static_cast<size_t>(paradaSelecionada))) return;
  paradaSelecionada = -1;
  Calcula();
}

void TCriaRotaLogic::SobePonto() {
  if (Calculando() || paradaSelecionada < 0 || !Direcoes.SobePonto(static_cast<size_t>(paradaSelecionada))) return;
  // The calculation rebuilds the list and clears the selection, so the moved stop's new position
  // waits here. With stop 2 selected, moving up stores 1, and Terminou selects it.
  paradaAposCalculo_ = paradaSelecionada - 1;
  Calcula();
}

void TCriaRotaLogic::DescePonto() {
  if (Calculando() || paradaSelecionada < 0 || !Direcoes.DescePonto(static_cast<size_t>(paradaSelecionada))) return;
  paradaAposCalculo_ = paradaSelecionada + 1;
  Calcula();
}

void TCriaRotaLogic::SelecionaRota(int i) {
  if (Calculando() || i < 0 || i >= static_cast<int>(tvRotas.size())) return;
  rotaSelecionada = i;
  if (static_cast<size_t>(i) < kmRotas_.size()) {
    lblDistancia = "Distância : " + FormataKm(kmRotas_[static_cast<size_t>(i)]);
    // The distance to be saved follows the variant clicked, so Grava stores the one on display.
    if (cdsRota) cdsRota->Distancia = kmRotas_[static_cast<size_t>(i)];
  }
  PegaSteps();
}

void TCriaRotaLogic::Calcula() {
  if (Calculando()) return;
  erroDirecoes.clear();
  // The lists change in Terminou, so code after a call to Calcula must not count on new results.
  Direcoes.Inicia([this](bool ok) { Terminou(ok); });
}

void TCriaRotaLogic::Terminou(bool ok) {
  if (ok) {
    // PegaResultados clears the selections and must come first; PegaSteps then draws the first
    // variant, and the remembered stop is selected last, if the new list still has it.
    PegaResultados();
    PegaSteps();
    if (paradaAposCalculo_ >= 0 && paradaAposCalculo_ < static_cast<int>(tvParadas.size()))
      paradaSelecionada = paradaAposCalculo_;
  } else {
    // Nothing from an earlier request stays: "Salvar" must not store another
    // route's distance and abbreviations.
    LimpaResultados();
    erroDirecoes = Direcoes.Erro();
  }
  // Cleared after a failure too, so that a position kept for one request is not applied to a later
  // one.
  paradaAposCalculo_ = -1;
  if (OnChange) OnChange();
}

void TCriaRotaLogic::PegaResultados() {
  if (Direcoes.Resultados().empty()) return;
  // PegaSteps reads the same last entry, so the list of variants and the drawn route agree. The
  // reference stays valid because LimpaResultados does not touch Direcoes.
  const auto& res = Direcoes.Resultados().back();
  LimpaResultados();
  for (size_t i = 0; i < res.rotas.size(); ++i) {
    kmRotas_.push_back(res.rotas[i].DistanciaKm());
    // Captions count from 1 while the index counts from 0: variants of 12.5 and 14 km read "Rota 1
    // (12,5 km)" and "Rota 2 (14 km)".
    tvRotas.push_back("Rota " + std::to_string(i + 1) + " (" + FormataKm(kmRotas_.back()) + ")");
  }
  // The route drawn (the first until another is clicked) is the one whose
  // distance is shown and saved.
  const double km = kmRotas_.empty() ? 0 : kmRotas_.front();
  lblDistancia = "Distância : " + FormataKm(km);
  // The addresses come from the result, but the abbreviations come from the boxes as they stand
  // when the calculation ends.
  cdsRota = TCdsRota{res.origem, res.destino, km, edtSiglaD, edtSiglaPara};
  int cod = 0;
  for (const auto& p : res.pontos) {
    tvParadas.push_back({p.endereco + " ( " + p.titulo + " )", p.parada});
    // The title also serves as the stop's abbreviation. "S" is the value CarregaRotaEscolhida
    // compares with when it reads the stop back.
    cdsRotaSteps.push_back({++cod, p.endereco, p.parada ? "S" : "N", p.titulo, p.titulo});
  }
}

void TCriaRotaLogic::PegaSteps() {
  tvSteps.clear();
  Mark.clear();
  Linha.clear();
  if (Direcoes.Resultados().empty()) return;
  const auto& res = Direcoes.Resultados().back();
  if (res.rotas.empty()) return;
  // With no variant clicked the index is -1 and the first one is drawn, the same whose distance
  // PegaResultados shows. The captions of the start and end marks depend on this too.
  const bool escolhida = rotaSelecionada >= 0 && rotaSelecionada < static_cast<int>(res.rotas.size());
  const auto& rota = res.rotas[escolhida ? static_cast<size_t>(rotaSelecionada) : 0];
  Linha = rota.linha;
  // The route must have at least one leg here. A first or last leg without steps simply gives no
  // mark.
  const auto& primeiro = rota.trechos.front();
  const auto& ultimo = rota.trechos.back();
  if (!primeiro.passos.empty())
    Mark.push_back({escolhida ? "Inicio" : "Inicio do Transporte", primeiro.passos.front().inicio, TTipoMarca::Inicio});
  if (!ultimo.passos.empty())
    Mark.push_back({escolhida ? "Fim" : "Termino do Transporte", ultimo.passos.back().fim, TTipoMarca::Fim});
  for (size_t i = 0; i < rota.trechos.size(); ++i) {
    const auto& t = rota.trechos[i];
    TNoTrecho no{"Parada em " + t.enderecoFim, {}};
    // With three legs, the ends of the first two are marked as stops; the end of the third is left
    // to the final mark.
    if (rota.trechos.size() > 1 && i + 1 < rota.trechos.size())
      Mark.push_back({"Parada em " + t.enderecoFim, t.fim, TTipoMarca::Parada});
    for (const auto& v : t.via) Mark.push_back({"Seguir por este caminho", v, TTipoMarca::Caminho});
    // A step of 1500 shows as "( 1,5 km)"; dividing by 1000.0 keeps the fraction.
    for (const auto& p : t.passos) no.passos.push_back(p.instrucoes + " ( " + FormataKm(p.distancia / 1000.0) + ")");
    tvSteps.push_back(std::move(no));
  }
}

void TCriaRotaLogic::GravaParadas(int cod) {
  // Numbered here, 1 to n: reading the highest + 1 in another transaction
  // would see none of the stops written so far.
  int ordem = 0;
  for (const auto& s : cdsRotaSteps) {
    // The query belongs to TRPrinc, and both callers are inside its Run, so the stops are stored
    // or undone together with the route.
    platform::db::TQuery q(dm_.TRPrinc(),
                           "INSERT INTO CTE_ROTAS_PARADAS (COD_ROTA, COD_EMP, ORDEM, ENDERECO, TITULO, PARADA, SIGLA) "
                           "VALUES (:R, :E, :O, :END, :T, :P, :S)");
    q.ParamByName("R") = cod;
    q.ParamByName("E") = data::iEmp;
    q.ParamByName("O") = ++ordem;
    q.ParamByName("END") = s.endereco;
    q.ParamByName("T") = s.Titulo;
    q.ParamByName("P") = s.parada;
    q.ParamByName("S") = s.sigla;
    q.ExecSQL();
  }
}

void TCriaRotaLogic::gravarClick() {
  if (Calculando()) return;
  // A database error becomes a message here. On an insertion Cod_Rota is still 0 then, so the next
  // attempt inserts again.
  try {
    Grava();
  } catch (const platform::db::EDatabaseError& e) {
    ai_.Inform("Erro ao salvar a rota!", kTituloSalvar, data::TDialogKind::Erro, e.what());
  }
}

void TCriaRotaLogic::Grava() {
  if (!cdsRota) {
    ai_.Inform("Crie uma Rota Primeiro!", kTituloSalvar, data::TDialogKind::Info);
    return;
  }
  const TCdsRota r = *cdsRota;
  if (Cod_Rota == 0) {
    // The number is sought before the transaction starts, and a 0 ends the save with nothing
    // written.
    const int cod = dm_.BuscaUltimoCodigo("cte_rotas", "cod", "cod_emp", {}, std::to_string(data::iEmp));
    if (cod == 0) {
      ai_.Inform("Erro ao buscar novo código!", kTituloSalvar, data::TDialogKind::Erro);
      return;
    }
    // The route and its stops in one transaction: a failure leaves neither.
    dm_.TRPrinc().Run([&] {
      platform::db::TQuery q(dm_.TRPrinc(),
                             "INSERT INTO CTE_ROTAS (COD, COD_EMP, SIGLA_ORIGEM, SIGLA_DESTINO, DISTANCIA_TOTAL) "
                             "VALUES (:C, :E, :SO, :SD, :D)");
      q.ParamByName("C") = cod;
      q.ParamByName("E") = data::iEmp;
      q.ParamByName("SO") = r.siglade;
      q.ParamByName("SD") = r.siglapara;
      q.ParamByName("D") = r.Distancia;
      q.ExecSQL();
      GravaParadas(cod);
    });
    ai_.Inform("Rota salva Com Sucesso!", kTitulo, data::TDialogKind::Info);
    // Set once the insertion has gone through, so that saving again updates this route instead of
    // adding another.
    Cod_Rota = cod;
    return;
  }
  bool achou = false;
  // Stops deleted and written again with the route row in one transaction:
  // a failure leaves the route as it was.
  dm_.TRPrinc().Run([&] {
    platform::db::TQuery q(dm_.TRPrinc(), "SELECT COUNT(*) FROM CTE_ROTAS WHERE COD_EMP = :E AND COD = :C");
    q.ParamByName("E") = data::iEmp;
    q.ParamByName("C") = Cod_Rota;
    q.Open();
    achou = q.Field(0).AsInteger() > 0;
    q.Close();
    // If the route is no longer there, the lambda leaves before deleting or writing, and no
    // success is announced.
    if (!achou) return;
    platform::db::TQuery d(dm_.TRPrinc(), "DELETE FROM CTE_ROTAS_PARADAS WHERE COD_EMP = :E AND COD_ROTA = :C");
    d.ParamByName("E") = data::iEmp;
    d.ParamByName("C") = Cod_Rota;
    d.ExecSQL();
    platform::db::TQuery u(dm_.TRPrinc(),
                           "UPDATE CTE_ROTAS SET SIGLA_ORIGEM = :SO, SIGLA_DESTINO = :SD, DISTANCIA_TOTAL = :D "
                           "WHERE COD_EMP = :E AND COD = :C");
    u.ParamByName("SO") = r.siglade;
    u.ParamByName("SD") = r.siglapara;
    u.ParamByName("D") = r.Distancia;
    u.ParamByName("E") = data::iEmp;
    u.ParamByName("C") = Cod_Rota;
    u.ExecSQL();
    GravaParadas(Cod_Rota);
  });
  if (achou) ai_.Inform("Rota salva Com Sucesso!", kTitulo, data::TDialogKind::Info);
}

void TCriaRotaLogic::excluirClick() {
  if (Calculando() || Cod_Rota <= 0) return;
  dm_.TRPrinc().Run([&] {
    // The stops go before their route, and one Run covers both deletions, so no stop is left
    // without a route.
    for (const char* sql : {"DELETE FROM CTE_ROTAS_PARADAS WHERE COD_EMP = :E AND COD_ROTA = :C",
                            "DELETE FROM CTE_ROTAS WHERE COD_EMP = :E AND COD = :C"}) {
      platform::db::TQuery q(dm_.TRPrinc(), sql);
      q.ParamByName("E") = data::iEmp;
      q.ParamByName("C") = Cod_Rota;
      q.ExecSQL();
    }
  });
  ai_.Inform("Rota Excluida com Sucesso!", kTitulo, data::TDialogKind::Info);
  Reseta();
}

void TCriaRotaLogic::CarregaRotaEscolhida() {
  auto& qr = dm_.QRotas();
  if (Calculando() || !qr.Active() || qr.IsEmpty()) return;
  Direcoes.LimpaPontos();
  // Saving after this updates the loaded route, since Cod_Rota is no longer 0.
  Cod_Rota = qr.FieldByName("COD").AsInteger();
  auto& qp = dm_.QRotas_Paradas();
  // Closed before the parameters change, so that Open fetches the stops of this route and not
  // those of the one loaded before.
  qp.Close();
  qp.ParamByName("COD_ROTA") = Cod_Rota;
  qp.ParamByName("COD_EMP") = data::iEmp;
  qp.Open();
  edtSiglaD = qr.FieldByName("SIGLA_ORIGEM").AsString();
  edtSiglaPara = qr.FieldByName("SIGLA_DESTINO").AsString();
  // The two exits look the addresses up again by abbreviation and fill edtDe and edtPara, so they
  // must come before Origem and Destino are set.
  edtSiglaDExit();
  edtSiglaParaExit();
  Direcoes.Origem = edtDe;
  Direcoes.Destino = edtPara;
  for (qp.First(); !qp.Eof(); qp.Next())
    Direcoes.AdicionaPonto({qp.FieldByName("ENDERECO").AsString(), qp.FieldByName("TITULO").AsString(),
                            qp.FieldByName("PARADA").AsString() == "S"});
  Calcula();
  qp.Close();
  // Closing the query uses up the choice left open by the route lookup; a second call returns at
  // the Active() test.
  qr.Close();
}

}  // namespace registry
