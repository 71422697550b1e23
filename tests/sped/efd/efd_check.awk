# An EFD ICMS/IPI file checker of our own, independent of the writer.
#   awk -f efd_check.awk FILE            whole-file rules
#   awk -v forma=1 -f efd_check.awk FILE only the line form
# Rules: every line ends with CR LF, starts and ends with "|"; each 9900 line
# names a register type with its number of lines, and every type present has
# one; 9999 carries the number of lines of the file; each block's closing
# register (X990, 9990) carries the number of lines of its block.
# Prints "OK" and exits 0, or prints each fault and exits 1.
BEGIN { FS = "|"; faltas = 0 }
{
  linha = $0
  if (substr(linha, length(linha), 1) != "\r") { falta("linha " NR ": sem CR LF") } else { linha = substr(linha, 1, length(linha) - 1) }
  if (substr(linha, 1, 1) != "|" || substr(linha, length(linha), 1) != "|" || length(linha) < 2) {
    falta("linha " NR ": não começa e termina com |: " linha)
    next
  }
  split(linha, campo, "|")
  reg = campo[2]
  qtd[reg]++
  bloco = substr(reg, 1, 1)
  linhasBloco[bloco]++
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
