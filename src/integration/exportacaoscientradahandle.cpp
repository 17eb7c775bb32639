/*
 * Writes the accounting package's file of incoming notes for a period. GeraArquivo passes the
 * incoming-note statement and its order to Executa. MontaLinha builds one 236-field record from
 * the current row, mostly fixed zeros and blanks around the note's own values. Two lookups per
 * note feed each record: the cost-centre block, and, for freight type "2", whether the company
 * carried the goods itself. That check decides whether freight is added to the IPI of field 196.
 */
#include "exportacaoscientradahandle.h"

#include "exportacaoscidao.h"
#include "kxdataset.h"
#include "sqlcomando.h"

void TExportacaoSCIEntradaHandle::GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim)
{
    // Rows are ordered by emission date, then note number; Executa receives the statement and that
    // order together.
    Executa(caminho, TExportacaoSCIDAO::SqlNotasEntrada(inicio, fim), QStringLiteral("dataemissao, nfinicial"));
}

bool TExportacaoSCIEntradaHandle::TransportadoraPropria(qint64 nota)
{
    // Only a first value that trims to "1" counts as the company's own carrier; no row, a null or
    // any other text gives false.
    const QVariant v = TExportacaoSCIDAO::SqlTransportadoraPropria(nota).PrimeiroValor();
    return v.isValid() && !v.isNull() && v.toString().trimmed() == QLatin1String("1");
}

QString TExportacaoSCIEntradaHandle::MontaLinha()
{
    const QString zero = QStringLiteral("0.00");
    const QString branco = QStringLiteral(" ");
    const qint64 nota = Inteiro("PK_PEDIDONOTA");
    const QString frete = Texto("TIPOFRETE");
    const TKxDecimal ipi = Numero("VLRIPI");
    // Freight is kept apart because field 196 adds it to the IPI unless the freight type is "2"
    // and the carrier is the company's own. With IPI 50 and freight 20 that field is 70, otherwise
    // 50. The carrier query runs only for type "2".
    const TKxDecimal vlrFrete = Numero("VLRFRETE");
    // Example: gross 1000, IPI 50, substitution 30 and freight 20 give bruto 1100, used in field
    // 10 and as the base of fields 150 and 151.
    const TKxDecimal bruto = Numero("TOTALBRUTO") + ipi + Numero("VLRSUBST") + vlrFrete;
    const QString st = Texto("ST");
    const TKxDecimal cem = TKxDecimal::FromInt(100);

    TLinhaSCI l;
    // The order key opens the record and also keys the cost-centre block and the carrier lookup
    // below.
    l.Inteiro(nota);                            // 1
    l.Texto(Texto("CNPJ_CPF"));                 // 2
    l.Texto(Texto("FK_UF"));                    // 3
    l.Data(Data("DATAENTRADA"));                // 4
    l.Data(Data("DATAEMISSAO"));                // 5
    l.Inteiro(Inteiro("NFINICIAL"));            // 6
    l.Texto(Texto("ESPECIE"));                  // 7
    l.Texto(Texto("SERIE"));                    // 8
    l.Texto(Texto("CFOP"));                     // 9
    l.Numero(bruto);                            // 10
    l.Texto(st, 2);                             // 11-12
    l.Numero(Numero("REDUCAOICMS"));            // 13
    l.Numero(Numero("BASEICMS"));               // 14
    l.Numero(Numero("ALIQICMS"));               // 15
    l.Numero(Numero("VLRICMS"));                // 16
    l.Numero(Numero("ISENTOICMS"));             // 17
    l.Numero(Numero("OUTROSICMS"));             // 18
    l.Texto(Texto("ICMSSUBST"));                // 19
    l.Numero(Numero("BASESUBST"));              // 20
    l.Texto(zero);                              // 21
    // Field 22 carries the substitution value as text as read, while the same column enters bruto
    // as a number.
    l.Texto(Texto("VLRSUBST"));                 // 22
    l.Numero(Numero("BASEIPI"));                // 23
    l.Numero(ipi);                              // 24
    l.Numero(Numero("ISENTOIPI"));              // 25
    l.Numero(Numero("OUTROSIPI"));              // 26
    l.Texto(Texto("OBSERVACAO"));               // 27
    // The count argument repeats one value over that many consecutive fields, which is how the
    // long unused stretches are filled.
    l.Texto(zero, 25);                          // 28-52
    l.Texto(branco, 5);                         // 53-57
    l.Texto(QStringLiteral("P"));               // 58
    l.Texto(Texto("CONTA_CTB"));                // 59
    l.Texto(Texto("CTACTB_FOR_DES"));           // 60
    l.Texto(Texto("MODDOC"));                   // 61
    l.Numero(Numero("VLRDESCONTO"));            // 62
    // The cost-centre block of the note sits between fields 62 and 63 and is not counted in the
    // field numbering.
    l.Bloco(CentrosCusto(nota));
    l.Fixo(QStringLiteral("0"));                // 63
    l.Texto(QStringLiteral("O"));               // 64
    l.Texto(zero, 20);                          // 65-84
    l.Fixo(QStringLiteral("0"));                // 85
    l.Texto(QStringLiteral("F"));               // 86
    l.Texto(QStringLiteral("1"));               // 87
    l.Texto(zero, 3);                           // 88-90
    l.Fixo(QStringLiteral("0"), 2);             // 91-92
    l.Texto(branco);                            // 93
    // Own issue "1" gives "P"; any other value gives "T".
    l.Texto(Texto("EMISSAOPROPRIA").trimmed() == QLatin1String("1") ? QStringLiteral("P") : QStringLiteral("T"));  // 94
    l.Numero(Numero("VLRPIS"));                 // 95
    l.Numero(Numero("VLRCOFINS"));              // 96
    l.Numero(Numero("VLRCSLL"));                // 97
    l.Texto(zero, 18);                          // 98-115
    l.Texto(Texto("CNPJEMPRESA"));              // 116
    l.Texto(zero, 26);                          // 117-142
    l.Fixo(QStringLiteral("0"));                // 143
    l.Texto(zero, 5);                           // 144-148
    l.Texto(branco);                            // 149
    // Example: a PIS rate of 1.65 on bruto 1100 gives 1.65 × 1100 / 100 = 18.15; the product is
    // taken before dividing by 100.
    l.Numero(Numero("PISDESTAC") * bruto / cem);      // 150
    l.Numero(Numero("COFINSDESTAC") * bruto / cem);   // 151
    l.Texto(branco);                            // 152
    l.Texto(Texto("ID_NFE"));                   // 153
    // Only model 55 gets "00"; any other model gets a blank.
    l.Texto(Texto("MODDOC").trimmed() == QLatin1String("55") ? QStringLiteral("00") : branco);  // 154
    // The freight type fills both field 155 and field 158.
    l.Texto(frete);                             // 155
    l.Texto(zero, 2);                           // 156-157
    l.Texto(frete);                             // 158
    l.Texto(zero, 7);                           // 159-165
    l.Texto(branco, 6);                         // 166-171
    l.Texto(zero, 4);                           // 172-175
    l.Texto(branco);                            // 176
    l.Texto(zero, 2);                           // 177-178
    l.Texto(branco);                            // 179
    l.Texto(zero, 2);                           // 180-181
    l.Fixo(QStringLiteral("0"));                // 182
    l.Texto(branco, 3);                         // 183-185
    l.Texto(zero, 6);                           // 186-191
    l.Texto(branco, 4);                         // 192-195
    // 196: the IPI, and the freight too unless the company carried it itself.
    if (frete.trimmed() == QLatin1String("2") && TransportadoraPropria(nota))
        l.Numero(ipi);
    else
        l.Numero(ipi + vlrFrete);
    l.Texto(branco, 2);                         // 197-198
    l.Texto(zero, 2);                           // 199-200
    l.Texto(branco, 2);                         // 201-202
    l.Texto(zero, 2);                           // 203-204
    l.Texto(branco);                            // 205
    l.Texto(zero);                              // 206
    l.Texto(branco, 3);                         // 207-209
    l.Fixo(QStringLiteral("1"), 2);             // 210-211
    l.Texto(branco, 7);                         // 212-218
    l.Fixo(QStringLiteral("0"), 2);             // 219-220
    l.Texto(zero, 9);                           // 221-229
    l.Fixo(QStringLiteral("0"), 7);             // 230-236
    return l.Fecha();
}
