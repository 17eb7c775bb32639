/*
 * Builds the item file. GeraArquivo hands the item statement, ordered by emission date and number,
 * to the shared run, which calls MontaLinha once per item row. Each line is put together field by
 * field in TLinhaSCI, in the package's fixed order, from row columns and constant fill values. The
 * trailing comments number the fields, and a count argument covers that many consecutive numbers.
 */
#include "exportacaoscimovitenshandle.h"

#include "exportacaoscidao.h"
#include "kxdataset.h"
#include "kxrounding.h"
#include "sqlcomando.h"

void TExportacaoSciMovItensHandle::GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim)
{
    Executa(caminho, TExportacaoSCIDAO::SqlItensNotas(inicio, fim), QStringLiteral("dataemissao, numero"));
}

QString TExportacaoSciMovItensHandle::MontaLinha()
{
    const QString zero = QStringLiteral("0.00");
    // Cuts the CFOP to seven characters, then pads it on the right with zeros to exactly seven:
    // "1.102" becomes "1.10200", and a longer value loses its tail.
    QString cfop = Texto("FK_CFOP").left(7);
    cfop = cfop.leftJustified(7, QLatin1Char('0'));

    TLinhaSCI l;
    l.Inteiro(Inteiro("NUMEROITEM"));                   // 1
    l.Texto(Texto("FK_PRODUTO"));                       // 2
    l.Texto(Texto("TPMOV"));                            // 3
    l.Texto(Texto("CPF"));                              // 4
    l.Texto(Texto("IE"));                               // 5
    l.Inteiro(Inteiro("NUMERO"));                       // 6
    l.Data(Data("DATAEMISSAO"));                        // 7
    l.Texto(Texto("FK_UF"));                            // 8
    l.Texto(Texto("SERIE"));                            // 9
    l.Texto(Texto("ESPECIE"));                          // 10
    l.Inteiro(Inteiro("MODELODOCTO"));                  // 11
    l.Numero(Numero("QUANTIDADE"));                     // 12
    l.Numero(Numero("VALORCONTABIL"));                  // 13
    l.Numero(Numero("ALIQICMS"));                       // 14
    l.Numero(Numero("VLRIPI"));                         // 15
    l.Numero(Numero("BASEICMS"));                       // 16
    l.Numero(Numero("BASESUBST"));                      // 17
    // Only the discount is passed through RoundByMask with the mask "0,.00" before it is written;
    // the other numeric columns go as read.
    l.Numero(RoundByMask(QStringLiteral("0,.00"), Numero("DESCONTO")));  // 18
    l.Texto(cfop);                                      // 19
    l.Texto(Texto("SITTRIBUTARIA"));                    // 20
    l.Texto(Texto("MOVESTQ"));                          // 21
    l.Texto(Texto("FK_CSTCOFINS"));                     // 22
    l.Texto(Texto("FK_CSTPIS"));                        // 23
    l.Texto(Texto("FK_CSTIPI"));                        // 24
    l.Numero(Numero("ALIQIPI"));                        // 25
    l.Numero(Numero("BASEIPI"));                        // 26
    l.Numero(Numero("ALIQPIS"));                        // 27
    l.Numero(Numero("BASEPIS"));                        // 28
    l.Numero(Numero("VLRPIS"));                         // 29
    l.Numero(Numero("ALIQCOFINS"));                     // 30
    l.Numero(Numero("BASECOFINS"));                     // 31
    l.Numero(Numero("VLRCOFINS"));                      // 32
    l.Numero(Numero("VLRICMS"));                        // 33
    l.Numero(Numero("ALIQSUBST"));                      // 34
    l.Numero(Numero("VLRSUBST"));                       // 35
    l.Texto(QString());                                 // 36
    // From here, most fields not read from the row are constant fill that holds their place, so
    // every later column stays in its numbered position.
    l.Texto(zero, 3);                                   // 37-39
    l.Fixo(QStringLiteral("0000"));                     // 40
    l.Fixo(QStringLiteral("0"));                        // 41
    l.Fixo(zero);                                       // 42
    l.Fixo(QStringLiteral("0"), 2);                     // 43-44
    l.Texto(QString(), 2);                              // 45-46
    l.Texto(zero, 2);                                   // 47-48
    // BASEREDICMS is the only column read between fields 36 and 55.
    l.Numero(Numero("BASEREDICMS"));                    // 49
    l.Texto(zero);                                      // 50
    l.Texto(QStringLiteral("NÃO"));                     // 51
    l.Texto(zero, 3);                                   // 52-54
    l.Fixo(QStringLiteral("0"));                        // 55
    l.Texto(Texto("FK_UNIDADEFISICA"));                 // 56
    l.Texto(QString());                                 // 57
    l.Fixo(QStringLiteral("0"));                        // 58
    l.Texto(QString());                                 // 59
    l.Numero(Numero("VLRUNITARIO"));                    // 60
    // QUANTIDADE fills field 12 and again field 61; VALORCONTABIL likewise fills fields 13 and 68.
    l.Numero(Numero("QUANTIDADE"));                     // 61
    l.Texto(Texto("FK_CSOSN"));                         // 62
    l.Texto(QString());                                 // 63
    l.Texto(QStringLiteral("NÃO"));                     // 64
    l.Texto(zero);                                      // 65
    l.Numero(Numero("VLRFRETE"));                       // 66
    l.Numero(Numero("VLRSEGURO"));                      // 67
    l.Numero(Numero("VALORCONTABIL"));                  // 68
    l.Numero(Numero("ALIQFCP"));                        // 69
    l.Numero(Numero("VLRFUNDOPOBREZA"));                // 70
    l.Texto(zero, 4);                                   // 71-74
    l.Numero(Numero("VLRICMSDESON"));                   // 75
    // The finished line goes back to Escreve, which appends it to the line list.
    return l.Fecha();
}
