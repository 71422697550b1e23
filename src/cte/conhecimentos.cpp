/*
 * Keeps the list of CT-e documents of one component and applies each operation to its items. The
 * loaders share one path: a file or stream ends in LoadFromString, which cuts the text into single
 * documents and lets each new item read its own piece. Assinar and Validar let an item's exception
 * stop the loop, while VerificarAssinatura and ValidarRegrasdeNegocios visit the whole list and
 * gather the messages.
 */
#include "cte/conhecimentos.h"

#include <array>
#include <utility>

#include "cte/component.h"
#include "dfe/xml/document.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/text/text.h"

namespace cte {

namespace pu = platform::util;

namespace {

TVAZaCTe& ComponenteCTe(dfe::ZEVIrAZa* AOwner) {
  auto* c = dynamic_cast<TVAZaCTe*>(AOwner);
  if (!c) throw EVAZaCTeException("AOwner deve ser do tipo TVAZaCTe");
  return *c;
}

bool DeclaraUTF8(const std::string& s) {
  // The same 50-character test that Conhecimento uses before it adds a declaration.
  const std::string inicio = pu::LowerCase(s.substr(0, 50));
  const auto p = inicio.find("encoding");
  return p != std::string::npos && inicio.find("utf-8", p) != std::string::npos;
}

// Blanks and line breaks around the documents of a text.
std::string TrimQuebras(const std::string& s) {
  const char* brancos = " \t\r\n";
  const auto ini = s.find_first_not_of(brancos);
  if (ini == std::string::npos) return {};
  return s.substr(ini, s.find_last_not_of(brancos) - ini + 1);
}

struct TTagsModelo {
  std::string fim;                     // end of the bare document
  std::array<std::string, 2> fimProc;  // ends of the authorised forms, ours first
  std::string inicio;                  // start of the bare document
};

// The tags are picked once for the whole text, so a batch is expected to hold a single model. The
// closing bracket keeps </CTe> from matching </CTeOS>.
TTagsModelo TagsDoTexto(const std::string& texto) {
  if (texto.find("</CTeOS>") != std::string::npos) return {"</CTeOS>", {"</cteOSProc>", "</procCTeOS>"}, "<CTeOS"};
  if (texto.find("</GTVe>") != std::string::npos) return {"</GTVe>", {"</GTVeProc>", "</procGTVe>"}, "<GTVe"};
  return {"</CTe>", {"</cteProc>", "</procCTe>"}, "<CTe"};
}

// True when `trecho` opens another bare document ("<CTe>" or "<CTe ...").
bool AbreDocumento(const std::string& trecho, const std::string& inicio) {
  for (size_t p = trecho.find(inicio); p != std::string::npos; p = trecho.find(inicio, p + 1)) {
    const size_t q = p + inicio.size();
    // The next character must end the name, so a search for <CTe does not stop at <CTeOS.
    if (q < trecho.size() && (trecho[q] == '>' || trecho[q] == ' ')) return true;
  }
  return false;
}

}  // namespace

TConhecimentos::TConhecimentos(dfe::ZEVIrAZa* AOwner)
    : FVAZaCTe(ComponenteCTe(AOwner)), FConfiguracoes(FVAZaCTe.Configuracoes()) {}

Conhecimento& TConhecimentos::Add() { return FItens.New(FVAZaCTe); }

Conhecimento& TConhecimentos::Insert(int Index) {
  return FItens.Insert(Index, std::make_unique<Conhecimento>(FVAZaCTe));
}

void TConhecimentos::SetItems(int Index, Conhecimento& AValue) {
  Conhecimento& destino = FItens.Items(Index);
  // Assigning an item to itself would only read its own XML again.
  if (&destino == &AValue) return;
  // The XML carries the whole document, its protocol included.
  if (AValue.XMLOriginal().empty()) AValue.GerarXML();
  destino.LerXML(AValue.XMLOriginal());
  destino.NomeArq = AValue.NomeArq;
  destino.NomeArqPDF = AValue.NomeArqPDF;
}

void TConhecimentos::GerarCTe() {
  for (auto& c : FItens) c.GerarXML();
}

void TConhecimentos::Assinar() {
  for (auto& c : FItens) c.Assinar();
}

void TConhecimentos::Validar() {
  for (auto& c : FItens) c.Validar();
}

bool TConhecimentos::VerificarAssinatura(std::string& Erros) {
  Erros.clear();
  // An empty list counts as a failure here, whereas ValidarRegrasdeNegocios returns true for it.
  if (FItens.Empty()) {
    Erros = "Nenhum CTe carregado";
    return false;
  }
  bool ok = true;
  for (auto& c : FItens) {
    if (!c.VerificarAssinatura()) {
      ok = false;
      Erros += c.ErroValidacao() + "\n";
    }
  }
  return ok;
}

bool TConhecimentos::ValidarRegrasdeNegocios(std::string& Erros) {
  Erros.clear();
  bool ok = true;
  for (auto& c : FItens) {
    if (!c.ValidarRegrasdeNegocios()) {
      ok = false;
      Erros += c.ErroRegrasdeNegocios() + "\n";
    }
  }
  return ok;
}

TVAZaCTeDACTEClass& TConhecimentos::DACTEObrigatorio() const {
  auto* dacte = FVAZaCTe.DACTE();
  if (!dacte) throw EVAZaCTeException("Componente DACTE não associado.");
  return *dacte;
}

void TConhecimentos::Imprimir() { DACTEObrigatorio().ImprimirDACTe(nullptr); }

void TConhecimentos::ImprimirPDF() { DACTEObrigatorio().ImprimirDACTePDF(nullptr); }

void TConhecimentos::ImprimirPDF(std::string& AStream) { DACTEObrigatorio().ImprimirDACTePDF(AStream, nullptr); }

bool TConhecimentos::LoadFromString(const std::string& AXMLString, bool AGerarCTe) {
  // Texts stay UTF-8 inside; a UTF-8 text only loses its declaration.
  std::string resto = DeclaraUTF8(AXMLString) ? pu::RemoverDeclaracaoXML(AXMLString) : pu::AnyToUtf8(AXMLString);
  const TTagsModelo tags = TagsDoTexto(resto);
  // The count before loading tells whether this text added a document, as the list may already
  // hold others.
  const int antes = FItens.Count();
  FMsgErro.clear();
  while (true) {
    const auto pFim = resto.find(tags.fim);
    if (pFim == std::string::npos) break;
    size_t fim = pFim + tags.fim.size();
    // An authorised end tag counts only when it closes around this document:
    // a bare document followed by an authorised one stays two documents
    // instead of the first swallowing the second.
    for (const std::string& fimProc : tags.fimProc) {
      // In <cteProc><CTe>..</CTe><protCTe/></cteProc> nothing opens between the two end tags, so
      // the cut moves past </cteProc> and the protocol stays with its document. If another <CTe>
      // opens in between, the cut stays at the first </CTe>. The first authorised form found
      // settles it.
      const auto pw = resto.find(fimProc, pFim);
      if (pw == std::string::npos) continue;
      if (!AbreDocumento(resto.substr(fim, pw - fim), tags.inicio)) fim = pw + fimProc.size();
      break;
    }
    const std::string documento = resto.substr(0, fim);
    resto = TrimQuebras(resto.substr(fim));
    auto& c = Add();
    // LerXML stores the piece through SetXMLOriginal, which gives it a UTF-8 declaration again
    // where it has none.
    c.LerXML(documento);
    if (AGerarCTe) c.GerarXML();
  }
  if (FItens.Count() == antes) {
    FMsgErro = dfe::ProblemaDoXML(AXMLString);
    if (FMsgErro.empty()) FMsgErro = "Nenhum documento encontrado no XML (falta " + tags.fim + ")";
  }
  // Tells whether the list holds documents at all, earlier ones included; FMsgErro is what shows
  // that this text added none.
  return FItens.Count() > 0;
}

bool TConhecimentos::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarCTe) {
  auto bytes = pu::ReadFileBytes(CaminhoArquivo);
  if (!bytes) throw EVAZaCTeException("Arquivo: " + CaminhoArquivo + " não encontrado.");
  const int antes = FItens.Count();
  if (!LoadFromString(pu::DecodeByteOrderMark(*bytes), AGerarCTe)) return false;
  // Only the items added by this call get the path. It is set after loading because GerarXML
  // renames a NomeArq already present when the key changes.
  for (int i = antes; i < FItens.Count(); ++i) FItens.Items(i).NomeArq = CaminhoArquivo;
  return true;
}

bool TConhecimentos::LoadFromStream(const std::string& AStream, bool AGerarCTe) {
  return LoadFromString(AStream, AGerarCTe);
}

bool TConhecimentos::LoadFromIni(const std::string& AIniString) {
  Add().LerArqIni(AIniString);
  return FItens.Count() > 0;
}

std::string TConhecimentos::GerarIni() {
  // Only the first document is turned into INI text; an empty list gives an empty text.
  if (FItens.Empty()) return {};
  return FItens.Items(0).GerarCTeIni();
}

bool TConhecimentos::GravarXML(const std::string& PathNomeArquivo) {
  std::string pasta = pu::ExtractFilePath(PathNomeArquivo);
  const std::string nome = pu::ExtractFileName(PathNomeArquivo);
  // Given just a folder, the name is empty and each document is named after its own key. The loop
  // stops at the first failed write, and files already written remain.
  for (auto& c : FItens) {
    if (!c.GravarXML(nome, pasta)) return false;
  }
  return true;
}

}  // namespace cte
