#pragma once
// What the message dialog looks like for each kind, and how large it is.
#include <string>
#include <string_view>

namespace app {

enum class IconeDialogo { Pergunta, Erro, Informacao };

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kAzulCabecalho{79, 140, 255};
inline constexpr Rgb kVermelhoCabecalho{255, 81, 81};

struct AparenciaDialogo {
  std::string cabecalho;
  Rgb corCabecalho;
  IconeDialogo icone;
  bool simNao;    // "&Sim" and "&Não"; otherwise "OK" alone
  bool leiaMais;  // the "Leia mais" button
  bool operator==(const AparenciaDialogo&) const = default;
};

// By the trimmed kind, in exact capitals; any other kind keeps the question look.
AparenciaDialogo AparenciaPara(std::string_view icone, bool temDetalhes);

// The window around a message of the given size, with or without the details open.
struct TamanhoDialogo {
  int largura, altura;
  bool operator==(const TamanhoDialogo&) const = default;
};
TamanhoDialogo TamanhoPara(int larguraMensagem, int alturaMensagem, bool detalhesAbertos);

}  // namespace app
