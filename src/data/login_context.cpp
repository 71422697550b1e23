/*
 * Defines the shared login values, which start empty or zero; LimpaContextoLogin returns them to
 * that state but leaves the DM pointer untouched.
 */
#include "data/login_context.h"

namespace data {

TDM* DM = nullptr;
int32_t iCodUsu = 0;
std::string UsuarioStr;
std::string GrupoStr;
int32_t iEmp = 0;
std::string sCNPJEmpresa;
std::string sRazaoEmp;
int32_t iTipoEmp = 0;
std::string RNTRC;
std::string CIOT;
std::string PathMensal;

void LimpaContextoLogin() {
  iCodUsu = 0;
  UsuarioStr.clear();
  GrupoStr.clear();
  iEmp = 0;
  sCNPJEmpresa.clear();
  sRazaoEmp.clear();
  iTipoEmp = 0;
  RNTRC.clear();
  CIOT.clear();
  PathMensal.clear();
}

}  // namespace data
