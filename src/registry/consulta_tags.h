#pragma once
// Where a lookup's choice goes. The opener sets the lookup's tag and binds a
// callback to it; on a choice the lookup hands the chosen row to the callback
// of its tag, or, when none is bound, writes nothing and stays open. The tags
// are the numbers the openers have always used, so several lookups share a
// number with different meanings.
#include <functional>
#include <map>
#include <string>

#include "platform/db/dataset.h"

namespace registry {

enum class TTagConsulta : int {
  // Customer lookup.
  ClienteRemetente = 1,        // CT-e sender: COD_REMETENTE
  ClienteDestinatario = 2,     // CT-e recipient (also the paper nota fiscal dialog): COD_DESTINATARIO
  ClienteExpedidor = 3,        // CT-e dispatcher: COD_EXPEDIDOR
  ClienteRecebedor = 4,        // CT-e receiver: COD_RECEBEDOR
  ClienteTomador = 5,          // CT-e taker: COD_TOMADOR
  ClienteLocalEntrega = 6,     // CT-e delivery place: COD_LOCAL_ENTREGA
  ClienteTomadorCTeOS = 7,     // CT-e OS taker: TOMADOR
  ClienteRelRemetente = 8,     // CT-e status report, sender filter
  ClienteRelDestinatario = 9,  // CT-e status report, recipient filter
  // Employee and vehicle lookups.
  FuncionarioCTe = 0,          // TfrmEmissao.InsereMotorista
  FuncionarioViagem = 1,       // TfrmCadViagem.InsereMotorista
  VeiculoCTe = 0,              // TfrmEmissao.InsereVeiculo
  VeiculoViagem = 1,           // TfrmCadViagem.InsereVeiculo
  // CFOP, municipality and country lookups.
  CFOPCTe = 0,                 // the CT-e's CFOP
  MunicipioCTeInicio = 1,      // the CT-e's start municipality: nothing written back
  MunicipioCTeFim = 2,         // the CT-e's end municipality: nothing written back
  MunicipioCliente = 3,        // the customer's city and state
  PaisCliente = 0,             // the customer's country
  // Group and company lookups.
  GrupoUsuario = 0,            // TfrmCadUsuario.InsereGrupo
  EmpresaUsuario = 0,          // TfrmCadUsuario.InsereEmpresa
  // Address abbreviation lookup.
  SiglaOrigem = 1,
  SiglaDestino = 2,
  SiglaParada = 3,
  // Cost-centre and product lookups.
  CentroCustoCadastro = 0,
  CentroCustoViagem = 1,
  CentroCustoRelatorio = 2,
  ProdutoCadastro = 0,
  ProdutoViagem = 1,
  ProdutoRelatorio = 2,
  // Unit lookup.
  UnidadeCadastro = 0,
  UnidadeProduto = 1,
  // Correction group and field lookups.
  CorrecaoCartaPadrao = 0,
};

// The CT-e column that each customer tag 1 to 6 fills, and the CT-e OS one of tag 7.
const char* CampoDoTagCliente(TTagConsulta tag);

// The callbacks of one lookup, by tag.
class TDestinos {
public:
  using TRetorno = std::function<void(const platform::db::TDataSet& escolhida)>;
  void Liga(TTagConsulta tag, TRetorno retorno) { destinos_[static_cast<int>(tag)] = std::move(retorno); }
  void Desliga(TTagConsulta tag) { destinos_.erase(static_cast<int>(tag)); }
  bool Ligado(int tag) const { return destinos_.count(tag) > 0; }
  // Hands the chosen row to the callback of `tag`; false when none is bound.
  bool Entrega(int tag, const platform::db::TDataSet& escolhida) const;

private:
  std::map<int, TRetorno> destinos_;
};

// Binds the customer tags 1 to 6 to the columns of an open CT-e row (`QCTe`
// of the CT-e screen), and tag 7 to the CT-e OS row's taker.
void LigaClientesCTe(TDestinos& d, platform::db::TDataSet& qcte);
void LigaClienteCTeOS(TDestinos& d, platform::db::TDataSet& qcteos);
// Binds tag 8 or 9 to the code and name boxes of the status report.
void LigaClienteRelatorio(TDestinos& d, TTagConsulta tag,
                          std::function<void(const std::string& codigo, const std::string& nome)> escreve);

}  // namespace registry
