/*
 * Builds the outgoing goods-note file. GeraArquivo hands the note statement, ordered by emission
 * and first number, to the shared run, and MontaLinha turns each row into one line. The line mixes
 * row columns, fixed fill values and the note's cost-centre text. The trailing comments number the
 * fields: a count argument covers that many consecutive numbers, and the cost-centre block takes
 * no number.
 */
#include "exportacaoscisaidahandle.h"

#include "exportacaoscidao.h"
#include "kxdataset.h"
#include "sqlcomando.h"

void TExportacaoSCISaidaHandle::GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim)
{
    Executa(caminho, TExportacaoSCIDAO::SqlNotasSaida(inicio, fim), QStringLiteral("emissao, nfinicial"));
}

QString TExportacaoSCISaidaHandle::MontaLinha()
{
    const QString zero = QStringLiteral("0.00");
    const QString branco = QStringLiteral(" ");
    // The note key is read once because it feeds both field 1 and the cost-centre lookup.
    const qint64 nota = Inteiro("PK_PEDIDONOTA");
    // The first number fills both field 5 and field 6.
    const qint64 numero = Inteiro("NFINICIAL");
    // The freight type goes to field 89 and again, twice, to fields 167-168.
    const QString frete = Texto("TIPOFRETE");
    // Only status 4 changes field 166, to "02"; every other status writes "00".
    const int status = int(Inteiro("FK_NOTASAIDASTATUS"));

    TLinhaSCI l;
    l.Inteiro(nota);                            // 1
    l.Texto(Texto("CNPJ_CPF"));                 // 2
    l.Texto(Texto("FK_UF"));                    // 3
    l.Data(Data("EMISSAO"));                    // 4
    l.Inteiro(numero);                          // 5
    l.Inteiro(numero);                          // 6
    l.Texto(Texto("ESPECIE"));                  // 7
    l.Texto(Texto("SERIE"));                    // 8
    l.Texto(Texto("CFOP"));                     // 9
    l.Numero(Numero("TOTALBRUTO"));             // 10
    // Fields 11 and 12 take the text "0", while most zero fill below uses "0.00".
    l.Texto(QStringLiteral("0"), 2);            // 11-12
    l.Numero(Numero("REDUCAOICMS"));            // 13
    l.Numero(Numero("BASEICMS"));               // 14
    l.Numero(Numero("ALIQICMS"));               // 15
    l.Numero(Numero("VLRICMS"));                // 16
    l.Numero(Numero("ISENTOICMS"));             // 17
    l.Numero(Numero("OUTROSICMS"));             // 18
    l.Texto(Texto("ICMSSUBST"));                // 19
    l.Numero(Numero("BASESUBST"));              // 20
    l.Texto(branco);                            // 21
    l.Texto(Texto("VLRSUBST"));                 // 22
    l.Numero(Numero("BASEIPI"));                // 23
    l.Numero(Numero("VLRIPI"));                 // 24
    l.Numero(Numero("ISENTOIPI"));              // 25
    l.Numero(Numero("OUTROSIPI"));              // 26
    l.Texto(QStringLiteral("N"));               // 27
    // Runs of text zeros and blanks hold the places of fields the line leaves unset, so each later
    // column keeps its numbered position.
    l.Texto(zero, 3);                           // 28-30
    l.Texto(Texto("OBSERVACAO"));               // 31
    l.Texto(zero, 15);                          // 32-46
    l.Texto(branco, 5);                         // 47-51
    l.Texto(zero, 10);                          // 52-61
    l.Texto(QStringLiteral("P"));               // 62
    l.Texto(branco, 3);                         // 63-65
    l.Texto(QStringLiteral("00"));              // 66
    l.Texto(Texto("MODDOC"));                   // 67
    l.Numero(Numero("VLRDESCONTO"));            // 68
    // The block sits between fields 68 and 69 and takes no field number. A note spread over
    // several rows is read from the handle's cache after its first row.
    l.Bloco(CentrosCusto(nota));
    l.Texto(zero, 20);                          // 69-88
    l.Texto(frete);                             // 89
    l.Texto(branco, 3);                         // 90-92
    l.Fixo(QStringLiteral("0"));                // 93
    l.Texto(zero);                              // 94
    l.Texto(branco);                            // 95
    l.Texto(zero, 2);                           // 96-97
    l.Texto(QStringLiteral("F"));               // 98
    l.Fixo(QStringLiteral("0"), 2);             // 99-100
    l.Texto(branco, 2);                         // 101-102
    l.Fixo(QStringLiteral("0"));                // 103
    l.Texto(branco);                            // 104
    l.Texto(zero);                              // 105
    l.Texto(branco, 3);                         // 106-108
    l.Numero(Numero("VLRPIS"));                 // 109
    l.Numero(Numero("VLRCOFINS"));              // 110
    l.Numero(Numero("VLRCSLL"));                // 111
    l.Texto(zero, 22);                          // 112-133
    // The company's CNPJ comes from each row here, not from the session.
    l.Texto(Texto("CNPJEMPRESA"));              // 134
    l.Texto(zero, 29);                          // 135-163
    l.Texto(branco);                            // 164
    l.Texto(Texto("ID_NFE"));                   // 165
    // The status read at the top is used only here.
    l.Texto(status == 4 ? QStringLiteral("02") : QStringLiteral("00"));  // 166
    l.Texto(frete, 2);                          // 167-168
    l.Numero(Numero("VLRFRETE"));               // 169
    l.Numero(Numero("VLRSEGURO"));              // 170
    l.Numero(Numero("VLROUTRASDESP"));          // 171
    l.Texto(zero, 4);                           // 172-175
    l.Texto(branco, 5);                         // 176-180
    l.Texto(zero, 2);                           // 181-182
    l.Texto(branco, 3);                         // 183-185
    l.Texto(zero, 4);                           // 186-189
    l.Texto(branco);                            // 190
    l.Texto(zero, 2);                           // 191-192
    l.Texto(branco, 4);                         // 193-196
    l.Texto(zero, 6);                           // 197-202
    l.Texto(branco, 2);                         // 203-204
    // These literal texts are written exactly as they stand.
    l.Texto(QStringLiteral("1,"));              // 205
    l.Texto(branco, 2);                         // 206-207
    l.Texto(zero, 4);                           // 208-211
    l.Texto(branco, 2);                         // 212-213
    l.Texto(zero, 2);                           // 214-215
    l.Texto(branco, 2);                         // 216-217
    l.Texto(zero, 2);                           // 218-219
    l.Texto(QStringLiteral("9"));               // 220
    l.Texto(QStringLiteral("0, "));             // 221
    l.Texto(branco, 4);                         // 222-225
    l.Texto(QStringLiteral("1, "), 2);          // 226-227
    l.Texto(branco, 8);                         // 228-235
    l.Texto(zero);                              // 236
    l.Fixo(QStringLiteral("0"));                // 237
    l.Texto(zero, 3);                           // 238-240
    l.Texto(branco);                            // 241
    l.Texto(zero, 4);                           // 242-245
    l.Texto(branco, 4);                         // 246-249
    // The last fill closes the line at field 251.
    l.Fixo(QStringLiteral("0"), 2);             // 250-251
    return l.Fecha();
}
