#pragma once

#include <QByteArray>
#include <QString>

// One name of the builder's vocabulary: "vBC_N15" is the element vBC whose
// field identifier in the layout's field table is N15.
struct TNfeCampo {
    const char* Nome;
    // Element path under infNFe ("det/imposto/ICMS/*/vBC"); "@Id" is an
    // attribute of infNFe, "det/@nItem" one of the item.
    const char* Caminho;
};

// A free text of the layout: the most characters its element takes and how
// the user knows the field.
struct TNfeLimiteTexto {
    int Tamanho;
    const char* Rotulo;
};

// The NF-e layout 4.00 as the writer needs it: which names exist, where each
// one goes, the schema order of every element, and the subgroup of ICMS, IPI,
// PIS and COFINS that a situation code chooses.
class TNfeLeiaute final {
public:
    // nullptr for a name outside the layout.
    static const TNfeCampo* Campo(const QString& nome);
    // Place of an element path in schema order; -1 when the schema has no such element.
    static int Ordem(const QByteArray& caminho);
    static int QuantidadeCampos();
    // The limit of a free-text field; nullptr for codes, numbers and dates,
    // whose patterns the schema holds them to.
    static const TNfeLimiteTexto* LimiteTexto(const TNfeCampo& campo);

    // Subgroup element for a situation code; empty when the code is empty.
    // An unknown code raises, naming the field that carried it.
    static QByteArray GrupoIcms(const QString& cst, const QString& csosn);
    static QByteArray GrupoIpi(const QString& cst);
    static QByteArray GrupoPisCofins(const QByteArray& grupo, const QString& cst);
};
