#pragma once
// TManifesto: one MDF-e of the component, with its tree, writer, reader, XML
// texts, validation messages and file. TManifestos: the component's list.
#include "dfe/xml/recusas_schema.h"
#include <memory>
#include <string>
#include <vector>

#include "mdfe/component.h"
#include "mdfe/model/document.h"
#include "mdfe/xml/reader.h"
#include "mdfe/xml/writer.h"
#include "platform/util/types.h"

namespace mdfe {

class TManifestos;

class TManifesto {
public:
  explicit TManifesto(TManifestos& AOwner);
  TManifesto(const TManifesto&) = delete;
  TManifesto& operator=(const TManifesto&) = delete;

  TMDFe& MDFe() { return FMDFe; }
  const std::string& NomeArq() const { return FNomeArq; }
  void SetNomeArq(const std::string& v) { FNomeArq = v; }
  const std::string& XML() const { return FXMLOriginal; }
  void SetXML(const std::string& v) { LerXML(v); }
  const std::string& XMLOriginal() const { return FXMLOriginal; }
  void SetXMLOriginal(const std::string& v);
  // Signs first when nothing is signed yet.
  const std::string& XMLAssinado();
  void SetXMLAssinado(const std::string& v) { FXMLAssinado = v; }

  bool Confirmado() const { return TVAZaMDFe::cStatConfirmado(cStat()); }
  bool Processado() const { return TVAZaMDFe::cStatProcessado(cStat()); }
  bool Cancelado() const { return TVAZaMDFe::cStatCancelado(cStat()); }
  int cStat() const { return FMDFe.procMDFe.cStat; }
  const std::string& Msg() const { return FMDFe.procMDFe.xMotivo; }
  std::string NumID() const;
  const std::string& Alertas() const { return FAlertas; }
  const std::string& ErroValidacao() const { return FErroValidacao; }
  const std::string& ErroValidacaoCompleto() const { return FErroValidacaoCompleto; }
  // What the schema refused at the last Validar, each by the field's description.
  const std::vector<dfe::TRecusaSchema>& RecusasSchema() const { return FRecusasSchema; }
  const std::string& ErroRegrasdeNegocios() const { return FErroRegrasdeNegocios; }

  std::string GerarXML();
  void Assinar();
  void Validar();
  bool VerificarAssinatura();
  bool ValidarRegrasdeNegocios();
  bool LerXML(const std::string& AXML);
  bool GravarXML(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");
  bool GravarStream(std::string& AStream);
  // Through the component's DAMDFE printer; none raises "Componente DAMDFE não associado.".
  void Imprimir();
  void ImprimirPDF();
  bool ImprimirPDF(std::string& AStream);
  std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = "", std::string PathArquivo = "");
  // The XML, and the PDF when asked and a DAMDFE printer is linked, through the
  // component's mail; none linked raises "Componente VAZaMail não associado".
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem,
                   bool EnviaPDF, const std::vector<std::string>* sCC = nullptr,
                   const std::vector<std::string>* Anexos = nullptr,
                   const std::vector<std::string>* sReplyTo = nullptr);
  // The tree as INI text; the key must have been generated or read before.
  std::string GerarMDFeIni();
  // Fills the tree from an INI text or INI file and generates the XML.
  bool LerArqIni(const std::string& AIniString);

  TVAZaMDFe& Componente() const;
  TConfiguracoesMDFe& Configuracoes() const { return Componente().Configuracoes(); }

private:
  std::string CalcularNomeArquivo() const;
  std::string CalcularPathArquivo();
  void Falha(const std::string& prefixo, const std::string& msgErro);

  TManifestos& FOwner;
  TMDFe FMDFe;
  TMDFeW FMDFeW;
  TMDFeR FMDFeR;
  std::string FXMLAssinado;
  std::string FXMLOriginal;
  std::string FAlertas;
  std::string FErroValidacao;
  std::string FErroValidacaoCompleto;
  std::vector<dfe::TRecusaSchema> FRecusasSchema;
  void LerRecusas(const std::string& AXML, const std::string& ASchema);
  std::string FErroRegrasdeNegocios;
  std::string FNomeArq;
};

class TManifestos {
public:
  explicit TManifestos(TVAZaMDFe& AOwner) : FVAZaMDFe(AOwner) {}
  TManifestos(const TManifestos&) = delete;
  TManifestos& operator=(const TManifestos&) = delete;

  TVAZaMDFe& VAZaMDFe() const { return FVAZaMDFe; }
  TConfiguracoesMDFe& Configuracoes() const { return FVAZaMDFe.Configuracoes(); }

  TManifesto& Add() { return FItens.New(*this); }
  TManifesto& Insert(int Index);
  TManifesto& Items(int Index) { return FItens.Items(Index); }
  int Count() const { return FItens.Count(); }
  void Clear() { FItens.Clear(); }

  void GerarMDFe();
  void Assinar();
  void Validar();
  bool VerificarAssinatura(std::string& Erros);
  bool ValidarRegrasdeNegocios(std::string& Erros);
  bool GravarXML(const std::string& PathNomeArquivo = "");
  bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarMDFe = false);
  bool LoadFromStream(const std::string& AStream, bool AGerarMDFe = false);
  bool LoadFromString(const std::string& AXMLString, bool AGerarMDFe = false);
  // Why the last LoadFrom... text added no manifest (blank, cut, broken or
  // without an MDF-e); empty after one that added manifests.
  const std::string& MsgErro() const { return FMsgErro; }
  // The INI text of the first manifest; empty for an empty list.
  std::string GerarIni();
  // Adds a manifest filled from an INI text or file.
  bool LoadFromIni(const std::string& AIniString);
  // Every manifest of the list through the component's DAMDFE printer.
  void Imprimir();
  void ImprimirPDF();
  bool ImprimirPDF(std::string& AStream);

private:
  TVAZaMDFe& FVAZaMDFe;
  platform::util::TObjectList<TManifesto> FItens;
  std::string FMsgErro;
};

}  // namespace mdfe
