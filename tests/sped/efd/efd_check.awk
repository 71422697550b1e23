# An EFD ICMS/IPI file checker of our own, independent of the writer.
#   awk -f efd_check.awk FILE            whole-file rules
#   awk -v forma=1 -f efd_check.awk FILE only the line form (no counts of lines or fields)
# Rules: every line ends with CR LF, starts and ends with "|"; each 9900 line
# names a register type with its number of lines, and every type present has
# one; 9999 carries the number of lines of the file; each block's closing
# register (X990, 9990) carries the number of lines of its block; the registers
# of a carrier's file carry the number of fields the layout gives them for the
# period and version of 0000 (a "|" inside a text shows as one field too many).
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
  nc = split(linha, campo, "|")
  reg = campo[2]
  qtd[reg]++
  bloco = substr(reg, 1, 1)
  linhasBloco[bloco]++
  if (reg == "0000") { versao = campo[3] + 0; ano = substr(campo[5], 5, 4) + 0 }
  esperado = reg in campos ? campos[reg] : (reg ~ /^.(001|990)$/ ? 2 : 0)
  if (reg == "D100") esperado = ano >= 2018 ? 25 : 23
  if (reg == "1010") esperado = versao >= 14 ? 14 : (versao == 13 ? 13 : 10)
  if (reg == "E116") esperado = versao >= 4 ? 10 : 9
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
  for (b in linhasBloco) {
    if (!(b in fecho)) falta("bloco " b " sem registro de encerramento")
    else if (fecho[b] != linhasBloco[b]) falta("encerramento do bloco " b " diz " fecho[b] ", o bloco tem " linhasBloco[b])
  }
  termina()
}
function falta(msg) { print msg; faltas++ }
function termina() { if (faltas == 0) print "OK"; exit (faltas > 0) }
