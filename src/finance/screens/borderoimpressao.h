#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>

class TKxConnection;
struct TSqlComando;
class TKxPrinterText;
class QWidget;

// One title of a borderô as the title query gives it.
struct TTituloBordero {
    qint64 titulo = 0;
    QString numDocto;
    QString nome;
    QString indice;
    TKxDecimal valorParcela;
    TKxDecimal valorPagar;
    TKxDecimal valorDoctoPag;
    TKxDecimal valorJurosPag;
    TKxDecimal valorMultaPag;
    TKxDecimal valorOutrosAcresPag;
    TKxDecimal valorDescontoPag;
    TKxDecimal valorAbatimentoPag;
    TKxDecimal valorOutrasDeducPag;
    TKxDecimal valorAdiantamento;
};

// Where and how the page goes: the account's agency and number as printed.
struct TContaBordero {
    qint64 conta = 0;
    QString banco;
    QString agencia;
    QString numero;
};

// Prints a borderô on a text printer from the bank's layout file and, for a
// new one, records it with its write-offs in one transaction.
class TBorderoImpressao final {
public:
    // The "Confs" folder: beside the executable when writable, else the
    // user's configuration folder.
    static QString PastaConfs();
    // "b" + bank + "_bor.lay" in `pasta` (PastaConfs when empty). A missing
    // file is written with the default lines, complete or not at all. A bank
    // code that is empty, "0" or not plain digits is refused.
    static QMap<QString, int> CarregaLayout(const QString& banco, const QString& pasta = QString());
    static QStringList LayoutPadrao();

    // The rows of a title query (TBorderoDAO), in its order.
    static QVector<TTituloBordero> Titulos(const TSqlComando& comando);
    // The account with its bank, agency and number as printed.
    static TContaBordero Conta(qint64 conta);

    // A payment's value, or the title's instalment when nothing was paid.
    static TKxDecimal ValorTitulo(const TTituloBordero& t);

    // The page: header, one line per title, footer. Returns the total.
    static TKxDecimal MontaPagina(TKxPrinterText& impressora, const QMap<QString, int>& layout,
                                  const QString& empresa, const TContaBordero& conta,
                                  const QVector<TTituloBordero>& titulos, const QDate& data);

    // A new borderô: refusals first, then the printer dialog (cancelled:
    // nothing printed or recorded), the page, and the recording. The printed
    // page stays printed when the recording fails.
    // Returns false when the dialog was cancelled.
    static bool EmiteNovo(TKxPrinterText& impressora, const QString& numero, const QDate& data,
                          const TContaBordero& conta, const QVector<TTituloBordero>& titulos,
                          const QString& pastaLayout = QString(), QWidget* owner = nullptr);
    // The reprint of a recorded borderô: prints only.
    static bool Reimprime(TKxPrinterText& impressora, const QDate& data, const TContaBordero& conta,
                          const QVector<TTituloBordero>& titulos, const QString& pastaLayout = QString(),
                          QWidget* owner = nullptr);

private:
    static bool Imprime(TKxPrinterText& impressora, const QDate& data, const TContaBordero& conta,
                        const QVector<TTituloBordero>& titulos, const QString& pastaLayout, QWidget* owner,
                        TKxDecimal& total);
};
