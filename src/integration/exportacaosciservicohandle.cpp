/*
 * Builds the service-note file, outgoing or incoming according to m_tipo. GeraArquivo reads the
 * company's CNPJ, then hands the service statement for the series and period, ordered by emission
 * and first number, to the shared run. MontaLinha turns each row into one line. Several fields
 * depend on whether the layout is the outgoing one and whether the note has ISS. Each row also
 * runs one query for the note's service code. As in the other layouts, the trailing comments
 * number the fields, a count argument covers that many consecutive numbers, and the cost-centre
 * block takes no number.
 */
#include "exportacaosciservicohandle.h"

#include "empresa.h"
#include "exportacaoscidao.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "nfseabrasfdao.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

void TExportacaoSCIServicoHandle::GeraArquivo(const QString& caminho, const QString& serie, const QDate& inicio,
                                              const QDate& fim)
{
    // Read once before the run, since every line writes it in field 184.
    m_cnpjEmpresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::CNPJ);
    Executa(caminho, TExportacaoSCIDAO::SqlNotasServico(m_tipo, serie, inicio, fim), QStringLiteral("emissao, nfinicial"));
}

QString TExportacaoSCIServicoHandle::CodigoServico(qint64 nota)
{
    // A query runs for each line, uncached unlike the cost centres; the note key is narrowed to
    // int for it.
    auto d = TNFSeAbrasfDao::SqlCodigoServico(int(nota)).CriaQuery();
    d->Open();
    // A note without a service-code row leaves field 31 empty rather than failing the run.
    if (d->IsEmpty())
        return QString();
    d->First();
    // Only the first row's code is used, even if the query returns several.
    return exportacaosci::TextoDaColuna(d->FieldByName(QStringLiteral("FK_CODIGOSERVICO")));
}

// A value outside 0 to 3 writes a blank, as 0 and 3 do: the field must stay
// in its place for the fields after it.
QString TExportacaoSCIServicoHandle::LocalPrestacao(const QString& valor)
{
    // Trimmed first, so " 1" also gives "D" and " 2" gives "F".
    const QString v = valor.trimmed();
    if (v == QLatin1String("1"))
        return QStringLiteral("D");
    if (v == QLatin1String("2"))
        return QStringLiteral("F");
    return QStringLiteral(" ");
}

QString TExportacaoSCIServicoHandle::MontaLinha()
{
    // m_tipo 1 is the outgoing layout; any other value takes the incoming branches below.
    const bool saida = m_tipo == 1;
    const QString zero = QStringLiteral("0.00");
    const qint64 nota = Inteiro("PK_PEDIDONOTA");
    const TKxDecimal total = Numero("TOTALGERAL");
    // A note counts as having ISS only when its ISS value is not zero; fields 12 and 22 depend on
    // this.
    const bool temIss = Numero("VLRISS") != TKxDecimal(0, 0);
    QString cidade = Texto("CODCIDADE");
    // Every space goes, then only the first hyphen, so "12 34-5" becomes "12345" and "1-2-3"
    // becomes "12-3".
    cidade.remove(QLatin1Char(' '));
    const int hifen = cidade.indexOf(QLatin1Char('-'));
    if (hifen >= 0)
        cidade.remove(hifen, 1);

    TLinhaSCI l;
    l.Inteiro(nota);                                    // 1
    l.Texto(Texto("CNPJ_CPF"));                         // 2
    l.Texto(cidade);                                    // 3
    l.Texto(Texto("FK_UF"));                            // 4
    // The emission date is written as the column's text, not through Data as the goods layouts do.
    l.Texto(Texto("EMISSAO"));                          // 5
    l.Inteiro(Inteiro("NFINICIAL"));                    // 6
    l.Inteiro(Inteiro("NFFINAL"));                      // 7
    l.Texto(Texto("ESPECIE"));                          // 8
    l.Texto(Texto("SERIE"));                            // 9
    l.Numero(total);                                    // 10
    l.Numero(Numero("BASEISS"));                        // 11
    // With ISS, the rate goes here and field 22 gets zero. Without ISS, this field is zero and
    // field 22 carries the total: a 100.00 note with no ISS writes "0.00" here and the 100.00
    // total in field 22.
    if (temIss)                                         // 12
        l.Numero(Numero("ALIQISS"));
    else
        l.Texto(zero);
    l.Numero(Numero("VLRISS"));                         // 13
    l.Texto(Texto("OBSENTREGA"));                       // 14
    l.Numero(Numero("BASEIR"));                         // 15
    l.Numero(Numero("ALIQIR"));                         // 16
    l.Numero(Numero("VLRIR"));                          // 17
    l.Texto(Texto("CONDPAGTO"));                        // 18
    // The ledger accounts are written only on incoming lines; outgoing lines leave fields 19 and
    // 20 blank.
    l.Texto(saida ? QString() : Texto("CONTA_CTB"));    // 19
    l.Texto(saida ? QString() : Texto("CTACTB_FOR_DES"));  // 20
    l.Texto(zero);                                      // 21
    if (temIss)                                         // 22
        l.Texto(zero);
    else
        l.Numero(total);
    l.Texto(zero);                                      // 23
    // The cost-centre block sits between fields 23 and 24 and takes no number.
    l.Bloco(CentrosCusto(nota));
    l.Numero(Numero("VLRINSS"));                        // 24
    l.Texto(QString(), 2);                              // 25-26
    l.Texto(saida ? QStringLiteral("E") : QStringLiteral("R"));  // 27
    l.Texto(QString(), 2);                              // 28-29
    l.Texto(zero);                                      // 30
    l.Texto(CodigoServico(nota));                       // 31
    l.Texto(QString());                                 // 32
    // Outgoing lines write the total less the INSS base, so 1000.00 with a base of 800.00 gives
    // 200.00; incoming lines write zero.
    if (saida)                                          // 33
        l.Numero(total - Numero("BASEINSS"));
    else
        l.Texto(zero);
    l.Texto(zero, 10);                                  // 34-43
    // The ISS rate, value and base are repeated at fields 44, 53 and 62, here without the ISS
    // check that field 12 makes.
    l.Numero(Numero("ALIQISS"));                        // 44
    l.Texto(zero, 8);                                   // 45-52
    l.Numero(Numero("VLRISS"));                         // 53
    l.Texto(zero, 8);                                   // 54-61
    l.Numero(Numero("BASEISS"));                        // 62
    l.Texto(zero, 17);                                  // 63-79
    l.Texto(QStringLiteral("F"));                       // 80
    l.Texto(Texto("NATUREZA"));                         // 81
    l.Numero(Numero("VLRPIS"));                         // 82
    l.Numero(Numero("VLRCOFINS"));                      // 83
    l.Numero(Numero("VLRCSLL"));                        // 84
    l.Fixo(QStringLiteral("0"));                        // 85
    l.Texto(QString(), 3);                              // 86-88
    l.Numero(Numero("VLRISSRETIDO"));                   // 89
    l.Texto(QString(), 4);                              // 90-93
    l.Fixo(QStringLiteral("0"), 3);                     // 94-96
    l.Texto(QString());                                 // 97
    // Any value other than "1" or "2" keeps the field as a single blank, so the fields after it
    // stay in place.
    l.Texto(LocalPrestacao(Texto("LOCALPRESTACAO")));   // 98
    l.Texto(QString());                                 // 99
    l.Texto(zero, 11);                                  // 100-110
    l.Fixo(QStringLiteral("1"));                        // 111
    l.Texto(QString(), 2);                              // 112-113
    l.Texto(zero, 2);                                   // 114-115
    l.Fixo(QStringLiteral("0"));                        // 116
    l.Texto(zero);                                      // 117
    l.Texto(QString(), 5);                              // 118-122
    l.Numero(Numero("VLRDEDUCOES"));                    // 123
    l.Texto(QString(), 5);                              // 124-128
    l.Fixo(QStringLiteral("0"), 2);                     // 129-130
    l.Texto(Texto("SITDOC"));                           // 131
    l.Texto(Texto("ID_NFE"));                           // 132
    l.Texto(Texto("DTSERVICO"));                        // 133
    l.Numero(Numero("BASEPIS"));                        // 134
    l.Numero(Numero("ALIQPIS"));                        // 135
    l.Numero(Numero("VLRPISAP"));                       // 136
    l.Texto(Texto("CSTPIS"));                           // 137
    l.Texto(zero, 2);                                   // 138-139
    l.Texto(QString());                                 // 140
    l.Numero(Numero("BASECOFINS"));                     // 141
    l.Numero(Numero("ALIQCOFINS"));                     // 142
    l.Numero(Numero("VLRCOFINSAP"));                    // 143
    l.Texto(Texto("CSTCOFINS"));                        // 144
    l.Texto(zero, 2);                                   // 145-146
    l.Texto(QString());                                 // 147
    l.Fixo(QStringLiteral("0"));                        // 148
    l.Texto(QString());                                 // 149
    l.Texto(Texto("CODPRODUTO"));                       // 150
    l.Texto(QString());                                 // 151
    // The constant "1708" is written only on outgoing lines; incoming lines leave field 152 blank.
    if (saida)                                          // 152
        l.Fixo(QStringLiteral("1708"));
    else
        l.Texto(QString());
    l.Texto(QStringLiteral("00"));                      // 153
    l.Texto(QString());                                 // 154
    l.Fixo(QStringLiteral("0"));                        // 155
    l.Texto(zero, 9);                                   // 156-164
    l.Texto(QString());                                 // 165
    l.Fixo(QStringLiteral("0"), 2);                     // 166-167
    l.Texto(QStringLiteral("NÃO"));                     // 168
    l.Texto(QString());                                 // 169
    l.Texto(QStringLiteral("01"));                      // 170
    l.Texto(QStringLiteral("0"));                       // 171
    l.Texto(QStringLiteral("N"));                       // 172
    l.Texto(QStringLiteral("NÃO"));                     // 173
    l.Texto(QString());                                 // 174
    l.Texto(QStringLiteral("01"), 2);                   // 175-176
    l.Texto(QStringLiteral("00"));                      // 177
    l.Texto(zero, 6);                                   // 178-183
    // Taken from the session in GeraArquivo, not from the row as the goods layout does.
    l.Texto(m_cnpjEmpresa);                             // 184
    l.Fixo(QStringLiteral("1"), 2);                     // 185-186
    l.Fixo(QStringLiteral("0"));                        // 187
    l.Texto(QString());                                 // 188
    l.Fixo(QStringLiteral("9"));                        // 189
    l.Fixo(QStringLiteral("0"));                        // 190
    l.Texto(QString());                                 // 191
    l.Texto(QStringLiteral("NÃO"));                     // 192
    l.Texto(zero, 11);                                  // 193-203
    // The last four fields close the line at field 207.
    l.Texto(QStringLiteral("0"), 4);                    // 204-207
    return l.Fecha();
}
