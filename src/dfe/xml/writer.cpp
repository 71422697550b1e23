/*
 * Builds the XML text of a document field by field and, when a layout is loaded, a TXT text of the
 * same data alongside it. wGrupo opens and closes groups, keeping the path in TagNivel and the
 * indentation level; wCampo formats one value, checks it and appends it to both texts. Breaches go
 * through wAlerta into a list and do not stop the writing. The TXT side copies layout lines when a
 * group opens, fills their markers field by field, and needs gtAjustarRegistros once at the end,
 * before the file is saved.
 */
#include "dfe/xml/writer.h"

#include <cmath>
#include <stdexcept>

#include "dfe/xml/filters.h"
#include "platform/util/dates/datetime.h"
#include "platform/util/text/encoding.h"
#include "platform/util/files/files.h"
#include "platform/util/numbers/numbers.h"
#include "platform/util/text/text.h"

namespace dfe {

namespace pu = platform::util;

namespace {

std::string Z(int v, int w) { return pu::PadLeft(std::to_string(v), static_cast<size_t>(w), '0'); }

// Lines of the TXT text, which keeps one record per CR-terminated line.
std::vector<std::string> Linhas(const std::string& txt) {
  std::vector<std::string> r;
  if (txt.empty()) return r;
  r = pu::Split(txt, '\r');
  // The CR ending the last record leaves an empty piece after it. Dropping it lets Juntar, which
  // ends each line with a CR, give back the same text.
  if (!r.empty() && r.back().empty()) r.pop_back();
  return r;
}

std::string Juntar(const std::vector<std::string>& linhas) {
  std::string r;
  for (const auto& l : linhas) r += l + "\r";
  return r;
}

const std::string kTrema = "\xC2\xA8";  // "¨", the end of a field marker of the TXT layout

}  // namespace

// Matches by prefix: the item "det" matches "det nItem=...". It does not match "/det", where a
// slash comes before the name, so a list that should cover the closing tag must name it with its
// slash.
bool TGerador::Corresponde(std::string_view lista, std::string_view texto) {
  // Items sit between bars; a group text matches when it starts with one of them.
  // Every group written asks twice: no copies. An item matches where it
  // starts the text or follows a bar in it.
  while (!lista.empty()) {
    const size_t barra = lista.find('|');
    const std::string_view item = lista.substr(0, barra);
    lista = barra == std::string_view::npos ? std::string_view() : lista.substr(barra + 1);
    // An empty item, as between two bars, would be found at the start of any text.
    if (item.empty()) continue;
    for (size_t p = texto.find(item); p != std::string_view::npos; p = texto.find(item, p + 1))
      if (p == 0 || texto[p - 1] == '|') return true;
  }
  return false;
}

std::string TGerador::Identacao() const {
  // A level of 2 with the size 3 gives 6 spaces. A level below zero gives none, since the cast
  // would turn it into a huge length.
  int n = Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao;
  return std::string(static_cast<size_t>(n > 0 ? n : 0), ' ');
}

// The alert carries the TagNivel of this moment, so it must be raised while the group it concerns
// is still open.
void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao, std::string_view Alerta) {
  // Every field passes through here, most without an alert: those cost nothing.
  if (pu::Trim(Alerta).empty()) return;
  std::string s = Opcoes.FormatoAlerta;
  s = pu::ReplaceAll(s, "%TAGNIVEL%", TagNivel);
  s = pu::ReplaceAll(s, "%TAG%", TAG);
  s = pu::ReplaceAll(s, "%ID%", ID);
  s = pu::ReplaceAll(s, "%MSG%", Alerta);
  s = pu::ReplaceAll(s, "%DESCRICAO%", pu::Trim(Descricao));
  ListaDeAlertas.push_back(std::move(s));
}

// Appends the text as it is: nothing is escaped or indented, and TagNivel does not follow groups
// written this way.
void TGerador::wTexto(std::string_view Texto) { ArquivoFormatoXML += Texto; }

// A TAG with a leading slash closes a group. The prefix goes after the slash, so "/ide" under the
// prefix "ns:" becomes "/ns:ide".
void TGerador::wGrupo(std::string_view TAG, std::string_view ID, bool Identar) {
  std::string texto = !TAG.empty() && TAG[0] == '/' ? "/" + Prefixo + std::string(TAG.substr(1)) : Prefixo + std::string(TAG);
  bool fechamento = !texto.empty() && texto[0] == '/';

  // Must come before the attribute is handed to gtCampo, which fills only the lines of the current
  // IDNivel.
  gtNivel(ID);

  // An attribute of the group goes to the TXT layout as a field of its own.
  if (texto.find("=\"") != std::string::npos || texto.find("= \"") != std::string::npos) {
    // For infCte versao="4.00" the name runs from the space to the equals sign and the value lies
    // between the quotes, giving versao and 4.00. Only the first attribute is taken.
    size_t b = texto.find(' ');
    size_t e = b == std::string::npos ? std::string::npos : texto.find('=', b);
    size_t q1 = texto.find('"');
    size_t q2 = q1 == std::string::npos ? std::string::npos : texto.find('"', q1 + 1);
    if (e != std::string::npos && q2 != std::string::npos)
      gtCampo(texto.substr(b + 1, e - b - 1), texto.substr(q1 + 1, q2 - q1 - 1));
  }

  if (!Corresponde(IgnorarTagNivel, texto)) {
    if (!fechamento) {
      TagNivel += "<" + texto + ">";
    } else if (texto.substr(1, 3) == "det") {
      // A group whose name starts with det may have been opened with an attribute, so its bare
      // name would not be found. TagNivel is cut from the first "<det" to its end, which also
      // drops any groups left inside.
      size_t p = TagNivel.find("<det");
      if (p != std::string::npos) TagNivel.erase(p);
    } else {
      std::string abre = "<" + texto.substr(1) + ">";
      size_t p = TagNivel.find(abre);
      if (p != std::string::npos) TagNivel.erase(p, abre.size());
    }
  }

  // The level falls before a closing tag is written and rises after an opening one, so both tags
  // of a group stand at the same column and its content one step in.
  if (Identar && fechamento) --Opcoes.NivelIdentacao;
  if (Corresponde(IgnorarTagIdentacao, texto)) --Opcoes.NivelIdentacao;

  if (Opcoes.IdentarXML)
    ArquivoFormatoXML += Identacao() + "<" + texto + ">\r\n";
  else
    ArquivoFormatoXML += "<" + texto + ">";

  if (Identar && !fechamento) ++Opcoes.NivelIdentacao;
}

// Notes the field, turns the value into text by its type, checks the length and then writes it. An
// ocorrencias of 1 means mandatory, written even when empty; 0 means left out when empty; below
// zero the field is only noted. In the switch, conteudo is the text and vazio says whether the
// value counts as absent, which need not mean that conteudo is empty.
void TGerador::wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int16_t min, int16_t max,
                      int16_t ocorrencias, const TValor& valor, std::string_view Descricao, bool ParseTextoXML,
                      std::string_view Atributo) {
  // Noted before the return below, so fields left out have a description too. The tag is noted
  // without Prefixo, as libxml2 also gives node names without their prefix and DescreverRecusas
  // compares the two.
  if (Descricoes) Descricoes->push_back({TagNivel, std::string(ID), std::string(TAG), std::string(Descricao)});
  if (ocorrencias < 0) return;

  std::string id = pu::Trim(ID);
  std::string atributo = pu::Trim(Atributo);
  std::string tag = Prefixo + pu::Trim(TAG);
  std::string conteudo;
  bool vazio = false;
  int tamMin = min, tamMax = max;

  switch (Tipo) {
    case TpcnTipoCampo::tcStr:
      conteudo = pu::Trim(valor.AsString());
      vazio = conteudo.empty();
      break;

    case TpcnTipoCampo::tcStrOrig:
      conteudo = valor.AsString();
      vazio = conteudo.empty();
      break;

    case TpcnTipoCampo::tcEsp:
      conteudo = pu::Trim(valor.AsString());
      vazio = conteudo.empty();
      // An invalid value is reported, yet still written as it came.
      if (!ValidarNumeros(conteudo)) wAlerta(id, tag, Descricao, kMsgInvalido);
      break;

    case TpcnTipoCampo::tcNumStr:
      conteudo = pu::Trim(valor.AsString());
      // Decided before the padding: with a minimum of 3 an empty value becomes "000" but still
      // counts as empty.
      vazio = conteudo.empty();
      if (static_cast<int>(pu::Utf8Length(conteudo)) < tamMin)
        conteudo = pu::PadLeft(conteudo, static_cast<size_t>(tamMin), '0');
      break;

    case TpcnTipoCampo::tcInt:
    case TpcnTipoCampo::tcInt64: {
      std::string t = valor.AsString();
      if (Tipo == TpcnTipoCampo::tcInt) {
        auto n = pu::TryStrToInt(t);
        // Text that is not an integer becomes 0.
        conteudo = n ? std::to_string(*n) : "0";
      } else {
        auto n = pu::TryStrToInt64(t);
        conteudo = n ? std::to_string(*n) : "0";
      }
      // Tested before the padding. Zero is absent only in an optional field; a mandatory one with
      // a minimum of 3 is written as "000".
      vazio = conteudo == "0" && ocorrencias == 0;
      if (static_cast<int>(conteudo.size()) < tamMin) conteudo = pu::PadLeft(conteudo, static_cast<size_t>(tamMin), '0');
      break;
    }

    case TpcnTipoCampo::tcDe1:
    case TpcnTipoCampo::tcDe2:
    case TpcnTipoCampo::tcDe3:
    case TpcnTipoCampo::tcDe4:
    case TpcnTipoCampo::tcDe5:
    case TpcnTipoCampo::tcDe6:
    case TpcnTipoCampo::tcDe7:
    case TpcnTipoCampo::tcDe8:
    case TpcnTipoCampo::tcDe10: {
      int casas = CasasDecimais(Tipo);
      // The limits count digits, and the decimal separator takes one more place.
      if (!Opcoes.SuprimirDecimais) {
        ++tamMin;
        ++tamMax;
      }
      double numero = 0;
      bool lido = true;
      try {
        numero = valor.IsCurrency() ? valor.AsCurrency().ToDouble() : valor.AsDouble();
      } catch (const pu::EConvertError&) {
        lido = false;
      }
      // A value that cannot be read, or is infinite or not a number, goes on as zero, and so is
      // left out of an optional field.
      if (lido && std::isfinite(numero)) {
        conteudo = valor.IsCurrency() ? pu::FormatDecimal(valor.AsCurrency(), casas, Opcoes.DecimalChar)
                                      : pu::FormatDecimal(numero, casas, Opcoes.DecimalChar);
      } else {
        numero = 0;
        conteudo = "0.00";
      }
      vazio = numero == 0 && ocorrencias == 0;

      // Decimals beyond what the type allows are not written; say so.
      std::string exato = pu::FloatToString(numero);
      size_t sep = exato.find('.');
      if (sep != std::string::npos) {
        // Takes the digits after the allowed ones. With two places, "1.239" leaves "9" and raises
        // the alert, while "1.2" leaves nothing. The minimum keeps substr from starting past the
        // end.
        std::string resto = exato.substr(std::min(exato.size(), sep + 1 + static_cast<size_t>(casas)), 10);
        auto extra = pu::TryStrToInt64(resto);
        if (!resto.empty() && extra && *extra > 0) wAlerta(id, tag, Descricao, std::string(kMsgMaximoDecimais) + std::to_string(casas));
      }

      // Whole numbers lose their decimals, 5.00 becoming 5, while 5.5 keeps them. The bound keeps
      // the cast inside the range of int64_t.
      if (Opcoes.SuprimirDecimais && std::trunc(numero) == numero && std::fabs(numero) < 9.2e18)
        conteudo = std::to_string(static_cast<int64_t>(numero));

      if (static_cast<int>(conteudo.size()) < tamMin) conteudo = pu::PadLeft(conteudo, static_cast<size_t>(tamMin), '0');
      break;
    }

    case TpcnTipoCampo::tcDat:
    case TpcnTipoCampo::tcDatHor:
    case TpcnTipoCampo::tcHor:
    case TpcnTipoCampo::tcDatCFe:
    case TpcnTipoCampo::tcHorCFe:
    case TpcnTipoCampo::tcDatVcto:
    case TpcnTipoCampo::tcDatHorCFe:
    case TpcnTipoCampo::tcDatBol: {
      pu::TDateTime dt = valor.AsDateTime();
      auto p = pu::DecodeDateTime(dt);
      // A date counts as absent when its day part is zero, whatever its time. The time-only types
      // look at the hour instead, so for them midnight is absent.
      bool dataZero = std::trunc(dt.Value()) == 0;
      bool horaZero = p.Hour == 0 && p.Minute == 0 && p.Second == 0;
      std::string data = Z(p.Year, 4) + "-" + Z(p.Month, 2) + "-" + Z(p.Day, 2);
      std::string hora = Z(p.Hour, 2) + ":" + Z(p.Minute, 2) + ":" + Z(p.Second, 2);
      switch (Tipo) {
        case TpcnTipoCampo::tcDat: conteudo = data; vazio = dataZero; break;
        case TpcnTipoCampo::tcDatHor: conteudo = data + "T" + hora; vazio = dataZero; break;
        case TpcnTipoCampo::tcHor: conteudo = hora; vazio = horaZero; break;
        case TpcnTipoCampo::tcDatCFe: conteudo = Z(p.Year, 4) + Z(p.Month, 2) + Z(p.Day, 2); vazio = dataZero; break;
        case TpcnTipoCampo::tcHorCFe: conteudo = Z(p.Hour, 2) + Z(p.Minute, 2) + Z(p.Second, 2); vazio = horaZero; break;
        case TpcnTipoCampo::tcDatVcto: conteudo = Z(p.Day, 2) + "/" + Z(p.Month, 2) + "/" + Z(p.Year, 4); vazio = dataZero; break;
        case TpcnTipoCampo::tcDatHorCFe:
          conteudo = Z(p.Year, 4) + Z(p.Month, 2) + Z(p.Day, 2) + Z(p.Hour, 2) + Z(p.Minute, 2) + Z(p.Second, 2);
          vazio = dataZero;
          break;
        default:  // tcDatBol: day, month, year run together, the form the reader takes back
          conteudo = Z(p.Day, 2) + Z(p.Month, 2) + Z(p.Year, 4);
          vazio = dataZero;
          break;
      }
      // An absent date has still been formatted above; that text must not reach the length check
      // or the output.
      if (vazio) conteudo.clear();
      break;
    }

    case TpcnTipoCampo::tcBoolStr:
      conteudo = valor.AsBoolean() ? "true" : "false";
      vazio = false;
      break;
  }

  // Presence and size.
  int tamanho = static_cast<int>(pu::Utf8Length(conteudo));
  std::string alerta;
  if (ocorrencias == 1 && vazio && tamMin > 0)
    alerta = kMsgVazio;
  else if (tamanho >= 1 && tamanho < tamMin)
    alerta = kMsgMenor;
  // Tested last, so excess length replaces an earlier alert.
  if (tamanho > tamMax) alerta = kMsgMaior;
  if (!alerta.empty() && alerta.find(kMsgVazio) == std::string::npos && !vazio) alerta += " [" + valor.AsString() + "]";
  wAlerta(id, tag, Descricao, alerta);

  // With validation only, the alerts above are all this field leaves; neither text grows.
  if (Opcoes.SomenteValidar) return;

  // Runs before an absent optional field is dropped from the XML, so its marker in the TXT line is
  // still replaced, by nothing.
  gtCampo(tag, vazio ? std::string() : conteudo);

  if (!atributo.empty()) atributo = " " + atributo;

  std::string elemento;
  if (ocorrencias == 1 && vazio) {
    elemento = Opcoes.TagVaziaNoFormatoResumido ? "<" + tag + atributo + "/>" : "<" + tag + atributo + "></" + tag + ">";
  } else if (ocorrencias == 1 || !vazio) {
    // With ParseTextoXML off the content goes in untouched, so the caller must pass text already
    // fit for XML.
    std::string texto =
        ParseTextoXML ? FiltrarTextoXML(Opcoes.RetirarEspacos, conteudo, Opcoes.RetirarAcentos, true, Opcoes.QuebraLinha)
                      : conteudo;
    elemento = "<" + tag + atributo + ">" + texto + "</" + tag + ">";
  } else {
    return;
  }
  if (Opcoes.IdentarXML)
    ArquivoFormatoXML += Identacao() + elemento + "\r\n";
  else
    ArquivoFormatoXML += elemento;
}

// Chooses the element by the count of digits: 1 to 11 are written as CPF, and none or 12 and more
// as CNPJ. With PreencheZeros "123" becomes an 11-digit CPF, and an empty mandatory number becomes
// 14 zeros.
void TGerador::wCampoCNPJCPF(std::string_view ID1, std::string_view ID2, std::string_view CNPJCPF, bool obrigatorio,
                             bool PreencheZeros) {
  std::string numero = pu::OnlyNumber(pu::Trim(CNPJCPF));
  size_t n = numero.size();
  int16_t occ = obrigatorio ? 1 : 0;
  if (n >= 1 && n <= 11) {
    if (PreencheZeros && n != 11) {
      numero = pu::PadLeft(numero, 11, '0');
      n = 11;
    }
    wCampo(TpcnTipoCampo::tcStr, ID2, "CPF", 0, 11, occ, numero, "");
    if (!ValidarCPF(numero)) wAlerta(ID2, "CPF", "CPF", kMsgInvalido);
  } else {
    if (PreencheZeros && n != 14 && (obrigatorio || n > 0)) {
      numero = pu::PadLeft(numero, 14, '0');
      n = 14;
    }
    wCampo(TpcnTipoCampo::tcStr, ID1, "CNPJ", 0, 14, occ, numero, "");
    if (n > 0 && !ValidarCNPJ(numero)) wAlerta(ID1, "CNPJ", "CNPJ", kMsgInvalido);
  }
  // Without PreencheZeros a number of 9 or 13 digits is written as it is and reported here under
  // both identifiers.
  if (n != 0 && n != 11 && n != 14)
    wAlerta(std::string(ID1) + "-" + std::string(ID2), "CNPJ-CPF", "CNPJ/CPF", kMsgInvalido);
}

void TGerador::wCampoDocumento(std::string_view ID, std::string_view tag, std::string_view numero, int cPais,
                               bool obrigatorio, int16_t tamanho, std::string_view descricao, bool cpf) {
  if (cPais == 1058) {
    std::string digitos = pu::OnlyNumber(pu::Trim(numero));
    // Minimum and maximum are the same, so any other count of digits raises a length alert in
    // wCampo.
    wCampo(TpcnTipoCampo::tcEsp, ID, tag, tamanho, tamanho, obrigatorio ? 1 : 0, digitos, descricao);
    bool valido = cpf ? ValidarCPF(digitos) : ValidarCNPJ(digitos);
    if (!valido) wAlerta(ID, tag, descricao, kMsgInvalido);
  } else {
    // A party abroad has no Brazilian number: the element is written empty.
    wCampo(TpcnTipoCampo::tcStr, ID, tag, 0, 0, 1, "");
  }
}

void TGerador::wCampoCNPJ(std::string_view ID, std::string_view CNPJ, int cPais, bool obrigatorio) {
  wCampoDocumento(ID, "CNPJ", CNPJ, cPais, obrigatorio, 14, "CNPJ(MF)", false);
}

void TGerador::wCampoCPF(std::string_view ID, std::string_view CPF, int cPais, bool obrigatorio) {
  wCampoDocumento(ID, "CPF", CPF, cPais, obrigatorio, 11, "CPF", true);
}

// ---- TXT layout -----------------------------------------------------------

void TGerador::gtNivel(std::string_view ID) {
  // Set even without a layout or an ID. Upper case, because the lines are searched for "<ID>" in
  // that form.
  IDNivel = pu::UpperCase(ID);
  if (LayoutArquivoTXT.empty() || ID.empty()) return;
  // Each call appends fresh copies of the layout lines of this ID, so a repeated group gets a
  // record of its own with its markers still unfilled.
  for (const auto& linha : LayoutArquivoTXT)
    if (pu::UpperCase(linha).find("<" + IDNivel + ">") != std::string::npos) ArquivoFormatoTXT += linha + "\r";
}

void TGerador::gtCampo(std::string_view Tag, std::string_view ConteudoProcessado) {
  if (LayoutArquivoTXT.empty()) return;
  // A marker runs from the bar to the "¨". Filling CUF with 35 turns "|CUF¨|NCT¨" into "|35|NCT¨".
  // A record already filled has lost this marker, so a repeated group's value lands in the newest
  // record and not in the earlier ones.
  std::string marca = "|" + pu::UpperCase(pu::Trim(Tag)) + kTrema;
  auto linhas = Linhas(ArquivoFormatoTXT);
  for (auto& linha : linhas) {
    if (linha.find("<" + IDNivel + ">") == std::string::npos) continue;
    if (pu::UpperCase(linha).find(marca) == std::string::npos) continue;
    linha = pu::ReplaceFirst(linha, marca, "|" + std::string(ConteudoProcessado), true);
  }
  ArquivoFormatoTXT = Juntar(linhas);
}

// Finishes the TXT text. It strips the "<ID>" that gtCampo finds its lines by, so no field can be
// filled after it.
void TGerador::gtAjustarRegistros(std::string_view ID) {
  if (LayoutArquivoTXT.empty()) return;
  std::vector<std::string> linhas;
  for (const auto& linha : Linhas(ArquivoFormatoTXT)) {
    bool vaziaDeCampos = false;
    for (const auto& modelo : LayoutArquivoTXT)
      if (linha == modelo && linha.find(kTrema) != std::string::npos) vaziaDeCampos = true;
    if (!vaziaDeCampos) linhas.push_back(linha);
  }
  for (auto& linha : linhas) {
    size_t p = linha.find("^ID^");
    // The 4 is the length of "^ID^".
    if (p != std::string::npos && p > 0) linha.replace(p, 4, ID);
  }
  std::vector<std::string> marcas;
  for (const auto& modelo : LayoutArquivoTXT) {
    size_t p = 0;
    while ((p = modelo.find('|', p)) != std::string::npos) {
      size_t q = modelo.find(kTrema, p);
      if (q == std::string::npos) break;
      // Takes the marker whole, from its bar to the end of the two-byte "¨".
      marcas.push_back(modelo.substr(p, q + kTrema.size() - p));
      p = q + kTrema.size();
    }
  }
  for (auto& linha : linhas) {
    // The bar stays, so an unfilled field keeps its place between its neighbours.
    for (const auto& m : marcas) linha = pu::ReplaceFirst(linha, m, "|");
    size_t gt = linha.find('>');
    if (gt != std::string::npos) linha = pu::Trim(linha.substr(gt + 1));
    std::string nome = linha.substr(0, linha.find('|'));
    // Lowers the letter that ends a record name, so "B20A" becomes "B20a". Names under three
    // characters or ending in a digit stay as they are.
    if (nome.size() >= 3 && !pu::SameText(nome, "NOTA FISCAL") && !(nome.back() >= '0' && nome.back() <= '9')) {
      std::string novo = nome;
      if (novo.back() >= 'A' && novo.back() <= 'Z') novo.back() = static_cast<char>(novo.back() - 'A' + 'a');
      linha = pu::ReplaceFirst(linha, nome, novo, true);
    }
  }
  ArquivoFormatoTXT = Juntar(linhas);
}

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TpcnFormatoGravacao FormatoGravacao) {
  const std::string& texto = FormatoGravacao == TpcnFormatoGravacao::fgXML ? ArquivoFormatoXML : ArquivoFormatoTXT;
  // Writing a text that declares UTF-8 in the single-byte code page would make
  // the file unreadable as XML, so such a text keeps its encoding.
  std::string bytes = pu::XmlEhUTF8(texto) ? texto : pu::Utf8ToWin1252(texto);
  // The line end goes to the file only; the text in memory stays unchanged.
  return pu::WriteFileAtomic(CaminhoArquivo, bytes + "\r\n");
}

}  // namespace dfe
