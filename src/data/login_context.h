#pragma once
// The process-wide login context: the current user (set by the login), the
// current company (set by the company selection) and the values of the last
// parameter load. Screens only read them.
#include <cstdint>
#include <string>

namespace data {

class TDM;

extern TDM* DM;  // the data module, set while it exists

extern int32_t iCodUsu;           // USUARIO.COD_USU
extern std::string UsuarioStr;    // USUARIO.NOME_USU
extern std::string GrupoStr;      // GRUPO_USUARIO.NOME_GRUPO
extern int32_t iEmp;              // EMPRESA.COD_EMP
extern std::string sCNPJEmpresa;  // EMPRESA.CNPJ_EMP as stored
extern std::string sRazaoEmp;     // EMPRESA.RAZAO_EMP
extern int32_t iTipoEmp;          // EMPRESA.TIPO_EMP
extern std::string RNTRC;         // PARAMETROS_CTE.RNTRC
extern std::string CIOT;          // PARAMETROS_CTE.CIOT
extern std::string PathMensal;    // this month's CT-e folder

// Clears every value (the end of the process, or a test).
void LimpaContextoLogin();

}  // namespace data
