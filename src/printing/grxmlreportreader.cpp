#include "grxmlreportreader.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"

#include <QList>
#include <QRegularExpression>

namespace {

double Numero(TGRXMLProp* prop)
{
    if (!prop)
        return 0;
    double valor = 0;
    return TGRXMLProp::TextToFloat(prop->Value().trimmed(), &valor) ? valor : 0;
}

} // namespace

std::optional<TGRMacroPosicao> TGRXMLReportReader::Macro(const QString& nome) const
{
    TGRXMLProp* todos = m_reader ? m_reader->FindProp(QStringLiteral("Objects")) : nullptr;
    if (!todos)
        return std::nullopt;
    // The layout editor numbers its objects "Object0", "Object1"...; older
    // layouts keep them as the children of one "Object".
    QList<TGRXMLProp*> objetos;
    static const QRegularExpression numerado(QStringLiteral("^Object\\d+$"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < todos->Children()->Count(); ++i) {
        TGRXMLProp* filho = todos->Children()->GetItem(i);
        if (filho && numerado.match(filho->Name()).hasMatch())
            objetos << filho;
    }
    if (TGRXMLProp* grupo = todos->FindProp(QStringLiteral("Object"))) {
        for (int i = 0; i < grupo->Children()->Count(); ++i)
            if (TGRXMLProp* filho = grupo->Children()->GetItem(i))
                objetos << filho;
    }
    const QString alvo = QLatin1Char('[') + nome + QLatin1Char(']');
    for (TGRXMLProp* objeto : objetos) {
        TGRXMLProp* texto = objeto->FindProp(QStringLiteral("Text"));
        if (!texto || texto->Value().trimmed().compare(alvo, Qt::CaseInsensitive) != 0)
            continue;
        TGRMacroPosicao p;
        p.Linha = ::Numero(objeto->FindProp(QStringLiteral("Position.Line")));
        p.Coluna = ::Numero(objeto->FindProp(QStringLiteral("Position.Column")));
        p.Colunas = ::Numero(objeto->FindProp(QStringLiteral("Size.Columns")));
        return p;
    }
    return std::nullopt;
}

std::optional<double> TGRXMLReportReader::Numero(const QString& caminho) const
{
    TGRXMLProp* prop = m_reader ? m_reader->FindProp(caminho) : nullptr;
    if (!prop)
        return std::nullopt;
    return ::Numero(prop);
}

std::optional<QString> TGRXMLReportReader::Texto(const QString& caminho) const
{
    TGRXMLProp* prop = m_reader ? m_reader->FindProp(caminho) : nullptr;
    if (!prop)
        return std::nullopt;
    return prop->Value();
}
