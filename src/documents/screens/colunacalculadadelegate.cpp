#include "colunacalculadadelegate.h"

#include "kxdbgrid.h"
#include "kxfield.h"

TColunaCalculadaDelegate::TColunaCalculadaDelegate(TKxDbGrid* grade, TCalculo calculo)
    : QStyledItemDelegate(grade), m_grade(grade), m_calculo(std::move(calculo))
{
}

QString TColunaCalculadaDelegate::Valor(TKxClientDataSet* dados, int linha, const QString& campo)
{
    if (!dados || !dados->Active())
        return {};
    const QVariant valor = dados->ValueAt(linha, dados->FieldByName(campo)->Index());
    return valor.isNull() ? QString() : valor.toString();
}

QString TColunaCalculadaDelegate::Texto(const QModelIndex& index) const
{
    TKxClientDataSet* dados = m_grade->DataSet();
    return dados && dados->Active() && m_calculo ? m_calculo(dados, index.row()) : QString();
}

void TColunaCalculadaDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_grade->DataSet() && m_grade->DataSet()->Active() && m_calculo)
        option->text = Texto(index);
}
