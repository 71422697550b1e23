/*
 * Keeps the screen permission table in static storage and hands it out as a read-only view, which
 * LoadFuncoes loops over to fill the reference database.
 */
#include "data/funcoes.h"

#include <array>

namespace data {

std::span<const TFuncao> Funcoes() {
  // Static storage keeps the returned span valid after the call. The size is part of the type: a
  // nineteenth row does not compile until 18 is raised.
  static constexpr std::array<TFuncao, 18> kFuncoes{{
      {1, funcoes::Clientes, "Cadastro de Clientes"},
      {2, funcoes::Funcionarios, "Cadastro de Funcionários"},
      {3, funcoes::Veiculos, "Cadastro de Veículos"},
      {4, funcoes::CFOP, "Cadastro de CFOP"},
      {5, funcoes::Usuarios, "Cadastro de Usuário"},
      {6, funcoes::Grupos, "Cadastro de Grupo"},
      {7, funcoes::Empresas, "Cadastro de Empresas"},
      {8, funcoes::Siglas, "Cadastro de Siglas"},
      {9, funcoes::Rotas, "Cadastro de Rotas"},
      {10, funcoes::CentroCusto, "Cadastro de Centro de Custo"},
      {11, funcoes::UnidadeMedida, "Cadastro de Unidades de Medida"},
      {12, funcoes::ProdutoViagem, "Cadastro de Produtos de Viagem"},
      {13, funcoes::Viagens, "Controle de Viagens"},
      {14, funcoes::CTe, "Emissão de Conhecimento de Frete"},
      {15, funcoes::CTeOS, "Emissão de CT-e OS"},
      {16, funcoes::MDFe, "MDFe"},
      {17, funcoes::CartaCorrecao, "Carta de Correção"},
      {18, funcoes::CartaCorrecaoCTeOS, "Carta de Correção CT-e OS"},
  }};
  return kFuncoes;
}

}  // namespace data
