/*
 * Adds the CT-e settings to the shared dfe configuration: document model and layout version on the
 * general side, folders and saving rules on the file side. TConfiguracoesCTe joins the two by
 * overriding the factories of the base class and narrowing its accessors to the CT-e types. The
 * INI and Assign overrides extend the same base operations.
 */
#pragma once
// The CT-e configuration tree: one tree serves CT-e, CT-e OS and GTV-e, the
// model setting switches between them.
#include <memory>
#include <string>

#include "cte/model/conversions.h"
#include "dfe/configuracoes.h"

namespace cte {

class TGeralConfCTe : public dfe::TGeralConf {
public:
  explicit TGeralConfCTe(dfe::TConfiguracoes& AOwner);

  TModeloCTe ModeloDF() const { return FModeloDF; }
  void SetModeloDF(TModeloCTe Value);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }
  TVersaoCTe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoCTe Value) { FVersaoDF = Value; }

  void Assign(const dfe::TGeralConf& DeGeralConfCTe) override;
  void GravarIni(platform::util::TMemIniFile& AIni) const override;
  void LerIni(const platform::util::TMemIniFile& AIni) override;

private:
  TModeloCTe FModeloDF = TModeloCTe::moCTe;
  // Numeric form of FModeloDF; the two defaults, moCTe and 57, belong together and must change
  // together.
  int FModeloDFCodigo = 57;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve300;
};

class TArquivosConfCTe : public dfe::TArquivosConf {
public:
  explicit TArquivosConfCTe(dfe::TConfiguracoes& AOwner);

  // When true, Conhecimento picks the folder by the issue date of the document instead of today's
  // date.
  bool EmissaoPathCTe = false;
  // When true, Conhecimento::Assinar leaves the signed XML in memory and writes no file.
  bool SalvarApenasCTeProcessados = false;
  bool NormatizarMunicipios = false;
  std::string PathCTe;
  std::string PathInu;
  std::string PathEvento;
  std::string PathArquivoMunicipios;

  // Modelo: 0 for the component's current model, else 57, 64 or 67.
  std::string GetPathCTe(platform::util::TDateTime Data = {}, const std::string& CNPJ = "",
                         const std::string& IE = "", int Modelo = 0);
  std::string GetPathInu(platform::util::TDateTime Data = {}, const std::string& CNPJ = "",
                         const std::string& IE = "");
  std::string GetPathEvento(dfe::TpcnTpEvento tipoEvento, const std::string& CNPJ = "", const std::string& IE = "",
                            platform::util::TDateTime Data = {});

  void Assign(dfe::TArquivosConf& DeArquivosConfCTe) override;
  void GravarIni(platform::util::TMemIniFile& AIni) override;
  void LerIni(const platform::util::TMemIniFile& AIni) override;
};

class TConfiguracoesCTe : public dfe::TConfiguracoes {
public:
  explicit TConfiguracoesCTe(dfe::ZEVIrAZa* AOwner);

  // The static_cast is not checked at run time, so CreateGeralConf must return a TGeralConfCTe;
  // Arquivos depends on CreateArquivosConf in the same way.
  TGeralConfCTe& Geral() const { return static_cast<TGeralConfCTe&>(dfe::TConfiguracoes::Geral()); }
  TArquivosConfCTe& Arquivos() const { return static_cast<TArquivosConfCTe&>(dfe::TConfiguracoes::Arquivos()); }

protected:
  std::unique_ptr<dfe::TGeralConf> CreateGeralConf() override;
  std::unique_ptr<dfe::TArquivosConf> CreateArquivosConf() override;
};

}  // namespace cte
