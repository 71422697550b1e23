# An EFD ICMS/IPI file checker of our own, independent of the writer.
#   awk -f efd_check.awk FILE            whole-file rules
#   awk -v forma=1 -f efd_check.awk FILE only the line form (no counts of lines or fields)
# Rules: every line ends with CR LF, starts and ends with "|"; each 9900 line
# names a register type with its number of lines, and every type present has
# one; 9999 carries the number of lines of the file; each block's closing
# register (X990, 9990) carries the number of lines of its block; the registers
# of a carrier's file carry the number of fields the layout gives them for the
# period and version of 0000 (a "|" inside a text shows as one field too many);
# no field holds a control character (TAB, a lone CR or LF, DEL ...); the
# blocks and registers of the period's layout are there and no others:
# blocks 0, C, D, E, H, 1 and 9 always, G from 2011, K from 2016, B from 2019;
# no E116 under layout "002"; H005 with MOT_INV for an inventory from July
# 2012 under "005" and later.
# Prints "OK" and exits 0, or prints each fault and exits 1.
BEGIN {
  FS = "|"; faltas = 0
  n = split("0000 15 0001 2 0005 10 0100 14 0150 13 0990 2 D190 9 E100 3 E110 15 9900 3", t, " ")
  for (i = 1; i < n; i += 2) campos[t[i]] = t[i + 1] + 0
}
{
  linha = $0
  if (substr(linha, length(linha), 1) != "\r") { falta("linha " NR ": sem CR LF") } else { linha = substr(linha, 1, length(linha) - 1) }
  if (substr(linha, 1, 1) != "|" || substr(linha, length(linha), 1) != "|" || length(linha) < 2) {
    falta("linha " NR ": não começa e termina com |: " linha)
    next
  }
  if (linha ~ /[\001-\037\177]/) falta("linha " NR ": caractere de controle: " linha)
  nc = split(linha, campo, "|")
  reg = campo[2]
  qtd[reg]++
  bloco = substr(reg, 1, 1)
  linhasBloco[bloco]++
  if (reg == "0000") {
    codigo = campo[3]; versao = codigo + 0; ano = substr(campo[5], 5, 4) + 0; perfil = campo[15]
    fim = substr(campo[6], 5, 4) substr(campo[6], 3, 2) substr(campo[6], 1, 2)
  }
  if (!forma && reg == "E116" && versao <= 2) falta("linha " NR ": E116 não existe no leiaute " codigo)
  esperado = reg in campos ? campos[reg] : (reg ~ /^.(001|990)$/ ? 2 : 0)
  if (reg == "D100") esperado = ano >= 2018 ? 25 : 23
  if (reg == "1010") esperado = versao >= 14 ? 14 : (versao == 13 ? 13 : 10)
  if (reg == "E116") esperado = versao >= 4 ? 10 : 9
  if (reg == "H005") esperado = (versao >= 5 && fim >= "20120701") || (versao < 5 && perfil == "D") ? 4 : 3
  if (!forma && esperado && nc - 2 != esperado)
    falta("linha " NR ": " reg " com " (nc - 2) " campos, o leiaute pede " esperado)
  if (reg == "9900") { declarado[campo[3]] = campo[4] + 0; n9900[campo[3]]++ }
  if (reg ~ /^.990$/) fecho[bloco] = campo[3] + 0
  if (reg == "9999") total = campo[3] + 0
}
END {
  if (forma) { termina() }
  if (NR == 0) falta("arquivo vazio")
  for (r in qtd) {
    if (!(r in declarado)) falta("registro " r " sem linha 9900 (" qtd[r] " linhas)")
    else if (declarado[r] != qtd[r]) falta("9900 de " r " diz " declarado[r] ", o arquivo tem " qtd[r])
  }
  for (r in declarado) {
    if (!(r in qtd)) falta("9900 de " r " sem nenhuma linha " r)
    if (n9900[r] > 1) falta("registro " r " com " n9900[r] " linhas 9900")
  }
  if (total != NR) falta("9999 diz " total ", o arquivo tem " NR " linhas")
  n = split("0 C D E H 1 9", sempre, " ")
  for (i = 1; i <= n; i++) if (!(sempre[i] in linhasBloco)) falta("bloco " sempre[i] " ausente")
  desde["G"] = 2011; desde["K"] = 2016; desde["B"] = 2019
  for (b in desde) {
    if (ano >= desde[b] && !(b in linhasBloco)) falta("bloco " b " ausente num período de " ano)
    if (ano < desde[b] && (b in linhasBloco)) falta("bloco " b " num período de " ano ", antes do seu leiaute")
  }
  for (b in linhasBloco) {
    if (!(b in fecho)) falta("bloco " b " sem registro de encerramento")
    else if (fecho[b] != linhasBloco[b]) falta("encerramento do bloco " b " diz " fecho[b] ", o bloco tem " linhasBloco[b])
  }
  termina()
}
function falta(msg) { print msg; faltas++ }
function termina() { if (faltas == 0) print "OK"; exit (faltas > 0) }
