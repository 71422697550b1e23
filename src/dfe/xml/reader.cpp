#include "dfe/xml/reader.h"

#include <cmath>
#include <cstring>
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

bool Branco(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && Branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && Branco(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view ApararDireita(std::string_view s) {
  while (!s.empty() && Branco(s.back())) s.remove_suffix(1);
  return s;
}

constexpr size_t npos = std::string_view::npos;

size_t Achar(std::string_view s, std::string_view sub, size_t de = 0) {
  if (de > s.size() || sub.size() > s.size() - de) return npos;
  if (sub.empty()) return de;
  const std::string_view resto = s.substr(de);
  const void* p = memmem(resto.data(), resto.size(), sub.data(), sub.size());
  return p ? static_cast<size_t>(static_cast<const char*>(p) - s.data()) : npos;
}

// The first "</" + tag + ">", or when there is none the first "</" + tag + ":",
// in one pass over the text.
size_t AcharFechamento(std::string_view s, std::string_view tag) {
  std::string prefixo = "</";
  prefixo += tag;
  size_t doisPontos = npos;
  for (size_t p = Achar(s, prefixo); p != npos; p = Achar(s, prefixo, p + 1)) {
    const size_t depois = p + prefixo.size();
    if (depois >= s.size()) break;
    if (s[depois] == '>') return p;
    if (s[depois] == ':' && doisPontos == npos) doisPontos = p;
  }
  return doisPontos;
}

// The first "<" + tag + ">", else the first "<" + tag + " " (a tag with
// attributes), else the first "<" + tag + ":", in one pass over the text.
size_t AcharAbertura(std::string_view s, std::string_view tag) {
  std::string prefixo = "<";
  prefixo += tag;
  size_t espaco = npos, doisPontos = npos;
  for (size_t p = Achar(s, prefixo); p != npos; p = Achar(s, prefixo, p + 1)) {
    const size_t depois = p + prefixo.size();
    if (depois >= s.size()) break;
    if (s[depois] == '>') return p;
    if (s[depois] == ' ' && espaco == npos) espaco = p;
    if (s[depois] == ':' && doisPontos == npos) doisPontos = p;
  }
  return espaco != npos ? espaco : doisPontos;
}

char Maiuscula(char c) { return static_cast<char>(c - (static_cast<unsigned char>(c - 'a') < 26 ? 32 : 0)); }

std::string EmMaiusculas(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = Maiuscula(c);
  return r;
}

}  // namespace

bool TLeitor::CarregarArquivo(const std::string& CaminhoArquivo) {
  auto bytes = pu::ReadFileBytes(CaminhoArquivo);
  if (!bytes) throw pu::EVAZaException("Não foi possível ler o arquivo " + CaminhoArquivo);
  // A byte-order mark (UTF-8, UTF-16) decides. Files without one are mostly
  // UTF-8 XML: kept as they are, only what is not valid UTF-8 is taken as the
  // single-byte code page.
  const std::string texto = pu::AnyToUtf8(pu::DecodeByteOrderMark(*bytes));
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
  if (nivel < 1 || nivel > 10) return {};
  if (nivel == 1 && Nivel[0] != Arquivo) {
    Nivel[0] = Arquivo;
    FVersaoNivel[0] = ++FUltimaVersao;
  }
  const std::string_view tagInicio = Aparar(TagInicioIn);
  std::string_view tagFim = Aparar(TagFimIn);
  if (tagFim.empty()) tagFim = tagInicio;
  const size_t anterior = static_cast<size_t>(nivel - 1);
  const std::string_view texto = Nivel[anterior];
  Grupo.clear();

  std::string fecha = "</";
  fecha += tagFim;
  fecha += '>';

  // Earlier items are skipped each up to and including its closing tag; a
  // later item of the same list resumes where the last one was found.
  TPosicaoItem& pos = FPosicao[static_cast<size_t>(nivel)];
  size_t inicioItem = 0;
  int visto = 1;
  if (pos.versao == FVersaoNivel[anterior] && pos.dados == texto.data() && pos.tamanho == texto.size() &&
      pos.tagFim == tagFim && pos.item <= item) {
    inicioItem = pos.inicio;
    visto = pos.item;
  }
  for (; visto < item && inicioItem < texto.size(); ++visto) {
    size_t p = Achar(texto, fecha, inicioItem);
    size_t corte = p == npos ? tagFim.size() + 2 : p - inicioItem + fecha.size();
    inicioItem += std::min(corte, texto.size() - inicioItem);
  }
  pos.versao = FVersaoNivel[anterior];
  pos.dados = texto.data();
  pos.tamanho = texto.size();
  pos.tagFim.assign(tagFim);
  pos.item = std::max(item, 1);
  pos.inicio = inicioItem;

  // The item runs up to its first closing tag, one character more kept; a
  // group without its closing tag is not found.
  std::string_view trecho = texto.substr(inicioItem);
  const size_t fim = AcharFechamento(trecho, tagFim);
  if (fim == npos) return {};
  trecho = trecho.substr(0, fim + fecha.size() + 1);

  const size_t inicio = AcharAbertura(trecho, tagInicio);
  if (inicio == npos || fim < inicio) return {};
  const std::string_view resultado = ApararDireita(trecho.substr(inicio, fim + fecha.size() - inicio));

  Nivel[static_cast<size_t>(nivel)].assign(resultado);
  FVersaoNivel[static_cast<size_t>(nivel)] = ++FUltimaVersao;
  Grupo.assign(resultado);
  return Grupo;
}

TValor TLeitor::rCampo(TpcnTipoCampo Tipo, std::string_view TAGIn, std::string_view TAGparada) {
  const std::string tag = EmMaiusculas(Aparar(TAGIn));
  // The group in upper case, made once for each group read: every search
  // below ignores letter case and positions are those of Grupo.
  if (FGrupoLido.size() != Grupo.size() || FGrupoLido != Grupo) {
    FGrupoLido = Grupo;
    FGrupoMaiusculo = EmMaiusculas(Grupo);
  }
  const std::string_view grupo = FGrupoMaiusculo;
  const std::string abre = "<" + tag + ">";
  const std::string fecha = "</" + tag + ">";

  size_t inicio = Achar(grupo, abre);
  size_t fim;
  const std::string_view parada = Aparar(TAGparada);
  if (!parada.empty()) {
    fim = Achar(grupo, "<" + EmMaiusculas(parada) + ">");
    if (fim == npos) fim = inicio;
  } else {
    fim = Achar(grupo, fecha);
  }

  std::string texto;
  // A stop tag before the field means the field belongs to a later group.
  // Positions are compared as the layout counts them: absent is 0.
  auto pos1 = [](size_t p) { return p == npos ? size_t{0} : p + 1; };
  if (pos1(fim) >= pos1(inicio)) {
    size_t valorIni = npos, valorFim = npos;
    if (inicio != npos) {
      valorIni = inicio + abre.size();
      valorFim = parada.empty() ? fim : Achar(grupo, fecha, valorIni);
    } else {
      // The tag carries attributes: the value starts after the last ">" before the end.
      const size_t fechamento = parada.empty() ? fim : Achar(grupo, fecha);
      if (fechamento != npos && Achar(grupo.substr(0, fechamento), "<" + tag + " ") != npos) {
        size_t gt = grupo.rfind('>', fechamento == 0 ? 0 : fechamento - 1);
        if (gt != npos) {
          valorIni = gt + 1;
          valorFim = fechamento;
        }
      }
    }
    if (valorIni != npos && valorFim != npos && valorFim >= valorIni)
      texto.assign(Aparar(std::string_view(Grupo).substr(valorIni, valorFim - valorIni)));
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

  const std::string_view resto = std::string_view(Grupo).substr(pos + nome.size());
  size_t aspa = resto.find_first_of("\"'");
  if (aspa == std::string::npos) return {};
  char q = resto[aspa];
  size_t fim = resto.find(q, aspa + 1);
  if (fim == std::string::npos) return {};
  std::string_view valor = resto.substr(aspa + 1, fim - aspa - 1);
  while (!valor.empty() && Branco(valor.front())) valor.remove_prefix(1);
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
