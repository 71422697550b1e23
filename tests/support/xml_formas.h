#pragma once
// The same document written in each of the forms XML allows beside the
// plain one our writers use: white space inside tags, single quotes,
// references, CDATA, comments and processing instructions, a prefixed
// namespace, a declaration with a single-byte encoding, CRLF line ends. Each
// is a small transform of a plain text (double-quoted attributes, one blank
// between them, no prefixes). For tests that every form reads the same.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/temp_dir.h"

namespace test_support {

struct TForma {
  const char* nome;
  std::function<std::string(const std::string&)> aplicar;
};

namespace formas_detalhe {

// Each tag of the text handed to `tag` (the text from "<" to ">" inclusive)
// and each stretch between tags to `texto`; what they return is joined.
inline std::string PorPartes(const std::string& xml, const std::function<std::string(const std::string&)>& tag,
                             const std::function<std::string(const std::string&)>& texto) {
  std::string r;
  size_t p = 0;
  while (p < xml.size()) {
    const size_t lt = xml.find('<', p);
    if (lt == std::string::npos) {
      r += texto(xml.substr(p));
      break;
    }
    if (lt > p) r += texto(xml.substr(p, lt - p));
    const size_t gt = xml.find('>', lt);
    r += tag(xml.substr(lt, gt - lt + 1));
    p = gt + 1;
  }
  return r;
}

inline bool Inicio(const std::string& t) { return t.size() > 2 && t[1] != '/' && t[1] != '?' && t[1] != '!'; }

inline std::string Decodifica(const std::string& s) {
  static const std::pair<const char*, const char*> kEnt[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string r;
  for (size_t i = 0; i < s.size();) {
    bool feito = false;
    for (const auto& [e, c] : kEnt)
      if (s.compare(i, std::char_traits<char>::length(e), e) == 0) {
        r += c;
        i += std::char_traits<char>::length(e);
        feito = true;
        break;
      }
    if (!feito) r += s[i++];
  }
  return r;
}

// The code points of a UTF-8 text, one by one.
inline std::vector<std::pair<uint32_t, std::string>> Caracteres(const std::string& s) {
  std::vector<std::pair<uint32_t, std::string>> r;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r.emplace_back(cp, s.substr(i, n));
    i += n;
  }
  return r;
}

inline std::string SemDeclaracao(const std::string& xml) {
  if (xml.compare(0, 5, "<?xml") != 0) return xml;
  size_t f = xml.find("?>") + 2;
  while (f < xml.size() && (xml[f] == '\n' || xml[f] == '\r')) ++f;
  return xml.substr(f);
}

// Attributes of a start tag: name and value (as written), in order.
inline std::vector<std::pair<std::string, std::string>> Atributos(const std::string& tag) {
  std::vector<std::pair<std::string, std::string>> r;
  for (size_t p = tag.find(' '); p != std::string::npos; p = tag.find(' ', p)) {
    const size_t eq = tag.find('=', p);
    const size_t q1 = tag.find('"', eq);
    const size_t q2 = tag.find('"', q1 + 1);
    r.emplace_back(tag.substr(p + 1, eq - p - 1), tag.substr(q1 + 1, q2 - q1 - 1));
    p = q2;
  }
  return r;
}

inline std::string NomeDaTag(const std::string& tag) {
  const size_t ini = tag[1] == '/' ? 2 : 1;
  const size_t fim = tag.find_first_of(" />", ini);
  return tag.substr(ini, fim - ini);
}

// Each start tag's attributes written again by `escreve` (name, value).
inline std::string ComAtributos(const std::string& xml,
                                const std::function<std::string(const std::string&, const std::string&)>& escreve) {
  return PorPartes(
      xml,
      [&](const std::string& t) {
        if (!Inicio(t) || t.find(' ') == std::string::npos) return t;
        std::string r = "<" + NomeDaTag(t);
        for (const auto& [n, v] : Atributos(t)) r += escreve(n, v);
        return r + (t[t.size() - 2] == '/' ? "/>" : ">");
      },
      [](const std::string& s) { return s; });
}

}  // namespace formas_detalhe

inline std::vector<TForma> FormasXml() {
  using namespace formas_detalhe;
  auto igual = [](const std::string& s) { return s; };
  return {
      {"brancos antes de > e />",
       [=](const std::string& xml) {
         return PorPartes(
             xml,
             [](const std::string& t) {
               if (!Inicio(t) && t[1] != '/') return t;
               const bool vazia = t.size() > 2 && t[t.size() - 2] == '/';
               return t.substr(0, t.size() - (vazia ? 2 : 1)) + (vazia ? " \t/>" : "\n   >");
             },
             igual);
       }},
      {"brancos entre atributos e em volta de =",
       [=](const std::string& xml) {
         return ComAtributos(xml, [](const std::string& n, const std::string& v) {
           return "\n\t  " + n + " \t= \n \"" + v + "\"";
         });
       }},
      {"aspas simples",
       [=](const std::string& xml) {
         return ComAtributos(xml, [](const std::string& n, const std::string& v) { return " " + n + "='" + v + "'"; });
       }},
      {"referências de caractere e de entidade",
       [=](const std::string& xml) {
         // Every letter other than a-z as a reference, in turn decimal and
         // hexadecimal; quotes and ">" as named entities.
         return PorPartes(
             SemDeclaracao(xml), igual, [](const std::string& s) {
               std::string r;
               bool hexa = false;
               for (const auto& [cp, c] : Caracteres(Decodifica(s))) {
                 if (cp == '&') r += "&amp;";
                 else if (cp == '<') r += "&lt;";
                 else if (cp == '>') r += "&gt;";
                 else if (cp == '"') r += "&quot;";
                 else if (cp == '\'') r += "&apos;";
                 else if (cp <= ' ' || (cp >= 'a' && cp <= 'z')) r += c;
                 else {
                   char b[16];
                   std::snprintf(b, sizeof b, hexa ? "&#x%X;" : "&#%u;", cp);
                   r += b;
                   hexa = !hexa;
                 }
               }
               return r;
             });
       }},
      {"seções CDATA",
       [=](const std::string& xml) {
         return PorPartes(xml, igual, [](const std::string& s) {
           if (s.find_first_not_of(" \t\r\n") == std::string::npos) return s;
           return "<![CDATA[" + Decodifica(s) + "]]>";
         });
       }},
      {"comentários e instruções entre elementos",
       [=](const std::string& xml) {
         return PorPartes(
             xml,
             [](const std::string& t) {
               if (t[1] == '?' || t[1] == '!') return t;
               return t + "<!-- " + NomeDaTag(t) + " -->" + "<?dunel teste?>";
             },
             igual);
       }},
      {"namespace com prefixo",
       [=](const std::string& xml) {
         // Each namespace declared as default gets a prefix of its own, and
         // every element in it carries that prefix.
         std::map<std::string, std::string> prefixos;
         std::vector<std::string> pilha;
         return PorPartes(
             xml,
             [&prefixos, &pilha](const std::string& t) mutable {
               if (t[1] == '?' || t[1] == '!') return t;
               if (t[1] == '/') {
                 const std::string p = pilha.empty() ? "" : pilha.back();
                 if (!pilha.empty()) pilha.pop_back();
                 return "</" + p + NomeDaTag(t) + ">";
               }
               std::string prefixo = pilha.empty() ? "" : pilha.back();
               std::string atributos;
               for (const auto& [n, v] : Atributos(t)) {
                 if (n == "xmlns") {
                   auto [it, novo] = prefixos.emplace(v, "p" + std::to_string(prefixos.size() + 1));
                   prefixo = it->second + ":";
                   atributos += " xmlns:" + it->second + "=\"" + v + "\"";
                 } else {
                   atributos += " " + n + "=\"" + v + "\"";
                 }
               }
               const bool vazia = t[t.size() - 2] == '/';
               if (!vazia) pilha.push_back(prefixo);
               return "<" + prefixo + NomeDaTag(t) + atributos + (vazia ? "/>" : ">");
             },
             igual);
       }},
      {"declaração ISO-8859-1",
       [=](const std::string& xml) {
         std::string r = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n";
         for (const auto& [cp, c] : Caracteres(SemDeclaracao(xml)))
           r += cp < 256 ? std::string(1, static_cast<char>(cp)) : c;
         return r;
       }},
      {"linhas CRLF",
       [=](const std::string& xml) {
         // Line ends also between the elements, where the text has none.
         std::string r;
         for (size_t i = 0; i < xml.size(); ++i) {
           if (xml[i] == '\n') r += "\r\n";
           else r += xml[i];
           if (xml[i] == '>' && i + 2 < xml.size() && xml[i + 1] == '<' && xml[i + 2] != '/') r += "\r\n";
         }
         return r;
       }},
  };
}

// The text with letters beyond ASCII and an escaped ampersand at the start of
// its first <xNome>, for the forms of references and of encoding to work on.
inline std::string ComAcentos(std::string xml) {
  const size_t p = xml.find("<xNome>");
  if (p != std::string::npos) xml.insert(p + 7, "JOS\xC3\x89 &amp; FILHOS S\xC3\x83O ");
  return xml;
}

// Each form of `simples` in turn, checked to differ from it and to be well
// formed (xmllint), handed to `ler` under the form's name.
inline void ParaCadaForma(const std::string& simples, const std::function<void(const std::string&)>& ler) {
  for (const auto& forma : FormasXml()) {
    SCOPED_TRACE(forma.nome);
    const std::string texto = forma.aplicar(simples);
    ASSERT_NE(texto, simples);
    TempDir tmp;
    const auto r = RunShell("xmllint --noout " + ShellQuoted(tmp.Write("forma.xml", texto)));
    EXPECT_EQ(r.status, 0) << r.output;
    ler(texto);
  }
}

}  // namespace test_support
