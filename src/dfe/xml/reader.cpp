#include "dfe/xml/reader.h"

#include <cmath>
#include <sstream>

#include "dfe/xml/filters.h"
#include "platform/util/datetime.h"
#include "platform/util/encoding.h"
#include "platform/util/files.h"
#include "platform/util/numbers.h"
#include "platform/util/text.h"

namespace dfe {

namespace pu = platform::util;

TLeitorLerValorCampo OnLeitorLerValorCampo;

namespace {

// Characters [pos, pos+len) counted from 1, as the layouts count them.
std::string Sub(const std::string& s, size_t pos, size_t len) {
  if (pos == 0 || pos > s.size()) return {};
  return s.substr(pos - 1, len);
}

int Parte(const std::string& s, size_t pos, size_t len) { return pu::StrToInt(Sub(s, pos, len)); }
int ParteOuZero(const std::string& s, size_t pos, size_t len) { return pu::StrToIntDef(Sub(s, pos, len), 0); }

// Upper case of the ASCII letters only, so every byte keeps its position.
std::string Maiusculas(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

size_t Achar(const std::string& s, const std::string& sub, size_t from = 0) { return s.find(sub, from); }

}  // namespace

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  auto bytes = pu::ReadFileBytes(CaminhoArquivo);
  if (!bytes) throw pu::EVAZaException("Não foi possível ler o arquivo " + CaminhoArquivo);
  std::string texto = *bytes;
  if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto.erase(0, 3);
  // Files without a byte-order mark are mostly UTF-8 XML: keep them as they
  // are and take only what is not valid UTF-8 as the single-byte code page.
  texto = pu::AnyToUtf8(texto);
  std::string r;
  std::string linha;
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    if (c == '\r' || c == '\n') {
      r += linha + "\r\n";
      linha.clear();
      if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      linha += c;
    }
  }
  if (!linha.empty()) r += linha + "\r\n";
  Arquivo = r;
  return true;
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::ostringstream ss;
  ss << Stream.rdbuf();
  Arquivo = ss.str();
  return true;
}

std::string TLeitor::rExtrai(int nivel, std::string_view TagInicioIn, std::string_view TagFimIn, int item) {
  Nivel[0] = Arquivo;
  std::string tagInicio = pu::Trim(TagInicioIn);
  std::string tagFim = pu::Trim(TagFimIn);
  if (tagFim.empty()) tagFim = tagInicio;
  if (nivel < 1 || nivel > 10) return {};
  std::string texto = Nivel[static_cast<size_t>(nivel - 1)];
  Grupo.clear();

  const std::string fecha = "</" + tagFim + ">";
  const std::string fechaPrefixo = "</" + tagFim + ":";

  for (int i = 1; i < item; ++i) {
    size_t p = texto.find(fecha);
    size_t corte = p == std::string::npos ? tagFim.size() + 2 : p + fecha.size();
    texto.erase(0, std::min(corte, texto.size()));
  }

  size_t p = texto.find(fecha);
  if (p == std::string::npos) p = texto.find(fechaPrefixo);
  if (p != std::string::npos)
    texto = texto.substr(0, p + fecha.size() + 1);
  else
    texto = texto.substr(0, std::min(texto.size(), tagFim.size() + 3));  // a group without its closing tag is not found

  size_t inicio = texto.find("<" + tagInicio + ">");
  if (inicio == std::string::npos) inicio = texto.find("<" + tagInicio + " ");
  if (inicio == std::string::npos) inicio = texto.find("<" + tagInicio + ":");
  if (inicio == std::string::npos) return {};

  size_t fim = texto.find(fecha);
  if (fim == std::string::npos) fim = texto.find(fechaPrefixo);
  if (fim == std::string::npos || fim < inicio) return {};
  std::string resultado = pu::TrimRight(texto.substr(inicio, fim + fecha.size() - inicio));

  Nivel[static_cast<size_t>(nivel)] = resultado;
  Grupo = resultado;
  return resultado;
}

TValor TLeitor::rCampo(TpcnTipoCampo Tipo, std::string_view TAGIn, std::string_view TAGparada) {
  std::string tag = Maiusculas(pu::Trim(TAGIn));
  std::string grupo = Maiusculas(Grupo);
  const std::string abre = "<" + tag + ">";
  const std::string fecha = "</" + tag + ">";

  size_t inicio = Achar(grupo, abre);
  size_t fim;
  std::string parada = Maiusculas(pu::Trim(TAGparada));
  if (!parada.empty()) {
    fim = Achar(grupo, "<" + parada + ">");
    if (fim == std::string::npos) fim = inicio;
  } else {
    fim = Achar(grupo, fecha);
  }

  std::string texto;
  // A stop tag before the field means the field belongs to a later group.
  // Positions are compared as the layout counts them: absent is 0.
  auto pos1 = [](size_t p) { return p == std::string::npos ? size_t{0} : p + 1; };
  if (pos1(fim) >= pos1(inicio)) {
    size_t valorIni = std::string::npos, valorFim = std::string::npos;
    if (inicio != std::string::npos) {
      valorIni = inicio + abre.size();
      valorFim = Achar(grupo, fecha, valorIni);
    } else {
      // The tag carries attributes: the value starts after the last ">" before the end.
      size_t fechamento = Achar(grupo, fecha);
      if (fechamento != std::string::npos && Achar(grupo, "<" + tag + " ") < fechamento) {
        size_t gt = grupo.rfind('>', fechamento == 0 ? 0 : fechamento - 1);
        if (gt != std::string::npos) {
          valorIni = gt + 1;
          valorFim = fechamento;
        }
      }
    }
    if (valorIni != std::string::npos && valorFim != std::string::npos && valorFim >= valorIni)
      texto = pu::Trim(Grupo.substr(valorIni, valorFim - valorIni));
  }

  if (OnLeitorLerValorCampo) {
    bool tratado = false;
    TValor valor;
    OnLeitorLerValorCampo(Tipo, tag, texto, tratado, valor);
    if (tratado) return valor;
  }

  switch (Tipo) {
    case TpcnTipoCampo::tcStr:
      return texto.empty() ? std::string() : ReverterFiltroTextoXML(texto);
    case TpcnTipoCampo::tcEsp:
      return texto;
    case TpcnTipoCampo::tcInt: {
      auto n = pu::TryStrToInt(pu::OnlyNumber(texto));
      return n ? *n : 0;
    }
    case TpcnTipoCampo::tcInt64: {
      auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
      return static_cast<long long>(n ? *n : 0);
    }
    case TpcnTipoCampo::tcDat:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeDate(Parte(texto, 1, 4), Parte(texto, 6, 2), Parte(texto, 9, 2));
    case TpcnTipoCampo::tcDatHor: {
      if (texto.empty()) return pu::TDateTime();
      int a, m, d, h, n, s;
      if (texto.find('/') != std::string::npos) {
        d = Parte(texto, 1, 2);
        m = Parte(texto, 4, 2);
        a = Parte(texto, 7, 4);
        size_t hi = (texto.size() > 10 && (texto[10] == 'T' || texto[10] == ' ')) ? 12 : 11;
        h = ParteOuZero(texto, hi, 2);
        n = ParteOuZero(texto, hi + 3, 2);
        s = ParteOuZero(texto, hi + 6, 2);
      } else {
        a = Parte(texto, 1, 4);
        m = Parte(texto, 6, 2);
        d = Parte(texto, 9, 2);
        h = ParteOuZero(texto, 12, 2);
        n = ParteOuZero(texto, 15, 2);
        s = ParteOuZero(texto, 18, 2);
      }
      return pu::EncodeDateTime(a, m, d, h, n, s);
    }
    case TpcnTipoCampo::tcHor:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeTime(Parte(texto, 1, 2), Parte(texto, 4, 2), Parte(texto, 7, 2));
    case TpcnTipoCampo::tcDatCFe:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeDate(Parte(texto, 1, 4), Parte(texto, 5, 2), Parte(texto, 7, 2));
    case TpcnTipoCampo::tcHorCFe:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeTime(Parte(texto, 1, 2), Parte(texto, 3, 2), Parte(texto, 5, 2));
    case TpcnTipoCampo::tcDatVcto:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeDate(Parte(texto, 7, 4), Parte(texto, 4, 2), Parte(texto, 1, 2));
    case TpcnTipoCampo::tcDatHorCFe:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeDateTime(Parte(texto, 1, 4), Parte(texto, 5, 2), Parte(texto, 7, 2), Parte(texto, 9, 2),
                                Parte(texto, 11, 2), Parte(texto, 13, 2));
    case TpcnTipoCampo::tcDatBol:
      if (texto.empty()) return pu::TDateTime();
      return pu::EncodeDate(Parte(texto, 5, 4), Parte(texto, 3, 2), Parte(texto, 1, 2));
    case TpcnTipoCampo::tcDe1:
    case TpcnTipoCampo::tcDe2:
    case TpcnTipoCampo::tcDe3:
    case TpcnTipoCampo::tcDe4:
    case TpcnTipoCampo::tcDe5:
    case TpcnTipoCampo::tcDe6:
    case TpcnTipoCampo::tcDe7:
    case TpcnTipoCampo::tcDe8:
    case TpcnTipoCampo::tcDe10: {
      if (texto.empty()) return 0.0;
      if (FloatIsIntString) {
        auto n = pu::TryStrToInt64(pu::OnlyNumber(texto));
        return n ? static_cast<double>(*n) / std::pow(10.0, CasasDecimais(Tipo)) : 0.0;
      }
      return pu::StringToFloatDef(texto, 0.0);
    }
    case TpcnTipoCampo::tcBoolStr:
    case TpcnTipoCampo::tcStrOrig:
    case TpcnTipoCampo::tcNumStr:
      break;
  }
  throw pu::EVAZaException("Tag <" + tag + "> com conteúdo inválido. " + texto);
}

std::string TLeitor::rCampoCNPJCPF(std::string_view TAGparada) {
  std::string r = rCampo(TpcnTipoCampo::tcStr, "CNPJ", TAGparada).AsString();
  if (pu::Trim(r).empty()) r = rCampo(TpcnTipoCampo::tcStr, "CPF", TAGparada).AsString();
  return r;
}

std::string TLeitor::rAtributo(std::string_view AtributoIn, std::string_view TagIn) {
  std::string atributo = pu::Trim(AtributoIn);
  if (atributo.empty()) return {};
  std::string tag = pu::Trim(TagIn);

  size_t posTag = tag.empty() ? std::string::npos : Grupo.find(tag);
  std::string nome;
  size_t pos;
  if (atributo.back() == '=') {
    nome = atributo;
    pos = Grupo.find(nome);
  } else {
    nome = atributo + "=";
    pos = Grupo.find(nome);
    if (pos == std::string::npos) {
      nome = atributo + " ";
      pos = Grupo.find(nome);
    }
  }
  if (posTag != std::string::npos && pos != std::string::npos && pos < posTag) pos = Grupo.find(nome, posTag);
  if (pos == std::string::npos) return {};

  std::string resto = pu::Trim(Grupo.substr(pos + nome.size()));
  size_t aspa = resto.find_first_of("\"'");
  if (aspa == std::string::npos) return {};
  char q = resto[aspa];
  size_t fim = resto.find(q, aspa + 1);
  if (fim == std::string::npos) return {};
  std::string valor = pu::TrimLeft(resto.substr(aspa + 1, fim - aspa - 1));
  if (valor.empty()) return {};
  return ReverterFiltroTextoXML(valor);
}

int TLeitor::PosLast(std::string_view SubStr, std::string_view S) {
  if (SubStr.empty()) return 0;
  size_t p = S.rfind(SubStr);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

void TLeitor::GroupStore() { Group.push_back(Grupo); }

void TLeitor::GroupRestore(bool ARemoveLast) {
  if (Group.empty()) {
    Grupo = Arquivo;
    return;
  }
  Grupo = Group.back();
  if (ARemoveLast) Group.pop_back();
}

}  // namespace dfe
