#include "etiquetagrade.h"

#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"

#include <QPushButton>

namespace etiquetagrade {

void MontaColunas(TKxDbGrid* grade, TKxDataSet* consulta, int largura, bool ocultaOrdem)
{
    QList<TKxDbGridColumn> colunas;
    for (int i = 0; i < consulta->FieldCount(); ++i) {
        const TKxField* campo = consulta->Fields(i);
        const QString nome = campo->FieldName();
        if (nome.compare(QLatin1String("SELECIONADO"), Qt::CaseInsensitive) == 0)
            continue;
        if (ocultaOrdem && nome.compare(QLatin1String("ORDEM"), Qt::CaseInsensitive) == 0)
            continue;
        colunas << TKxDbGridColumn::SomenteLeitura(nome, campo->DisplayLabel, largura);
    }
    grade->Columns() = colunas;
    grade->ColumnsChanged();
    grade->SelectAllRows(false);
    grade->SetCheckField(true);
    grade->ColumnsChanged();
}

void MarcaLinhas(TKxDbGrid* grade, TKxDataSet* consulta)
{
    if (!consulta->Active())
        return;
    for (int linha = 0; linha < consulta->RecordCount(); ++linha) {
        consulta->SetRecNo(linha + 1);
        consulta->Edit();
        consulta->FieldByName(QStringLiteral("SELECIONADO"))
            ->SetAsString(grade->RowTicked(linha) ? QStringLiteral("1") : QStringLiteral("0"));
        consulta->Post();
    }
    consulta->First();
}

void AlternaTodos(QPushButton* botao, const QString& textoMarcar, TKxDbGrid* grade, TKxDataSet* consulta)
{
    if (!consulta->Active() || consulta->IsEmpty())
        return;
    const bool marcar = botao->text() == textoMarcar;
    grade->SelectAllRows(marcar);
    botao->setText(marcar ? QStringLiteral("&Desmarcar Todos") : textoMarcar);
    MarcaLinhas(grade, consulta);
}

} // namespace etiquetagrade
