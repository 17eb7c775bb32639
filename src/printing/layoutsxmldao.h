#pragma once

#include <QString>

// The rows of LAYOUTSXML the layout list writes: a new layout, its XML after
// the wizard, its removal. Values are bound, never pasted.
class TLayoutsXMLDAO final {
public:
    TLayoutsXMLDAO() = delete;

    // A new row of kind "NFS" under a new key (the LayoutID of a new layout),
    // named `nome`. With `xmlText` the layout is read from it first: a text
    // that does not read as a layout is refused and nothing is stored. The
    // stored XML keeps the text's own LayoutID. Answers the key.
    static QString Adiciona(const QString& nome, const QString& xmlText = QString());
    // Replaces the XML of the key's row; a key without a row is refused.
    static void GravaXML(const QString& key, const QString& xmlText);
    static void Exclui(const QString& key);
    // The XML of the key's row; refused when the row does not exist.
    static QString XML(const QString& key);
};
