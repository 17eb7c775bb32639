#include "htmlhandle.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <QSaveFile>

namespace HtmlHandleImpl {

QString Escapa(const QString& texto)
{
    return texto.toHtmlEscaped();
}

QString ValoresDe(TKxClientDataSet* dataSet, const QStringList& campos, const QString& separador)
{
    QStringList valores;
    for (const QString& campo : campos)
        valores << THtmlHandle::TextoCampo(dataSet->FieldByName(campo));
    return valores.join(separador);
}

} // namespace HtmlHandleImpl

void THtmlHandle::AddGroup(const QStringList& camposQuebra, const QString& titulo, const QStringList& camposCabecalho,
                           const QStringList& camposTotal)
{
    m_grupos.append({camposQuebra, titulo, camposCabecalho, camposTotal});
}

QString THtmlHandle::TextoCampo(const TKxField* field)
{
    if (field->IsNull())
        return QString();
    // A display mask on a number is applied here when no formatter is
    // installed on the fields; a decimal goes through its exact text.
    if (!field->DisplayFormat.isEmpty() && !TKxField::MaskFormatter && field->IsNumeric()) {
        const bool exato = field->DataType() == ftBCD || field->DataType() == ftFMTBcd
                           || field->DataType() == ftCurrency;
        return FormatByMask(field->DisplayFormat, exato ? field->AsBCD().ToDouble() : field->AsFloat());
    }
    return field->DisplayText();
}

void THtmlHandle::BuildReport(TKxClientDataSet* dataSet, const QString& titulo)
{
    using HtmlHandleImpl::Escapa;
    QVector<TKxField*> campos;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        if (dataSet->Fields(i)->Visible)
            campos.append(dataSet->Fields(i));
    }

    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") + Escapa(titulo)
            + QStringLiteral("</title>\n</head>\n<body>\n<h2>") + Escapa(titulo) + QStringLiteral("</h2>\n");
    for (const QString& linha : m_linhasCabecalho)
        html += QStringLiteral("<p>") + Escapa(linha) + QStringLiteral("</p>\n");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const TKxField* campo : campos)
        html += QStringLiteral("<th>")
                + Escapa(campo->DisplayLabel.isEmpty() ? campo->FieldName() : campo->DisplayLabel)
                + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");

    if (dataSet->Active() && !dataSet->IsEmpty()) {
        const TKxBookmark atual = dataSet->GetBookmark();
        dataSet->DisableControls();
        try {
            // One level of grouping: the first group added.
            const TGrupo* grupo = m_grupos.isEmpty() ? nullptr : &m_grupos.first();
            QString chaveGrupo;
            bool abriu = false;
            QVector<TKxDecimal> somas(campos.size());
            const auto fechaGrupo = [&] {
                html += QStringLiteral("<tr>");
                for (int i = 0; i < campos.size(); ++i) {
                    QString texto;
                    if (grupo->totais.contains(campos[i]->FieldName(), Qt::CaseInsensitive))
                        texto = campos[i]->DisplayFormat.isEmpty()
                                    ? FormatValue(somas[i].ToDouble())
                                    : FormatByMask(campos[i]->DisplayFormat, somas[i].ToDouble());
                    else if (i == 0)
                        texto = QStringLiteral("Total");
                    html += QStringLiteral("<td align=\"right\"><b>") + Escapa(texto) + QStringLiteral("</b></td>");
                }
                html += QStringLiteral("</tr>\n");
            };
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                if (grupo) {
                    const QString chave = HtmlHandleImpl::ValoresDe(dataSet, grupo->quebra, QStringLiteral("\x1f"));
                    if (!abriu || chave != chaveGrupo) {
                        if (abriu)
                            fechaGrupo();
                        abriu = true;
                        chaveGrupo = chave;
                        somas.fill(TKxDecimal());
                        html += QStringLiteral("<tr><td colspan=\"%1\"><b>").arg(campos.size())
                                + Escapa(grupo->titulo + QStringLiteral(": ")
                                         + HtmlHandleImpl::ValoresDe(dataSet, grupo->cabecalho, QStringLiteral(" - ")))
                                + QStringLiteral("</b></td></tr>\n");
                    }
                    for (int i = 0; i < campos.size(); ++i)
                        if (grupo->totais.contains(campos[i]->FieldName(), Qt::CaseInsensitive)
                            && !campos[i]->IsNull())
                            somas[i] += campos[i]->AsBCD();
                }
                html += QStringLiteral("<tr>");
                for (const TKxField* campo : campos) {
                    const bool numero = campo->IsNumeric();
                    html += (numero ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                            + Escapa(TextoCampo(campo)) + QStringLiteral("</td>");
                }
                html += QStringLiteral("</tr>\n");
            }
            if (grupo && abriu)
                fechaGrupo();
        } catch (...) {
            dataSet->EnableControls();
            throw;
        }
        if (dataSet->BookmarkValid(atual))
            dataSet->GotoBookmark(atual);
        dataSet->EnableControls();
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    m_html = html;
}

void THtmlHandle::SaveToFile(const QString& fileName) const
{
    QSaveFile arquivo(fileName);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral("\r\n>> ")
                       + arquivo.errorString());
    arquivo.write(m_html.toUtf8());
    if (!arquivo.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo ") + fileName + QStringLiteral("\r\n>> ")
                       + arquivo.errorString());
}
