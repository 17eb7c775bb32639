/*
 * Answers questions about a character-grid layout held as a tree of TGRXMLProp nodes reached
 * through a TGRXMLReader: how many macro labels it has, which node a macro name or index denotes,
 * where that label lies, and single top-level values. Each query rebuilds the macro list from the
 * children of "Objects" in document order, so results follow the tree as it is at the call and
 * nothing is kept between calls. Missing or unparsable numbers read as 0, and a null reader makes
 * every lookup come back empty.
 */
#include "grxmlreportreader.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"

#include <QList>

namespace {

double Numero(TGRXMLProp* prop)
{
    if (!prop)
        return 0;
    double valor = 0;
    return TGRXMLProp::TextToFloat(prop->Value().trimmed(), &valor) ? valor : 0;
}

bool EhMacro(TGRXMLProp* objeto)
{
    // An entry counts only when its "IsMacro" text parses as a boolean and is true; an absent or
    // unparsable flag means no macro.
    TGRXMLProp* marca = objeto ? objeto->FindProp(QStringLiteral("IsMacro")) : nullptr;
    bool valor = false;
    return marca && TGRXMLProp::TextToBool(marca->Value().trimmed(), &valor) && valor;
}

// The macro entries among the children of "Objects", in document order
// (the count that heads the list is no entry).
QList<TGRXMLProp*> Macros(TGRXMLReader* reader)
{
    QList<TGRXMLProp*> macros;
    TGRXMLProp* todos = reader ? reader->FindProp(QStringLiteral("Objects")) : nullptr;
    if (!todos)
        return macros;
    for (int i = 0; i < todos->Children()->Count(); ++i) {
        TGRXMLProp* filho = todos->Children()->GetItem(i);
        if (filho && filho->Name().compare(QLatin1String("Count"), Qt::CaseInsensitive) != 0 && EhMacro(filho))
            macros << filho;
    }
    return macros;
}

bool MesmoTexto(TGRXMLProp* objeto, const QString& alvo)
{
    TGRXMLProp* texto = objeto->FindProp(QStringLiteral("Text"));
    return texto && texto->Value().trimmed().toLower() == alvo;
}

} // namespace

int TGRXMLReportReader::MacroCount() const
{
    return int(Macros(m_reader).size());
}

TGRXMLProp* TGRXMLReportReader::FindObject(const QString& name) const
{
    const QList<TGRXMLProp*> macros = Macros(m_reader);
    // The digit test looks at the untrimmed first character, so " 1" is searched as a label text,
    // and "2a" fails toInt and gives nil without a text search. With three macros, "1" gives the
    // second and "3" gives nil.
    if (!name.isEmpty() && name.at(0).isDigit()) {
        bool ok = false;
        const int n = name.trimmed().toInt(&ok);
        return ok && n >= 0 && n < macros.size() ? macros.at(n) : nullptr;
    }
    // E.g. "Total" becomes "[total]" and matches an entry whose text is " [TOTAL] ".
    const QString alvo = (QLatin1Char('[') + name + QLatin1Char(']')).toLower();
    for (TGRXMLProp* objeto : macros)
        if (MesmoTexto(objeto, alvo))
            return objeto;
    return nullptr;
}

std::optional<TGRMacroPosicao> TGRXMLReportReader::Macro(const QString& nome) const
{
    TGRXMLProp* objeto = FindObject(nome);
    // Layouts built by hand may keep their labels as the children of one
    // "Objects.Object", without the macro flag.
    if (!objeto && m_reader) {
        const QString alvo = (QLatin1Char('[') + nome + QLatin1Char(']')).toLower();
        if (TGRXMLProp* grupo = m_reader->FindProp(QStringLiteral("Objects.Object"))) {
            // This fallback matches by text only; a numeric name is not an index here, and the
            // first matching child wins.
            for (int i = 0; i < grupo->Children()->Count() && !objeto; ++i) {
                TGRXMLProp* filho = grupo->Children()->GetItem(i);
                if (filho && MesmoTexto(filho, alvo))
                    objeto = filho;
            }
        }
    }
    if (!objeto)
        return std::nullopt;
    TGRMacroPosicao p;
    p.Linha = ::Numero(objeto->FindProp(QStringLiteral("Position.Line")));
    p.Coluna = ::Numero(objeto->FindProp(QStringLiteral("Position.Column")));
    p.Colunas = ::Numero(objeto->FindProp(QStringLiteral("Size.Columns")));
    return p;
}

std::optional<double> TGRXMLReportReader::Numero(const QString& caminho) const
{
    TGRXMLProp* prop = m_reader ? m_reader->FindProp(caminho) : nullptr;
    if (!prop)
        return std::nullopt;
    // A present property whose text is no number gives 0, not nullopt.
    return ::Numero(prop);
}

std::optional<QString> TGRXMLReportReader::Texto(const QString& caminho) const
{
    TGRXMLProp* prop = m_reader ? m_reader->FindProp(caminho) : nullptr;
    if (!prop)
        return std::nullopt;
    // Returned untrimmed, unlike the values read as numbers.
    return prop->Value();
}
