#include "exceldatasethandle.h"

#include "htmlhandle.h"
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"

#include <QFile>
#include <QVector>

#include <xlsxwriter.h>

namespace exceldatasethandle {

// Closes the workbook on every path; a workbook closed twice is not.
class TPasta final {
public:
    explicit TPasta(const QByteArray& arquivo) : m_pasta(workbook_new(arquivo.constData())) {}
    ~TPasta()
    {
        if (m_pasta)
            workbook_close(m_pasta);
    }
    lxw_workbook* Get() const { return m_pasta; }
    lxw_error Fecha()
    {
        lxw_workbook* pasta = std::exchange(m_pasta, nullptr);
        return workbook_close(pasta);
    }

private:
    lxw_workbook* m_pasta;
};

}  // namespace exceldatasethandle

QString TExcelDataSetHandle::FormatoArquivo(const QString& formato)
{
    QString arquivo = formato;
    for (QChar& c : arquivo) {
        if (c == QLatin1Char('.'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char(','))
            c = QLatin1Char('.');
    }
    return arquivo;
}

void TExcelDataSetHandle::Exporta(TKxClientDataSet* dataSet, const QString& titulo, const QString& arquivo) const
{
    using namespace exceldatasethandle;
    const QString temporario = arquivo + QStringLiteral(".tmp");
    QFile::remove(temporario);
    TPasta pasta(QFile::encodeName(temporario));
    if (!pasta.Get())
        throw EKxError(QStringLiteral("-Não foi possível criar a planilha ") + arquivo);
    if (!m_caption.isEmpty()) {
        QByteArray caption = m_caption.toUtf8();
        lxw_doc_properties propriedades{};
        propriedades.title = caption.data();
        workbook_set_properties(pasta.Get(), &propriedades);
    }
    lxw_worksheet* folha = workbook_add_worksheet(pasta.Get(), nullptr);
    lxw_format* negrito = workbook_add_format(pasta.Get());
    format_set_bold(negrito);
    lxw_format* numero = workbook_add_format(pasta.Get());
    const QByteArray formato = FormatoArquivo(m_formato).toUtf8();
    format_set_num_format(numero, formato.constData());

    worksheet_write_string(folha, 0, 0, titulo.toUtf8().constData(), negrito);
    QVector<TKxField*> campos;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (dataSet->Fields(i)->Visible)
            campos << dataSet->Fields(i);
    for (int c = 0; c < campos.size(); ++c) {
        const QString rotulo = campos[c]->DisplayLabel.isEmpty() ? campos[c]->FieldName() : campos[c]->DisplayLabel;
        worksheet_write_string(folha, 2, lxw_col_t(c), rotulo.toUtf8().constData(), negrito);
    }
    lxw_row_t linha = 3;
    const TKxBookmark atual = dataSet->GetBookmark();
    dataSet->DisableControls();
    try {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next(), ++linha) {
            for (int c = 0; c < campos.size(); ++c) {
                const TKxField* campo = campos[c];
                if (campo->IsNull())
                    continue;
                if (campo->IsNumeric())
                    worksheet_write_number(folha, linha, lxw_col_t(c), campo->AsBCD().ToDouble(), numero);
                else
                    worksheet_write_string(folha, linha, lxw_col_t(c),
                                           THtmlHandle::TextoCampo(campo).toUtf8().constData(), nullptr);
            }
        }
    } catch (...) {
        dataSet->EnableControls();
        throw;
    }
    if (atual)
        dataSet->GotoBookmark(atual);
    dataSet->EnableControls();
    if (pasta.Fecha() != LXW_NO_ERROR) {
        QFile::remove(temporario);
        throw EKxError(QStringLiteral("-Não foi possível gravar a planilha ") + arquivo);
    }
    QFile::remove(arquivo);
    if (!QFile::rename(temporario, arquivo))
        throw EKxError(QStringLiteral("-Não foi possível gravar a planilha ") + arquivo);
}
