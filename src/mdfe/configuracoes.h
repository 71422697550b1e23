/*
 * Declares the MDF-e parts of the configuration and the root that ties them together. The root's
 * factories build the derived parts, and its accessors hand them out under their own types, so
 * callers reach the MDF-e fields without casting. The overrides of Assign, GravarIni and LerIni
 * keep copying and persistence working through base class references.
 */
#pragma once
// The MDF-e configuration tree: the common tree with the layout version and
// the manifest and event folders added, under the INI section "MDFe".
#include <memory>
#include <string>

#include "dfe/configuracoes.h"
#include "mdfe/model/conversions.h"

namespace mdfe {

class TGeralConfMDFe : public dfe::TGeralConf {
public:
  explicit TGeralConfMDFe(dfe::TConfiguracoes& AOwner);

  TVersaoMDFe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoMDFe Value) { FVersaoDF = Value; }

  void Assign(const dfe::TGeralConf& DeGeralConfMDFe) override;
  void GravarIni(platform::util::TMemIniFile& AIni) const override;
  void LerIni(const platform::util::TMemIniFile& AIni) override;

private:
  // A new configuration starts at ve300, and LerIni falls back on this value when the INI has no
  // VersaoDF.
  TVersaoMDFe FVersaoDF = TVersaoMDFe::ve300;
};

class TArquivosConfMDFe : public dfe::TArquivosConf {
public:
  explicit TArquivosConfMDFe(dfe::TConfiguracoes& AOwner);

  bool EmissaoPathMDFe = false;
  bool SalvarApenasMDFeProcessados = false;
  bool NormatizarMunicipios = false;
  std::string PathMDFe;
  std::string PathEvento;
  std::string PathArquivoMunicipios;

  std::string GetPathMDFe(platform::util::TDateTime Data = {}, const std::string& CNPJ = "",
                          const std::string& IE = "");
  // The date comes last here but first in GetPathMDFe, so the argument order cannot be carried
  // over from one to the other.
  std::string GetPathEvento(dfe::TpcnTpEvento tipoEvento, const std::string& CNPJ = "", const std::string& IE = "",
                            platform::util::TDateTime Data = {});

  void Assign(dfe::TArquivosConf& DeArquivosConfMDFe) override;
  void GravarIni(platform::util::TMemIniFile& AIni) override;
  void LerIni(const platform::util::TMemIniFile& AIni) override;
};

class TConfiguracoesMDFe : public dfe::TConfiguracoes {
public:
  explicit TConfiguracoesMDFe(dfe::ZEVIrAZa* AOwner);

  // Hides the base accessor of the same name. The static_cast is unchecked and relies on
  // CreateGeralConf having made the object.
  TGeralConfMDFe& Geral() const { return static_cast<TGeralConfMDFe&>(dfe::TConfiguracoes::Geral()); }
  TArquivosConfMDFe& Arquivos() const { return static_cast<TArquivosConfMDFe&>(dfe::TConfiguracoes::Arquivos()); }

protected:
  std::unique_ptr<dfe::TGeralConf> CreateGeralConf() override;
  std::unique_ptr<dfe::TArquivosConf> CreateArquivosConf() override;
};

}  // namespace mdfe
