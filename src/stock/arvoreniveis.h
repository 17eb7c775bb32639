#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One node of a product's structure as the product screen shows it in levels.
struct TArvoreNivelNo {
    int Nivel = 0;          // 0 the product itself, 1 its own components, ...
    QString Produto;
    QString Texto;          // code + " - " + short description
    // 1 the product, 2 active with every stock place active, 4 active with an
    // inactive stock place, 3 inactive; 0 none (the deepest level shown).
    int Estado = 0;
};

// The structure of a product walked depth first over the stored rows, for
// the tree of levels: only the first `niveisMostrados` levels are listed, but
// the deeper ones are still walked. A component already on the path from the
// product would make the walk endless: it is cut, and the refusal naming it
// added to `avisos`.
class TArvoreNiveis final {
public:
    TArvoreNiveis() = delete;

    static constexpr int NiveisMostrados = 10;

    static QVector<TArvoreNivelNo> Monta(const QString& produto, QStringList* avisos = nullptr,
                                         int niveisMostrados = NiveisMostrados);
};
