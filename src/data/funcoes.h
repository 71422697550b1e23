#pragma once
// The permission codes of the screens: the one list of them. The reference
// database's FUNCOES rows are made from it, and each screen passes its code
// (the ITEM_MENU text) to TDM::Acesso.
#include <cstdint>
#include <span>
#include <string_view>

namespace data {

struct TFuncao {
  int32_t codigo;             // FUNCOES.COD_FUNCAO
  std::string_view itemMenu;  // FUNCOES.ITEM_MENU, the screen's Funcao
  std::string_view tela;      // the screen it guards
};

namespace funcoes {
inline constexpr std::string_view Clientes = "CLI";
inline constexpr std::string_view Funcionarios = "FUN";
inline constexpr std::string_view Veiculos = "VEI";
inline constexpr std::string_view CFOP = "CFO";
inline constexpr std::string_view Usuarios = "USU";
inline constexpr std::string_view Grupos = "GRU";
inline constexpr std::string_view Empresas = "EMP";
inline constexpr std::string_view Siglas = "SIG";
inline constexpr std::string_view Rotas = "ROT";
inline constexpr std::string_view CentroCusto = "CCU";
inline constexpr std::string_view UnidadeMedida = "UNI";
inline constexpr std::string_view ProdutoViagem = "PRV";
inline constexpr std::string_view Viagens = "VIA";
inline constexpr std::string_view CTe = "CT1";
inline constexpr std::string_view CTeOS = "CT2";
inline constexpr std::string_view MDFe = "MDF";
inline constexpr std::string_view CartaCorrecao = "CCE";
inline constexpr std::string_view CartaCorrecaoCTeOS = "CC2";
}  // namespace funcoes

// Every screen with a permission code, in code order.
std::span<const TFuncao> Funcoes();

}  // namespace data
