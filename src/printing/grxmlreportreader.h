#pragma once

#include <QString>

#include <optional>

class TGRXMLProp;
class TGRXMLReader;

// Where a macro label of a character-grid layout lies.
struct TGRMacroPosicao {
    double Linha = 0;
    double Coluna = 0;
    double Colunas = 0;
};

// Reads the character-grid layouts kept as property trees: "Objects.Count"
// and the entries "Objects.Object0", "Objects.Object1"..., each with its
// "Class", "IsMacro", "Text", "Position.Line", "Position.Column" and
// "Size.Columns".
class TGRXMLReportReader final {
public:
    explicit TGRXMLReportReader(TGRXMLReader* reader) : m_reader(reader) {}

    // How many entries under "Objects" are macros.
    int MacroCount() const;
    // A name that begins with a digit n is the (n + 1)-th macro entry;
    // another name the first macro entry whose text is "[" + name + "]", in
    // any case. Nil when none.
    TGRXMLProp* FindObject(const QString& name) const;
    // Where the macro of that name lies.
    std::optional<TGRMacroPosicao> Macro(const QString& nome) const;
    // A top-level property as a number, when the layout holds it.
    std::optional<double> Numero(const QString& caminho) const;
    // A top-level property as text, when the layout holds it.
    std::optional<QString> Texto(const QString& caminho) const;

private:
    TGRXMLReader* m_reader;
};
