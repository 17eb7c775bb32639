#pragma once

#include <QString>

#include <optional>

class TGRXMLReader;

// Where a macro label of a character-grid layout lies.
struct TGRMacroPosicao {
    double Linha = 0;
    double Coluna = 0;
    double Colunas = 0;
};

// Reads the layouts of the report designer kept as property trees: the
// objects under "Objects" ("Object0", "Object1"... as the layout editor
// writes them, or the children of one "Object"), each with its "Text",
// "Position.Line", "Position.Column" and "Size.Columns".
class TGRXMLReportReader final {
public:
    explicit TGRXMLReportReader(TGRXMLReader* reader) : m_reader(reader) {}

    // The macro label whose text is "[" + name + "]", in any case.
    std::optional<TGRMacroPosicao> Macro(const QString& nome) const;
    // A top-level property as a number, when the layout holds it.
    std::optional<double> Numero(const QString& caminho) const;
    // A top-level property as text, when the layout holds it.
    std::optional<QString> Texto(const QString& caminho) const;

private:
    TGRXMLReader* m_reader;
};
