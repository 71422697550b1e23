#pragma once
// The verdicts behind the data checks of the blocks; they only feed the error hook.
#include <string_view>

namespace sped::internal {

bool CNPJValido(std::string_view cnpj);
bool CPFValido(std::string_view cpf);
bool UFValida(std::string_view uf);
bool IEValida(std::string_view ie, std::string_view uf);
bool MunicipioValido(int codigo);
// Eight digits within the postal code ranges of the state.
bool CEPValido(std::string_view cep, std::string_view uf);

}  // namespace sped::internal
