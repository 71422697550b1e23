#pragma once
// TVAZaConsultaCNPJ: the company-registry page client. The page's base
// address is a setting: GET <base>/captcha gives the captcha picture (PNG)
// and a session cookie; POST <base>/consulta with cnpj and captcha (form
// fields) gives the answer page, read by its labels ("NOME EMPRESARIAL",
// "LOGRADOURO", ...) with each value in the next bold run.
//
// TDadosEmpresa is the record the lookup window hands to the customer screen.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace services {

struct TDadosEmpresa {
  bool Localizado = false;
  std::string RAZAO_EMP, END_EMP, NUMERO_EMP, CEP_EMP, FANTASIA_EMP, CNPJ_CLI, TEL_EMP, CODIGO_MUNICIPIO, BAI_EMP;
};

// The CLIENTE columns and values a found company fills, in the order the
// customer screen copies them (CODIGO_IBGE last but one, CNPJ_CLI last).
std::vector<std::pair<std::string, std::string>> ColunasCliente(const TDadosEmpresa& d);

class EConsultaCNPJ : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TVAZaConsultaCNPJ {
public:
  std::string URL;       // base address of the page (setting)
  std::string CABundle;  // extra trusted roots for HTTPS
  std::string ProxyHost, ProxyPort = "8080", ProxyUser, ProxyPass;
  bool PesquisarIBGE = true;
  int TimeOut = 5000;

  // The captcha picture; raises EConsultaCNPJ on a transport failure.
  std::string Captcha();
  // True when the page answered with the company's data; raises on a transport failure.
  bool Consulta(const std::string& ACNPJ, const std::string& ACaptcha, bool ARemoverEspacosDuplos = true);
  // Reads an answer page (also for tests); false when it holds no company.
  bool LerPagina(const std::string& html, bool ARemoverEspacosDuplos = true);

  std::string CNPJ, RazaoSocial, Fantasia, Endereco, Numero, Complemento, CEP, Bairro, Cidade, UF, Telefone,
      CodigoIBGE;

private:
  std::string cookie_;
};

}  // namespace services
