#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TKxDataSet;

// Products with their inventory picture at a base date (balance of one
// stock place, average unit cost, total value, the place's ownership) written
// one line per product and fiscal classification: cut by the record "0" of
// an EDI layout, or as a comma-separated line of ten values. Files are
// Windows-1252 with CR LF, written under a temporary name and renamed whole.
class TExportaProdEdi final {
public:
    TExportaProdEdi();
    ~TExportaProdEdi();

    QString ProdutoInicial;
    QString ProdutoFinal;
    // The layout's fixed-width record; off: the comma-separated line.
    bool Colunado = true;

    // The products of the range, one row per product and classification.
    TKxDataSet* AbreProdutos();
    // `produtos` empty optional: every product of the range; else only those.
    void Exporta(const QString& arquivo, const std::optional<QStringList>& produtos, const QDate& base, int local,
                 qint64 layout);

    // "0.00" with a point, rounded half away from zero.
    static QString FormataValor(const TKxDecimal& valor);
    // Points before the 5th and then the 8th character: "84713012" gives
    // "8471.30.12".
    static QString ClassificacaoMascarada(const QString& classificacao);
    // The place's ownership code, "0" when the place does not exist.
    static QString PosseProduto(int local);

private:
    std::unique_ptr<TKxDataSet> m_produtos;
};
