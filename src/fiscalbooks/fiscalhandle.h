#pragma once

#include "kxvalues.h"

#include <QString>
#include <QVector>

// The release of a month of notes to the outside fiscal-bookkeeping program:
// the settings of one export and the look-ups and field renderings its
// records are made of.
class TFiscalHandle final {
public:
    int Layout = -1;  // -1: the built-in format
    int Empresa = 0;
    int Cliente = 0;
    int ConsumidorFinal = 0;
    bool GerarVencimentos = true;

    // `valor` rounded (half away from zero) to `casas` decimals and written
    // with "." and leading zeros to `largura` characters (no point when
    // `casas` is below 1); a value needing more characters comes out longer.
    static QString FormataNumero(int largura, int casas, const TKxDecimal& valor);
    // As FormataNumero, for a field of a record: a value that does not fit
    // its width is refused, naming the note and the field.
    static QString CampoNumero(int largura, int casas, const TKxDecimal& valor, const QString& nota,
                               const QString& campo);
    // A text field: cut to its width, blanks to the right.
    static QString CampoTexto(int largura, const QString& texto);

    // A key without the database number its last two digits carry when the
    // database has one (DB_ID not 0).
    static qint64 RetiraDbId(qint64 chave);
    // The code of a cost centre as six digits; "000000" when there is none.
    static QString CodigoCentroCusto(int centroCusto);
    // The next split number of a classification (its digits).
    static int ProximoDesmembramento(const QString& classificacao);

    // Reads the service codes of the company's products once per export.
    void CarregaCodigosServico(int empresa);
    // The service code of the product for the CFOP, else the product's first
    // one; empty when it has none.
    QString CodigoServicoProduto(const QString& produto, const QString& cfop) const;

private:
    struct TCodigoServico {
        QString Produto, Cfop, Codigo;
    };
    QVector<TCodigoServico> m_codigosServico;
};
