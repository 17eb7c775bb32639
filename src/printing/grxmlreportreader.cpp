#include "grxmlreportreader.h"

#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"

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
    TGRXMLProp* objetos = m_reader ? m_reader->FindProp(QStringLiteral("Objects.Object")) : nullptr;
    if (!objetos)
        return std::nullopt;
    const QString alvo = QLatin1Char('[') + nome + QLatin1Char(']');
    TGRXMLPropList* filhos = objetos->Children();
    for (int i = 0; i < filhos->Count(); ++i) {
        TGRXMLProp* objeto = filhos->GetItem(i);
        if (!objeto)
            continue;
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
