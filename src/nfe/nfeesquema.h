#pragma once

#include <QByteArray>
#include <QString>

typedef struct _xmlDoc xmlDoc;

// Checks XML against the official NF-e schemas carried in the program's
// resources (":/nfe/esquemas/"). Each root schema is read once per process.
class TNfeEsquema final {
public:
    static constexpr const char* Nota = "nfe_v4.00.xsd";
    static constexpr const char* Lote = "enviNFe_v4.00.xsd";

    // Raises a refusal listing the failures, each with the element it concerns.
    static void Valida(const QByteArray& xml, const char* esquema = Nota);
    static void Valida(xmlDoc* doc, const char* esquema = Nota);
};
