#pragma once
// TDMSped, the SPED data module: reads the current company, the takers of its
// transport services and the CT-e and CT-e OS it issued in a period through
// the issuer's connection, fills the registers of the EFD ICMS/IPI writer and
// has it write the file. No widgets: the screen hands in its status label and
// progress bar through IProgressoSped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/util/types.h"
#include "shell/dialogos/ask_inform.h"
#include "sped/efd/sped_fiscal.h"

namespace sped {

// What the generation shows while it runs: the status text, the progress bar,
// and the pending window messages processed after each row read.
class IProgressoSped {
public:
  virtual ~IProgressoSped() = default;
  virtual void Status(const std::string& texto) = 0;
  virtual void Maximo(int maximo) = 0;
  virtual void Posicao(int posicao) = 0;
  virtual void Avanca() = 0;
  virtual void ProcessaEventos() = 0;
};

// Money from a database column. Every amount the data module puts into a
// register passes here, and nowhere else is money rounded: the column's
// decimal value is rounded once to cents, half away from zero, so the writer
// has nothing left to round and the ICMS total is an exact sum.
Currency Dinheiro(const platform::db::TValue& valor);
Currency Dinheiro(double valor);

// A CEP as the file takes it: its eight digits (a CEP stored as a number has
// lost its leading zeros, which come back); empty stays empty. More than
// eight digits is no CEP: EVAZaSPEDFiscalException naming `quem`.
std::string CEP8(const std::string& cep, const std::string& quem);

// The stand-ins for a company without accountant data (settings of the system).
struct TPadroesContador {
  std::string email = "contabilidade@naoinformado.com.br";
  std::string crc = "0";
  std::string cpf = "00000000191";
};

class TDMSped {
public:
  // `codEmpresa` gives the current company's code (iEmp of the login context).
  TDMSped(platform::db::TDatabase& conec, app::IAskInform& ai, std::function<int32_t()> codEmpresa);
  ~TDMSped();
  TDMSped(const TDMSped&) = delete;
  TDMSped& operator=(const TDMSped&) = delete;

  // Fills every register for the period of the current company
  // and writes the file `Arquivo` (full name). Failures reach the caller as
  // exceptions; the writer then keeps no registers and no finished-looking file.
  void GerarSpedFiscal(TDateTime aDataIni, TDateTime aDataFim, const std::string& Arquivo,
                       IProgressoSped& Progresso);

  // What the last generation leaves to the user, to read after it: the
  // documents kept out of the file for lack of an authorisation, then the
  // writer's findings on the registers.
  std::vector<std::string> Avisos() const;

  TVAZaSPEDFiscal& EFD() { return *EFD_; }
  TPadroesContador& Padroes() { return padroes_; }

  platform::db::TQuery& QEmpresa() { return *QEmpresa_; }
  platform::db::TQuery& QClientes() { return *QClientes_; }
  platform::db::TQuery& QCTe() { return *QCTe_; }
  platform::db::TQuery& QCTeOS() { return *QCTeOS_; }

private:
  void Gera(TDateTime aDataIni, TDateTime aDataFim, const std::string& Arquivo, IProgressoSped& Progresso);
  void Empresa(TDateTime aDataIni, TDateTime aDataFim);
  void AbrePeriodo(platform::db::TQuery& q, TDateTime aDataIni, TDateTime aDataFim);
  int Conta(platform::db::TQuery& q);
  void Participante();
  // The columns a model's D100 and D190 read.
  struct TModeloD100 {
    const char* nome;  // as the messages name the model
    const char* COD_MOD;
    const char* DT_DOC;
    const char* VL_SERV;
    const char* COD_MUN_ORIG;
    const char* COD_MUN_DEST;
    const char* VL_ICMS;
    const char* VL_BC_ICMS;
    const char* CST_ICMS;
    const char* ALIQ_ICMS;
    const char* PC_RED_BC;
  };
  static const TModeloD100 kCTe, kCTeOS;
  // What each model's own rules decide of its D100.
  struct TDocumentoD100 {
    TVAZaCodSit sit = TVAZaCodSit::sdRegular;
    std::string chave, part, tipo, chaveRef;
  };
  Currency CTe();
  Currency CTeOS();
  Currency LancaD100(const platform::db::TQuery& q, const TModeloD100& m, const TDocumentoD100& doc);
  std::string Documento(const platform::db::TQuery& q, const TModeloD100& m) const;
  void Pendente(const std::string& documento, const std::string& chave, const std::string& situacao);
  std::string Tomador(const std::string& codigo, const std::string& documento);

  platform::db::TDatabase& conec_;
  app::IAskInform& ai_;
  std::function<int32_t()> codEmpresa_;
  TPadroesContador padroes_;
  std::unique_ptr<TVAZaSPEDFiscal> EFD_;
  std::unique_ptr<platform::db::TQuery> QEmpresa_, QClientes_, QCTe_, QCTeOS_;
  TVAZaVersaoLeiauteSPEDFiscal versao_ = TVAZaVersaoLeiauteSPEDFiscal::vlVersao117;
  std::vector<std::string> pendencias_, achados_;
  // The customers the D100 lines name, each with the first document naming it.
  std::map<std::string, std::string> referidos_;
};

}  // namespace sped
